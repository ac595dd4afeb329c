#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The cells of a multi-line grid title. A column's title is split at "|" into levels, the upper
// one first. Levels are rows of the title; the title has as many rows as the deepest visible
// column. A column's last level reaches down to the bottom row. Neighbouring visible columns whose
// titles agree on the upper levels share one merged cell for each such level (hidden columns
// between them do not split the cell); a column's lowest level is never merged, and no cell
// crosses the edge of the frozen columns.
class TitleLayout
{
public:
    struct Cell {
        int first = 0;  // first column (index in the grid) under the cell
        int last = 0;   // last column under the cell
        int top = 0;    // first title row
        int bottom = 0; // last title row
        QString text;
        bool leaf = false; // a column's own lowest level (never shared)
    };

    static QStringList levels(const QString &title);

    // hidden may be shorter than titles (missing = shown).
    void build(const QStringList &titles, const QVector<bool> &hidden, int frozenCount = 0);

    int rows() const { return m_rows; }
    int columnCount() const { return m_columnCells.size(); }
    const QVector<Cell> &cells() const { return m_cells; }
    // Indexes into cells() of a visible column's cells, top row first; empty for a hidden column.
    const QVector<int> &cellsOf(int column) const;
    // The cell of `column` that covers title row `row`, or nullptr.
    const Cell *cellAt(int column, int row) const;

private:
    int m_rows = 1;
    QVector<Cell> m_cells;
    QVector<QVector<int>> m_columnCells;
};
