/*
 * A vertical header that paints each row section as a plain button-coloured box with right and
 * bottom lines, and adds a triangle on the current row. setCurrentRow repaints only the strips of
 * the old and the new row.
 */
#include "IndicatorHeader.h"

#include <QPainter>
#include <QPolygon>

IndicatorHeader::IndicatorHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setFixedWidth(12);
}

void IndicatorHeader::setCurrentRow(int row)
{
    // An unchanged row returns early; rows outside 0..count-1, such as -1 for none, are skipped
    // when repainting.
    if (row == m_currentRow)
        return;
    const int old = m_currentRow;
    m_currentRow = row;
    for (int r : {old, row}) {
        if (r < 0 || r >= count())
            continue;
        const int y = sectionViewportPosition(r);
        viewport()->update(0, y, viewport()->width(), sectionSize(r));
    }
}

void IndicatorHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    if (logicalIndex == m_currentRow) {
        const int cy = rect.center().y();
        const int x = rect.left() + 3;
        // A right-pointing triangle, at most 4 px in half-height. Example: rect height 20 gives h
        // = 4 and the points (x, cy-4), (x+5, cy), (x, cy+4).
        const int h = qMin(4, rect.height() / 2 - 1);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::ButtonText));
        painter->drawPolygon(QPolygon({QPoint(x, cy - h), QPoint(x + h + 1, cy), QPoint(x, cy + h)}));
    }
    painter->restore();
}
