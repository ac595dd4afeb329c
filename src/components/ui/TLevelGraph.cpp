/*
 * Widget side of the graph control. Setters change a field and call UpdateChanges, which sets
 * m_needRecalc and schedules a paint. Paint reallocates the off-screen image whenever its size
 * differs from the widget's. It recomputes the image only when flagged (region, background, auto
 * limits, Y mapping, scales, graphs, cursor) and then copies it to the screen. ExportImage reuses
 * the same image at another size and leaves it flagged, so the next paint rebuilds it for the
 * widget. Arrow keys and mouse presses move the cursor time and emit OnChange; graph pens persist
 * in an ini section named after objectName.
 */
#include "TLevelGraph.h"

#include "ColorConvert.h"
#include "LevelGraphPainter.h"
#include "components/PenIni.h"
#include "data/IniFile.h"
#include "shell/MessageService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

TLevelGraph::TLevelGraph(QWidget *parent)
    : QWidget(parent), m_core(std::make_unique<LevelGraphCore>())
{
    // Faults reported by the scale only beep; they do not reach the caller.
    m_core->Scale.OnFault = [] { QApplication::beep(); };
    m_look.XScaleFont = font();
    m_look.YScaleFont = font();
    m_look.LegendFont = font();
    setFocusPolicy(Qt::StrongFocus);
    // The whole area comes from the picture: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(400, 100);
}

TLevelGraph::~TLevelGraph()
{
    if (!m_iniName.isEmpty())
        SaveToIni();
}

void TLevelGraph::UpdateChanges()
{
    m_needRecalc = true;
    update();
}

void TLevelGraph::CalcRegion()
{
    // The region comes from the image size, not the widget size, so an export at another size gets
    // its own layout.
    m_core->CalcRegion(m_buffer.width(), m_buffer.height());
}

void TLevelGraph::resizeBuffer(QSize size)
{
    m_buffer = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // A fresh image starts fully transparent, so a transparent control shows its parent wherever
    // nothing is drawn.
    m_buffer.fill(Qt::transparent);
}

void TLevelGraph::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the flag is set here; the image itself is reallocated by Paint when it sees the size
    // mismatch.
    m_needRecalc = true;
}

void TLevelGraph::paintEvent(QPaintEvent *)
{
    Paint();
}

void TLevelGraph::Paint()
{
    try {
        // A new image is blank, so it must be recomputed even if no property changed.
        if (m_buffer.size() != size()) {
            resizeBuffer(size());
            m_needRecalc = true;
        }
        // A hidden widget keeps m_needRecalc set and recomputes once it is shown.
        if (!isVisible())
            return;
        if (m_needRecalc)
            recalculate();
        // A zero-sized widget yields a null image, which cannot be drawn.
        if (m_buffer.isNull())
            return;
        QPainter canvas(this);
        canvas.drawImage(QPoint(0, 0), m_buffer, QRect(QPoint(0, 0), size()));
    } catch (...) {
        // The next paint tries again.
        QApplication::beep();
    }
}

void TLevelGraph::recalculate()
{
    CalcRegion();
    if (m_buffer.isNull())
        return;
    // The image is reused between recalculations; in transparent mode the old pixels are cleared
    // so earlier curves do not remain.
    if (m_look.Transparent)
        m_buffer.fill(Qt::transparent);
    QPainter canvas(&m_buffer);
    PaintBackGround(canvas, false);
    // Limits are settled before recalcY and before any scale or graph is drawn, so ticks and
    // curves share one range.
    CheckAutoLimits();
    m_core->Scale.recalcY(); // map with the limits just settled
    PaintXScale(canvas);
    PaintYScale(canvas);
    if (m_look.MultiScaleMode)
        PaintMultiGraph(canvas);
    else
        PaintGraphs(canvas);
    PaintCursor(canvas);
    // Cleared only after every step has finished; an exception caught in Paint leaves it set, so
    // the next paint recomputes.
    m_needRecalc = false;
}

void TLevelGraph::PaintBackGround(QPainter &canvas, bool noFill)
{
    LevelGraphPainter(canvas, *m_core, m_look).PaintBackGround(m_buffer.size(), noFill);
}

void TLevelGraph::PaintXScale(QPainter &canvas)
{
    LevelGraphPainter(canvas, *m_core, m_look).PaintXScale(m_buffer.width());
}

void TLevelGraph::PaintYScale(QPainter &canvas)
{
    LevelGraphPainter(canvas, *m_core, m_look).PaintYScale();
}

void TLevelGraph::PaintGraphs(QPainter &canvas)
{
    LevelGraphPainter(canvas, *m_core, m_look).PaintGraphs();
}

void TLevelGraph::PaintMultiGraph(QPainter &canvas)
{
    LevelGraphPainter(canvas, *m_core, m_look).PaintMultiGraph();
}

void TLevelGraph::PaintCursor(QPainter &canvas)
{
    LevelGraphPainter(canvas, *m_core, m_look).PaintCursor();
}

void TLevelGraph::ExportImage(int width, int height, bool plain)
{
    resizeBuffer(QSize(1, 1));
    resizeBuffer(QSize(width, height));
    // Region, scales and graphs are laid out for the export size. The image stays at that size
    // until Paint restores the widget size.
    CalcRegion();
    if (!m_buffer.isNull()) {
        QPainter canvas(&m_buffer);
        LevelGraphPainter painter(canvas, *m_core, m_look);
        // plain draws a frame instead of the normal background.
        if (plain)
            painter.PaintPlainFrame(m_buffer.size());
        else
            painter.PaintBackGround(m_buffer.size(), false);
        painter.PaintXScale(m_buffer.width());
        painter.PaintYScale();
        if (m_look.MultiScaleMode)
            painter.PaintMultiGraph();
        else
            painter.PaintGraphs();
        painter.PaintCursor();
    }
    // Forces a rebuild at the widget size on the next paint, even if the export size equals the
    // widget size.
    m_needRecalc = true;
}

void TLevelGraph::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Both arrows are consumed, also when the cursor already stands at the end.
    event->accept();
    // One DataStep per press, only while the cursor is strictly inside the interval. For example,
    // with StartTime 0 and the cursor at 0, Left does nothing.
    if (key == Qt::Key_Left && CursorTime() > StartTime()) {
        setCursorTime(CursorTime() - DataStep());
        setFocus();
        Change();
    } else if (key == Qt::Key_Right && CursorTime() < StopTime()) {
        setCursorTime(CursorTime() + DataStep());
        setFocus();
        Change();
    }
}

void TLevelGraph::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A right press goes to OnMouseDown only when a slot is connected. Without a listener, any
    // press, right included, moves the cursor to the clicked time.
    if ((event->buttons() & Qt::RightButton)
        && isSignalConnected(QMetaMethod::fromSignal(&TLevelGraph::OnMouseDown))) {
        emit OnMouseDown(event->button(), event->buttons(), event->modifiers(), pos.x(), pos.y());
        return;
    }
    // Widget x is used as image x; the two coincide because the image is drawn at (0,0) at widget
    // size.
    setCursorTime(ScreenToTime(pos.x()));
    setFocus();
    Change();
}

void TLevelGraph::Change()
{
    emit OnChange();
}

int TLevelGraph::penIndex(int index) const
{
    // Out-of-range indices fall back to CurrentGraph, clamped. For example, index -1 with
    // CurrentGraph 20 gives pen 15.
    if (index >= 0 && index < MaxGraphs)
        return index;
    return qBound(0, m_currentGraph, MaxGraphs - 1);
}

QPen TLevelGraph::GraphPen(int index) const
{
    return m_look.GraphPens[penIndex(index)];
}

void TLevelGraph::setGraphPen(int index, const QPen &pen)
{
    m_look.GraphPens[penIndex(index)] = pen;
    UpdateChanges();
}

void TLevelGraph::setBorderPen(const QPen &pen)
{
    m_look.BorderPen = pen;
    UpdateChanges();
}

void TLevelGraph::setCursorPen(const QPen &pen)
{
    m_look.CursorPen = pen;
    UpdateChanges();
}

void TLevelGraph::setLabelNetPen(const QPen &pen)
{
    m_look.LabelNetPen = pen;
    UpdateChanges();
}

void TLevelGraph::setSecondNetPen(const QPen &pen)
{
    m_secondNetPen = pen;
    UpdateChanges();
}

void TLevelGraph::setWinLimitsPen(const QPen &pen)
{
    m_look.WinLimitsPen = pen;
    UpdateChanges();
}

void TLevelGraph::setXScaleFont(const QFont &font)
{
    m_look.XScaleFont = font;
    UpdateChanges();
}

void TLevelGraph::setYScaleFont(const QFont &font)
{
    m_look.YScaleFont = font;
    UpdateChanges();
}

void TLevelGraph::setLegendFont(const QFont &font)
{
    m_look.LegendFont = font;
    UpdateChanges();
}

void TLevelGraph::setLegendStrings(const QStringList &strings)
{
    m_look.LegendStrings = strings;
    UpdateChanges();
}

void TLevelGraph::setTransparent(bool v)
{
    // Returning early avoids toggling the attribute and redrawing when nothing changed.
    if (v == m_look.Transparent)
        return;
    m_look.Transparent = v;
    // A transparent control lets its parent show through around the region.
    setAttribute(Qt::WA_OpaquePaintEvent, !v);
    UpdateChanges();
}

void TLevelGraph::setSecondStep(int seconds)
{
    // Comparing first keeps an unchanged value from recomputing the scale and redrawing.
    if (seconds == Scale().SecondStep)
        return;
    m_core->Scale.setSecondStep(seconds);
    UpdateChanges();
}

void TLevelGraph::setDataStep(TDateTime days)
{
    if (days == Scale().DataStep)
        return;
    m_core->Scale.setDataStep(days);
    UpdateChanges();
}

void TLevelGraph::setArraySize(int v)
{
    if (v == m_arraySize)
        return;
    // The equality check comes first, so setting the current value never shows the range message.
    if (v < 10 || v > 3000) {
        Messages().error(QStringLiteral("Допускаются целые числа в диапазоне от 10 до 3000"));
        return;
    }
    m_arraySize = v;
    UpdateChanges();
}

namespace {
// The number tells the user which read-only property was set.
void readOnly(int number)
{
    Messages().warning(QStringLiteral("Это поле только для чтения %1.").arg(number),
                       QStringLiteral("Справка"));
}
} // namespace

void TLevelGraph::setIntervalSize(int)
{
    readOnly(1);
}

void TLevelGraph::setIntervalPointCount(int)
{
    readOnly(2);
}

void TLevelGraph::setDetectedYMin(double)
{
    readOnly(3);
}

void TLevelGraph::setDetectedYMax(double)
{
    readOnly(4);
}

void TLevelGraph::setDemoData(bool v)
{
    // Data is loaded or cleared only on an actual change, but the picture is redrawn in either
    // case.
    if (v != m_demoData) {
        m_demoData = v;
        if (v)
            LoadDemoData();
        else
            ResetData();
    }
    UpdateChanges();
}

void TLevelGraph::setIniName(const QString &name)
{
    if (name == m_iniName)
        return;
    m_iniName = name;
    // An empty name only disables saving; the pens keep their current values.
    if (!name.isEmpty())
        LoadFromIni();
}

void TLevelGraph::LoadFromIni()
{
    if (m_iniName.isEmpty())
        return;
    // Keys are pw<g> for the width and pc<g> for the colour as an integer. The current values are
    // the defaults, so a missing key leaves that pen unchanged.
    const IniFile ini(PrivateProfilePath(m_iniName));
    const QString section = objectName();
    for (int g = 0; g < MaxGraphs; ++g) {
        QPen &pen = m_look.GraphPens[g];
        pen.setWidth(ini.readInteger(section, QStringLiteral("pw%1").arg(g), pen.width()));
        pen.setColor(ToQColor(ini.readInteger(section, QStringLiteral("pc%1").arg(g), FromQColor(pen.color()))));
    }
    UpdateChanges();
}

void TLevelGraph::SaveToIni()
{
    if (m_iniName.isEmpty())
        return;
    // All MaxGraphs pens are written, including those of graphs that are not in use.
    IniFile ini(PrivateProfilePath(m_iniName));
    const QString section = objectName();
    for (int g = 0; g < MaxGraphs; ++g) {
        const QPen &pen = m_look.GraphPens[g];
        ini.writeInteger(section, QStringLiteral("pw%1").arg(g), pen.width());
        ini.writeInteger(section, QStringLiteral("pc%1").arg(g), FromQColor(pen.color()));
    }
}
