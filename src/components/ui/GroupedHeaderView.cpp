/*
 * Builds a title layout from the model's header texts and the hidden sections, sizes the header
 * from it and paints the layout's cells for each section. Model header changes, model resets and
 * section count changes all lead to rebuildLayout, which refills TitleLayout and marks the cached
 * heights stale; section resizes only mark the heights stale. The heights are computed lazily, the
 * first time rowTop, rowHeight or sizeHint needs them. A header with a layout source takes its
 * layout, its row geometry and its vertical-title flags from that source and skips its own
 * rebuilding and height work, so it only paints at its own section positions.
 */
#include "GroupedHeaderView.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace {
// Text padding inside a cell, horizontally and vertically.
const int PadX = 3;
const int PadY = 2;
// Caps the text advance used when an upward title sets the height, so one long title cannot make
// the header arbitrarily tall.
const int MaxVerticalTitle = 200;
} // namespace

GroupedHeaderView::GroupedHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(false);
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setMinimumSectionSize(4);
    // A resize can change how many lines a wrapped bottom title needs, so the height must be
    // recomputed; a change in column count needs a whole new layout.
    connect(this, &QHeaderView::sectionResized, this, [this] { invalidateHeight(); });
    connect(this, &QHeaderView::sectionCountChanged, this, [this] { rebuildLayout(); });
}

void GroupedHeaderView::setFrozenCount(int count)
{
    m_frozenCount = count;
    rebuildLayout();
}

void GroupedHeaderView::setLayoutSource(GroupedHeaderView *source)
{
    m_source = source;
    if (source)
        connect(source, &QHeaderView::sectionResized, this, [this] { viewport()->update(); });
    // Makes the owning layout ask sizeHint again, which now returns the source's height.
    updateGeometry();
}

void GroupedHeaderView::setTextLeftLimit(int x)
{
    // An unchanged limit skips the repaint.
    if (m_textLeftLimit == x)
        return;
    m_textLeftLimit = x;
    viewport()->update();
}

void GroupedHeaderView::setVerticalTitles(const QVector<bool> &vertical)
{
    m_vertical = vertical;
    invalidateHeight();
}

bool GroupedHeaderView::isVerticalTitle(int column) const
{
    // A frozen header reads the main header's flags so both agree; a column past the vector's end
    // counts as horizontal.
    return m_source ? m_source->isVerticalTitle(column) : m_vertical.value(column, false);
}

void GroupedHeaderView::setModel(QAbstractItemModel *newModel)
{
    // The old model's connections are dropped first, so that model can no longer trigger rebuilds
    // of this header.
    for (const auto &c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    QHeaderView::setModel(newModel);
    if (newModel) {
        m_modelConnections = {
            connect(newModel, &QAbstractItemModel::headerDataChanged, this, [this] { rebuildLayout(); }),
            connect(newModel, &QAbstractItemModel::modelReset, this, [this] { rebuildLayout(); }),
        };
    }
    // Runs even for a null model, giving a layout of empty titles.
    rebuildLayout();
}

const TitleLayout &GroupedHeaderView::titleLayout() const
{
    return m_source ? m_source->titleLayout() : m_layout;
}

void GroupedHeaderView::rebuildLayout()
{
    // With a source, the source's layout is the one in use, so there is nothing to build.
    if (m_source)
        return;
    QStringList titles;
    QVector<bool> hidden;
    const int n = count();
    titles.reserve(n);
    hidden.reserve(n);
    for (int c = 0; c < n; ++c) {
        titles.append(model() ? model()->headerData(c, Qt::Horizontal).toString() : QString());
        hidden.append(isSectionHidden(c));
    }
    // The frozen count is passed in so that no merged cell spans the frozen boundary.
    m_layout.build(titles, hidden, m_frozenCount);
    invalidateHeight();
}

void GroupedHeaderView::invalidateHeight()
{
    if (m_source)
        return;
    // The stale flag plus updateGeometry makes the next sizeHint call recompute the heights.
    m_heightsValid = false;
    updateGeometry();
    viewport()->update();
}

// Every upper row is one text line high; the bottom row is as high as the neediest bottom-level
// cell. Example: font height 14 gives a line height of 18; with 3 rows, a cell with top 1 whose
// wrapped text is 40 high needs 44, minus one upper row's 18 already above it, so 26.
void GroupedHeaderView::computeHeights() const
{
    const QFontMetrics fm(font());
    m_lineHeight = fm.height() + 2 * PadY;
    const TitleLayout &layout = m_layout;
    const int rows = layout.rows();
    int leaf = m_lineHeight;
    for (const TitleLayout::Cell &cell : layout.cells()) {
        if (!cell.leaf)
            continue;
        int needed;
        if (isVerticalTitle(cell.first)) {
            // An upward title needs its text length (at most 200) as height, plus 12 px of
            // padding.
            needed = qMin(fm.horizontalAdvance(cell.text), MaxVerticalTitle) + 4 * PadX;
        } else {
            int width = 0;
            for (int c = cell.first; c <= cell.last; ++c)
                if (!isSectionHidden(c))
                    width += sectionSize(c);
            // The width is kept at 1 or more, so that fully hidden or very narrow columns still
            // give a valid rectangle for measuring.
            const QRect r = fm.boundingRect(QRect(0, 0, qMax(width - 2 * PadX, 1), 10000),
                                            Qt::AlignCenter | Qt::TextWordWrap, cell.text);
            needed = r.height() + 2 * PadY;
        }
        // Rows above the bottom one that the cell covers already give it room.
        needed -= (rows - 1 - cell.top) * m_lineHeight;
        leaf = qMax(leaf, needed);
    }
    m_leafHeight = leaf;
    m_heightsValid = true;
}

int GroupedHeaderView::rowTop(int row) const
{
    if (m_source)
        return m_source->rowTop(row);
    if (!m_heightsValid)
        computeHeights();
    // The upper rows all have the same height, so the bottom row starts at (rows - 1) × line
    // height.
    return row * m_lineHeight;
}

int GroupedHeaderView::rowHeight(int row) const
{
    if (m_source)
        return m_source->rowHeight(row);
    if (!m_heightsValid)
        computeHeights();
    // Any row at or past the last row gets the bottom height.
    return row >= m_layout.rows() - 1 ? m_leafHeight : m_lineHeight;
}

QSize GroupedHeaderView::sizeHint() const
{
    // The frozen header uses the main header's height so both title areas line up.
    if (m_source)
        return QSize(length(), m_source->sizeHint().height());
    if (!m_heightsValid)
        computeHeights();
    return QSize(length(), (m_layout.rows() - 1) * m_lineHeight + m_leafHeight);
}

QRect GroupedHeaderView::cellRect(const TitleLayout::Cell &cell) const
{
    int first = cell.first;
    int last = cell.last;
    // Hidden sections at either end are trimmed, so the rectangle starts and ends at visible
    // columns; all hidden gives an empty rectangle.
    while (first <= last && isSectionHidden(first))
        ++first;
    while (last >= first && isSectionHidden(last))
        --last;
    if (first > last)
        return QRect();
    const int left = sectionViewportPosition(first);
    const int right = sectionViewportPosition(last) + sectionSize(last);
    const int top = rowTop(cell.top);
    const int bottom = rowTop(cell.bottom) + rowHeight(cell.bottom);
    return QRect(left, top, right - left, bottom - top);
}

void GroupedHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The whole cell is drawn from cellRect rather than from the section's own rectangle, so a
    // merged cell spans all of its columns.
    Q_UNUSED(rect);
    const TitleLayout &layout = titleLayout();
    for (int i : layout.cellsOf(logicalIndex)) {
        const TitleLayout::Cell &cell = layout.cells()[i];
        const QRect r = cellRect(cell);
        if (r.isEmpty())
            continue;
        painter->save();
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = r;
        opt.section = logicalIndex;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        opt.orientation = Qt::Horizontal;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

        // The text stays in the part of the cell not covered by the frozen columns.
        QRect textRect = r.adjusted(PadX, PadY, -PadX, -PadY);
        // For a scrolled column, the text starts right of the frozen view's edge instead of under
        // it; qMin keeps left no further than right. Example: limit 120, left 50 gives a new left
        // of 123.
        if (logicalIndex >= m_frozenCount && textRect.left() < m_textLeftLimit + PadX)
            textRect.setLeft(qMin(m_textLeftLimit + PadX, textRect.right()));
        // An upper cell running past the viewport keeps its text within the visible width, so
        // centred text stays readable.
        if (textRect.right() > viewport()->width() - PadX && !cell.leaf)
            textRect.setRight(qMax(textRect.left(), viewport()->width() - PadX));
        // Clips to inside the 1 px border the style just drew.
        painter->setClipRect(r.adjusted(1, 1, -1, -1));
        painter->setPen(palette().color(QPalette::ButtonText));
        if (cell.leaf && isVerticalTitle(cell.first)) {
            // Moving the origin to the bottom-left and turning it by -90° makes x run upwards, so
            // the drawing rectangle has its width and height swapped.
            painter->translate(textRect.left(), textRect.bottom());
            painter->rotate(-90);
            painter->drawText(QRect(0, 0, textRect.height(), textRect.width()),
                              Qt::AlignVCenter | Qt::AlignLeft, cell.text);
        } else if (cell.leaf) {
            painter->drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, cell.text);
        } else {
            // An upper level has one line: shortened when its visible part is too narrow.
            const QString shown = fontMetrics().elidedText(cell.text, Qt::ElideRight, textRect.width());
            painter->drawText(textRect, Qt::AlignCenter, shown);
        }
        painter->restore();
    }
}
