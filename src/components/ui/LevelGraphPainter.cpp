/*
 * Draws the level graph with a QPainter, taking the scale geometry and point data from
 * LevelGraphCore and the pens, colours, fonts and switches from LevelGraphLook. It holds only
 * references to the three, so they must outlive it, and it keeps no state between calls, so each
 * Paint method can be called alone. Every loop is bounded by MaxNetLines or by clamped graph and
 * point counts.
 */
#include "LevelGraphPainter.h"

#include "CanvasShapes.h"
#include "ColorConvert.h"
#include "LevelGraphLook.h"
#include "components/LevelGraphCore.h"
#include "components/LevelLabelLayout.h"
#include "data/FormatFloat.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Net lines and labels stop after this many, so that a step far smaller than the range (or one
// that no longer advances the position) cannot keep a paint going for ever.
constexpr int MaxNetLines = 100000;

// Truncates towards zero rather than rounding: 12.9 gives 12, and -0.5 gives 0.
int px(double v)
{
    return int(std::trunc(v));
}
} // namespace

LevelGraphPainter::LevelGraphPainter(QPainter &painter, const LevelGraphCore &core,
                                     const LevelGraphLook &look)
    : m_p(painter), m_core(core), m_look(look)
{
}

void LevelGraphPainter::drawText(const QFont &font, TColor color, int left, int top, const QString &text)
{
    m_p.setFont(font);
    m_p.setPen(ToQColor(color));
    m_p.setBackgroundMode(Qt::TransparentMode);
    // Top is the text's top edge, turned into a baseline by adding the ascent. Example: top 100,
    // ascent 11 gives baseline 111.
    m_p.drawText(left, top + QFontMetrics(font).ascent(), text);
}

void LevelGraphPainter::verticalLine(int x, const QPen &pen)
{
    const LevelScale &s = m_core.Scale;
    m_p.setPen(pen);
    // Spans the full height of the plot region.
    m_p.drawLine(x, s.RegionTop, x, s.RegionBottom);
}

void LevelGraphPainter::PaintBackGround(QSize area, bool noFill)
{
    const LevelScale &s = m_core.Scale;
    if (!m_look.Transparent && !noFill)
        m_p.fillRect(QRect(QPoint(0, 0), area), ToQColor(m_look.BackColor));
    const QColor back = ToQColor(m_look.GraphBackColor);
    // With a border, the brush fills the region while the pen outlines it; without one, the same
    // region is only filled.
    if (m_look.ShowBorder) {
        m_p.setPen(m_look.BorderPen);
        m_p.setBrush(back);
        DrawCanvasRect(m_p, s.RegionLeft, s.RegionTop, s.RegionRight, s.RegionBottom);
        m_p.setBrush(Qt::NoBrush);
    } else {
        m_p.fillRect(CanvasRect(s.RegionLeft, s.RegionTop, s.RegionRight, s.RegionBottom), back);
    }
}

void LevelGraphPainter::PaintPlainFrame(QSize area)
{
    const LevelScale &s = m_core.Scale;
    m_p.setPen(m_look.BorderPen);
    m_p.setBrush(Qt::white);
    DrawCanvasRect(m_p, 0, 0, area.width(), area.height());
    DrawCanvasRect(m_p, s.RegionLeft, s.RegionTop, s.RegionRight, s.RegionBottom);
    m_p.setBrush(Qt::NoBrush);
}

void LevelGraphPainter::PaintXScale(int pictureWidth)
{
    const LevelScale &s = m_core.Scale;
    if (s.PixelsPerIndex <= 0 || s.XLabelStep <= 0)
        return;
    const QFontMetrics metrics(m_look.XScaleFont);
    const int labelTop = s.RegionBottom + 2;
    // Each time is computed from the first one and n rather than added up, so steps do not drift.
    // The negated test also stops on NaN. Example: first 2.0, step 0.5, stop 3.2 gives lines at
    // 2.0, 2.5 and 3.0.
    for (int n = 0; n < MaxNetLines; ++n) {
        const double t = s.FirstXLabelTime + n * s.XLabelStep;
        if (!(t < s.StopTime))
            break;
        const int x = px(s.TimeToScreenX(t));
        verticalLine(x, m_look.LabelNetPen);
        // Net lines are drawn even with the scale hidden; legends follow only labelled lines.
        if (!m_look.ShowScaleX)
            continue;
        const QString text = FormatDateTime(m_look.ScaleXFormat, t);
        const int left = LevelLabelLayout::XLabelLeft(x, metrics.horizontalAdvance(text), s.RegionRight);
        drawText(m_look.XScaleFont, m_look.XScaleFontColor, left, labelTop, text);
        if (m_look.ShowLegend)
            paintLegend(t, x);
    }
    if (m_look.MinXLabel && m_look.ShowScaleX) {
        const QString text = FormatDateTime(m_look.ScaleXFormat, s.StartTime);
        // The start label is placed from the region's left edge and a point 2 px left of the first
        // net line.
        const int xf = px(s.TimeToScreenX(s.FirstXLabelTime) - 2);
        const int left = LevelLabelLayout::MinXLabelLeft(s.RegionLeft, xf, metrics.horizontalAdvance(text));
        drawText(m_look.XScaleFont, m_look.XScaleFontColor, left, labelTop, text);
    }
    if (m_look.MaxXLabel && m_look.ShowScaleX) {
        const QString text = FormatDateTime(m_look.ScaleXFormat, s.StopTime);
        const int left = LevelLabelLayout::MaxXLabelLeft(s.RegionRight, metrics.horizontalAdvance(text), pictureWidth);
        drawText(m_look.XScaleFont, m_look.XScaleFontColor, left, labelTop, text);
    }
}

// For each graph that has a non-empty legend string and data at t, the text ends 4 px left of the
// net line and sits fontSize + 4 px above the graph's point. It is skipped when the point or the
// text top lies on or outside the region's vertical bounds. Example: point y 200, size 9 gives top
// 187.
void LevelGraphPainter::paintLegend(double t, int x)
{
    const LevelScale &s = m_core.Scale;
    const QFontMetrics metrics(m_look.LegendFont);
    // A font sized in pixels has no point size.
    const int fontSize = m_look.LegendFont.pointSize() > 0 ? m_look.LegendFont.pointSize()
                                                           : m_look.LegendFont.pixelSize();
    // Graphs without a legend string are not reached.
    const int graphs = std::min<qsizetype>(m_core.Rules.GraphCount, m_look.LegendStrings.size());
    for (int g = 0; g < graphs; ++g) {
        const QString &text = m_look.LegendStrings.at(g);
        if (text.isEmpty())
            continue;
        const TLevelCell *cell = m_core.cellAt(g, t);
        if (!cell || (!cell->HasMin && !cell->HasMax))
            continue;
        int y = px(s.YToScreen(m_core.GetPoint(g, t)));
        if (!(s.RegionTop < y && y < s.RegionBottom))
            continue;
        y = y - fontSize - 4;
        if (!(s.RegionTop < y && y < s.RegionBottom))
            continue;
        drawText(m_look.LegendFont, m_look.LegendFontColor, x - metrics.horizontalAdvance(text) - 4, y, text);
    }
}

void LevelGraphPainter::PaintYScale()
{
    const LevelScale &s = m_core.Scale;
    const double step = m_core.YLabelStep;
    if (s.PixelsPerY <= 0 || step <= 0)
        return;
    const QFontMetrics metrics(m_look.YScaleFont);
    // Labels sit on multiples of the step, from the first one above YMin.
    double v = LevelLabelLayout::FirstYLabel(s.YMin, s.YMax, step);
    double r = m_look.RightYMin;
    for (int n = 0; n < MaxNetLines && v < s.YMax; ++n) {
        const int y = px(s.YToScreen(v));
        m_p.setPen(m_look.LabelNetPen);
        // The net line lies 1 px above the value's y, and the labels are centred on that y.
        m_p.drawLine(s.RegionLeft, y - 1, s.RegionRight, y - 1);
        const int top = y - metrics.height() / 2;
        if (m_look.ShowScaleY) {
            const QString text = FormatFloat(m_core.ScaleYFormat, v);
            drawText(m_look.YScaleFont, m_look.YScaleFontColor, s.RegionLeft - 4 - metrics.horizontalAdvance(text), top, text);
        }
        if (m_look.ShowRightScale)
            drawText(m_look.YScaleFont, m_look.YScaleFontColor, s.RegionRight + 4, top, FormatFloat(m_core.ScaleYFormat, r));
        v += step;
        r += m_look.RightScaleStep;
    }
}

// Draws each graph as a polyline; a point with a maximum also gets a vertical min–max stroke,
// reached from the end nearer the previous point. Each segment is coloured by the alarm flag of
// the point it ends at. The first point of a run only sets the start position, using its maximum
// when it has one.
void LevelGraphPainter::PaintGraphs()
{
    const LevelScale &s = m_core.Scale;
    // The clamps keep graph and point indices within MaxGraphs and MaxPoints.
    const int graphs = std::clamp(m_core.Rules.GraphCount, 0, LevelGraphCore::MaxGraphs);
    const int points = std::clamp(s.IntervalPointCount, 0, LevelPointStore::MaxPoints);
    for (int g = 0; g < graphs; ++g) {
        QPen pen = m_look.GraphPens[g];
        const QColor own = pen.color();
        const QColor alarm = ToQColor(m_look.AlarmColor);
        bool open = false;
        int lastX = 0;
        int lastY = 0;
        for (int j = 0; j < points; ++j) {
            const TLevelCell &c = *m_core.Points.cell(g, j);
            if (m_core.Rules.EnablePresentArray && !c.HasMin) {
                open = false; // a missing bucket leaves a gap
                continue;
            }
            const int a = px(s.YToScreen(c.MinValue));
            const int x = px(s.IndexToScreenX(j));
            const int b = c.HasMax ? px(s.YToScreen(c.MaxValue)) : 0;
            if (!open) {
                open = true;
                lastX = x;
                lastY = c.HasMax ? b : a;
                continue;
            }
            pen.setColor(c.Alarm ? alarm : own);
            m_p.setPen(pen);
            if (!c.HasMax) {
                m_p.drawLine(lastX, lastY, x, a);
                lastY = a;
            } else {
                // A stroke from the end nearer to the previous point to the other one.
                const bool aFirst = std::abs(lastY - a) < std::abs(lastY - b);
                const int first = aFirst ? a : b;
                const int second = aFirst ? b : a;
                m_p.drawLine(lastX, lastY, x, first);
                m_p.drawLine(x, first, x, second);
                lastY = second;
            }
            lastX = x;
        }
    }
}

// Each graph's minimum value is mapped from its own GraphValueMin..GraphValueMax range onto
// YMin..YMax, so graphs with different ranges share one axis. Maximums get no strokes; missing
// buckets break the line as in PaintGraphs.
void LevelGraphPainter::PaintMultiGraph()
{
    const LevelScale &s = m_core.Scale;
    const int graphs = std::clamp(m_core.Rules.GraphCount, 0, LevelGraphCore::MaxGraphs);
    const int points = std::clamp(s.IntervalPointCount, 0, LevelPointStore::MaxPoints);
    for (int g = 0; g < graphs; ++g) {
        QPen pen = m_look.GraphPens[g];
        const QColor own = pen.color();
        const QColor alarm = ToQColor(m_look.AlarmColor);
        bool open = false;
        QPoint last;
        for (int j = 0; j < points; ++j) {
            const TLevelCell &c = *m_core.Points.cell(g, j);
            if (m_core.Rules.EnablePresentArray && !c.HasMin) {
                open = false;
                continue;
            }
            const double value = LevelScale::TranslateVal(c.MinValue, m_core.GraphValueMin[g],
                                                          m_core.GraphValueMax[g], s.YMin, s.YMax);
            const QPoint point(px(s.IndexToScreenX(j)), px(s.YToScreen(value)));
            if (open) {
                pen.setColor(c.Alarm ? alarm : own);
                m_p.setPen(pen);
                m_p.drawLine(last, point);
            }
            open = true;
            last = point;
        }
    }
}

void LevelGraphPainter::PaintCursor()
{
    // With the cursor off, the window limits are not drawn either; each limit is drawn only when
    // its OK flag is set.
    if (!m_look.ShowCursor)
        return;
    const LevelScale &s = m_core.Scale;
    verticalLine(px(s.TimeToScreenX(m_core.CursorTime)), m_look.CursorPen);
    if (m_look.WinLeftLimitOK)
        verticalLine(px(s.TimeToScreenX(m_look.WinLeftLimit)), m_look.WinLimitsPen);
    if (m_look.WinRightLimitOK)
        verticalLine(px(s.TimeToScreenX(m_look.WinRightLimit)), m_look.WinLimitsPen);
}
