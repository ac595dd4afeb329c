/*
 * Draws a pie chart's legend as graphics items owned by the chart itself. setEntries replaces one
 * colour square and one text per entry. layout runs again on every chart geometry change: it wraps
 * the entries into centred rows along the bottom edge and raises the chart's bottom margin above
 * them.
 */
#include "PieLegend.h"

#include <QBrush>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QPen>

namespace {
constexpr qreal SideMargin = 12;
constexpr qreal BottomMargin = 8;
constexpr qreal Gap = 16; // between entries of a row
constexpr qreal MarkGap = 4; // between a mark and its text
} // namespace

// With the chart as QObject parent, this object is deleted with the chart.
PieLegend::PieLegend(QChart &chart) : QObject(&chart), m_chart(chart)
{
    m_chart.legend()->setVisible(false);
    connect(&m_chart, &QGraphicsWidget::geometryChanged, this, &PieLegend::layout);
}

void PieLegend::clear()
{
    // Deleting the items takes them off the chart; emptying the vectors keeps layout away from
    // freed pointers.
    qDeleteAll(m_marks);
    qDeleteAll(m_texts);
    m_marks.clear();
    m_texts.clear();
}

void PieLegend::setEntries(const QVector<Entry> &entries)
{
    clear();
    const QFont font = m_chart.legend()->font();
    for (const Entry &entry : entries) {
        auto *mark = new QGraphicsRectItem(&m_chart);
        mark->setBrush(entry.color);
        mark->setPen(QPen(entry.color.darker(130)));
        auto *text = new QGraphicsSimpleTextItem(entry.text, &m_chart);
        text->setFont(font);
        text->setBrush(m_chart.legend()->labelColor());
        m_marks.append(mark);
        m_texts.append(text);
    }
    layout();
}

QStringList PieLegend::texts() const
{
    QStringList out;
    for (const auto *text : m_texts)
        out.append(text->text());
    return out;
}

QVector<QRectF> PieLegend::textRects() const
{
    QVector<QRectF> out;
    // Each text's parent is the chart, so mapping to the parent yields chart coordinates.
    for (const auto *text : m_texts)
        out.append(text->mapRectToParent(text->boundingRect()));
    return out;
}

void PieLegend::layout()
{
    const QSizeF size = m_chart.size();
    const QFontMetricsF metrics(m_chart.legend()->font());
    const qreal rowHeight = metrics.height() + 4;
    const qreal markSize = qMax<qreal>(6, metrics.ascent() * 0.7);
    const qreal available = qMax<qreal>(1, size.width() - 2 * SideMargin);

    // Rows of entries, each entry on the first row it fits in after the one before.
    struct Placed {
        int row;
        qreal x;
        qreal width;
    };
    QVector<Placed> placed;
    QVector<qreal> rowWidths;
    for (const auto *text : m_texts) {
        const qreal width = markSize + MarkGap + text->boundingRect().width();
        // Example with available 300 and widths 100, 120, 90: the first opens row 0 at x 0 (-Gap
        // plus Gap). The second fits at x 116, since 100+16+120 = 236. The third would reach 342,
        // so it opens row 1 at x 0.
        if (rowWidths.isEmpty() || rowWidths.last() + Gap + width > available)
            rowWidths.append(-Gap);
        rowWidths.last() += Gap;
        placed.append({int(rowWidths.size()) - 1, rowWidths.last(), width});
        rowWidths.last() += width;
    }

    const qreal height = rowWidths.size() * rowHeight;
    const qreal top = size.height() - BottomMargin - height;
    for (int i = 0; i < placed.size(); ++i) {
        const Placed &p = placed.at(i);
        // Rows of 236 and 90 in 300 start 32 and 105 past SideMargin; a row wider than available
        // starts at the margin.
        const qreal left = SideMargin + qMax<qreal>(0, (available - rowWidths.at(p.row)) / 2) + p.x;
        const qreal y = top + p.row * rowHeight;
        m_marks.at(i)->setRect(left, y + (rowHeight - markSize) / 2, markSize, markSize);
        m_texts.at(i)->setPos(left + markSize + MarkGap, y + (rowHeight - metrics.height()) / 2);
    }
    // The pie and its labels stay above the legend.
    QMargins margins = m_chart.margins();
    margins.setBottom(int(height + 2 * BottomMargin));
    // Margins are set only when they differ, so a layout giving the same rows leaves the chart
    // alone.
    if (margins != m_chart.margins())
        m_chart.setMargins(margins);
}
