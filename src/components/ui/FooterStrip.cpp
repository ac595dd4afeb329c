/*
 * Paints the footer row under a GridTableView and answers tooltips for it. Each cell is placed
 * from the view's horizontal header so it lines up with the column above. cellRect turns a header
 * section into this widget's coordinates through viewportLeft, and columnAt, shownText, the
 * tooltip handling and paintEvent all build on it. Texts come from the model's footerText and are
 * elided at the left to fit; a tooltip appears only when that elision cut something. The height
 * follows the bold font and is reset on every font change.
 */
#include "FooterStrip.h"

#include "DataSetModel.h"
#include "GridTableView.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include "ShownText.h"

#include <QToolTip>

namespace {
// Horizontal padding between a cell's edges and its text; textRect takes one more pixel on the
// right so text keeps off the cell's right line.
const int PadX = 3;
}

FooterStrip::FooterStrip(GridTableView *view, DataSetModel *model, QWidget *parent)
    : QWidget(parent), m_view(view), m_model(model)
{
    setObjectName(QStringLiteral("footer"));
    // paintEvent fills the whole rect first, so Qt need not erase the background before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateHeight();
}

void FooterStrip::setColors(const QColor &background, const QColor &text)
{
    m_background = background;
    m_text = text;
    update();
}

QFont FooterStrip::textFont() const
{
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

void FooterStrip::updateHeight()
{
    // Bold font height plus 6 pixels of room; a font 16 pixels high gives a 22-pixel strip.
    setFixedHeight(QFontMetrics(textFont()).height() + 6);
}

void FooterStrip::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateHeight();
    QWidget::changeEvent(event);
}

int FooterStrip::viewportLeft() const
{
    // Viewport origin mapped into this widget's parent, minus this widget's x, gives the
    // viewport's left edge in strip coordinates; mapTo needs the viewport to lie inside that
    // parent.
    return m_view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
}

QRect FooterStrip::cellRect(int column) const
{
    const QHeaderView *header = m_view->horizontalHeader();
    if (column < 0 || column >= header->count() || header->isSectionHidden(column))
        return QRect();
    // Frozen columns use sectionPosition, their place with no scroll, because the frozen cells
    // stay put; the others use sectionViewportPosition, which subtracts the scroll. Scrolled by
    // 50, a section at 300 lands at viewportLeft + 250.
    const int left = viewportLeft()
                     + (column < m_view->frozenCount() ? header->sectionPosition(column)
                                                       : header->sectionViewportPosition(column));
    return QRect(left, 0, header->sectionSize(column), height());
}

QRect FooterStrip::textRect(const QRect &cell) const
{
    return cell.adjusted(PadX, 0, -PadX - 1, 0);
}

int FooterStrip::columnAt(int x) const
{
    // Frozen cells lie over the scrolled ones: they are asked first.
    const int frozen = m_view->frozenCount();
    const int columns = m_model->columnCount();
    for (int c = 0; c < qMin(frozen, columns); ++c)
        if (const QRect r = cellRect(c); !r.isEmpty() && x >= r.left() && x <= r.right())
            return c;
    // An x under the frozen cells or past the viewport's right edge belongs to no scrolled cell,
    // even where a scrolled cell's rect extends there.
    const int x0 = viewportLeft();
    if (x < x0 + m_view->frozenWidth() || x >= x0 + m_view->viewport()->width())
        return -1;
    for (int c = frozen; c < columns; ++c)
        if (const QRect r = cellRect(c); !r.isEmpty() && x >= r.left() && x <= r.right())
            return c;
    return -1;
}

QString FooterStrip::shownText(int column) const
{
    const QRect cell = cellRect(column);
    if (cell.isEmpty())
        return QString();
    const QString text = m_model->footerText(column);
    // Elided at the left: a cut sum keeps its cents, and the "…" shows that digits are missing.
    return QFontMetrics(textFont(), this).elidedText(text, Qt::ElideLeft, qMax(0, textRect(cell).width()));
}

QString FooterStrip::fullTextHint(int column) const
{
    const QString shown = shownText(column);
    const QString text = m_model->footerText(column);
    // Compared as strings: equal means the whole text fits and no hint is needed.
    return shown != text ? text : QString();
}

bool FooterStrip::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int column = columnAt(help->pos().x());
        const QString hint = column >= 0 ? fullTextHint(column) : QString();
        if (hint.isEmpty()) {
            QToolTip::hideText();
            // Returning true even here keeps QWidget's own tooltip handling from running; any tip
            // already showing is hidden.
            event->ignore();
        } else {
            // Passing the cell rect makes Qt hide the tip once the mouse leaves that cell.
            QToolTip::showText(help->globalPos(), ShownText::toolTip(hint), this, cellRect(column));
        }
        return true;
    }
    return QWidget::event(event);
}

void FooterStrip::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const int x0 = viewportLeft();
    const int viewportWidth = m_view->viewport()->width();
    const QWidget *indicator = m_view->verticalHeader();
    // Under the row indicator header, when it shows, a Button-coloured block fills the strip to
    // the left of the first cell.
    if (indicator->isVisible())
        p.fillRect(QRect(x0 - indicator->width(), 0, indicator->width(), height()),
                   palette().color(QPalette::Button));
    p.setFont(textFont());
    const QColor line = palette().color(QPalette::Mid);
    const int frozen = m_view->frozenCount();
    const int covered = m_view->frozenWidth();
    const int columns = m_model->columnCount();
    // Scrolling cells first, clipped to the part the frozen cells leave; then the frozen ones.
    for (int pass = 0; pass < 2; ++pass) {
        p.save();
        if (pass == 0)
            p.setClipRect(QRect(x0 + covered, 0, viewportWidth - covered, height()));
        else
            p.setClipRect(QRect(x0, 0, viewportWidth, height()));
        for (int c = pass == 0 ? frozen : 0; c < (pass == 0 ? columns : qMin(frozen, columns)); ++c) {
            const QRect r = cellRect(c);
            // Hidden columns and cells wholly outside the viewport are skipped.
            if (r.isEmpty() || r.right() < x0 || r.left() > x0 + viewportWidth)
                continue;
            p.fillRect(r, m_background);
            p.setPen(line);
            // Lines on top, right and bottom only; the left edge is the previous cell's right
            // line.
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topRight(), r.bottomRight());
            p.drawLine(r.bottomLeft(), r.bottomRight());
            const QString text = shownText(c);
            if (text.isEmpty())
                continue;
            p.setPen(m_text);
            p.drawText(textRect(r),
                       int(m_model->columnAlignment(c) | Qt::AlignVCenter), text);
        }
        p.restore();
    }
}
