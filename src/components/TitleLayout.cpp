/*
 * Builds the title cells in two passes over the visible columns. The first splits each title into
 * levels and sets the row count to the deepest. The second goes left to right and either widens
 * the previous visible column's cell at the same level or appends a new cell. m_columnCells
 * records each column's cell indexes for cellsOf and cellAt.
 */
#include "TitleLayout.h"

QStringList TitleLayout::levels(const QString &title)
{
    return title.split(QLatin1Char('|'));
}

void TitleLayout::build(const QStringList &titles, const QVector<bool> &hidden, int frozenCount)
{
    const int n = titles.size();
    m_cells.clear();
    m_columnCells = QVector<QVector<int>>(n);
    QVector<QStringList> split(n);
    m_rows = 1;
    for (int c = 0; c < n; ++c) {
        if (hidden.value(c, false))
            continue;
        split[c] = levels(titles[c]);
        m_rows = qMax(m_rows, int(split[c].size()));
    }
    int previous = -1; // previous visible column
    for (int c = 0; c < n; ++c) {
        if (hidden.value(c, false))
            continue;
        const QStringList &mine = split[c];
        const int depth = mine.size();
        // Merging may start only when this column and the previous visible one lie on the same
        // side of frozenCount.
        bool mergedAbove = previous >= 0 && ((previous < frozenCount) == (c < frozenCount));
        for (int level = 0; level < depth; ++level) {
            const bool leaf = level == depth - 1;
            if (mergedAbove && !leaf) {
                const QStringList &theirs = split[previous];
                // Once a level differs, every lower level gets its own cell as well. The previous
                // column's leaf level never counts as a match. For example, "A|B|x" then "A|C|y"
                // share A only.
                mergedAbove = level < theirs.size() - 1 && theirs[level] == mine[level];
            } else {
                mergedAbove = false;
            }
            if (mergedAbove) {
                // The previous column had a non-leaf cell at this level, so the index exists.
                const int shared = m_columnCells[previous][level];
                m_cells[shared].last = c;
                m_columnCells[c].append(shared);
                continue;
            }
            Cell cell;
            cell.first = cell.last = c;
            cell.top = level;
            // A leaf reaches the bottom row. With three rows, the leaf of "A|x" covers rows 1 and
            // 2.
            cell.bottom = leaf ? m_rows - 1 : level;
            cell.text = mine[level];
            cell.leaf = leaf;
            m_cells.append(cell);
            m_columnCells[c].append(m_cells.size() - 1);
        }
        previous = c;
    }
}

const QVector<int> &TitleLayout::cellsOf(int column) const
{
    // An out-of-range column gets this shared empty list instead of an error.
    static const QVector<int> none;
    return column >= 0 && column < m_columnCells.size() ? m_columnCells[column] : none;
}

const TitleLayout::Cell *TitleLayout::cellAt(int column, int row) const
{
    for (int i : cellsOf(column)) {
        const Cell &cell = m_cells[i];
        if (row >= cell.top && row <= cell.bottom)
            return &cell;
    }
    return nullptr;
}
