#pragma once

#include <QTableView>

class GroupedHeaderView;
class IndicatorHeader;

// The table of a DataGrid with frozen leading columns, after Qt's "Frozen Column" example: a
// second view over the same model and selection lies on the left part of this one, shows only
// the frozen columns and follows this view's rows; the rest scrolls under it. Row heights are
// fixed (one section size for all rows), so 100 000 rows cost no per-row work.
class GridTableView : public QTableView
{
    Q_OBJECT
public:
    explicit GridTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void setSelectionModel(QItemSelectionModel *selectionModel) override;

    GroupedHeaderView *groupedHeader() const { return m_header; }
    IndicatorHeader *indicator() const { return m_indicator; }
    QTableView *frozenView() const { return m_frozen; }

    void setFrozenCount(int count);
    int frozenCount() const { return m_frozenCount; }
    // Width of the frozen columns (0 without any).
    int frozenWidth() const;
    void setRowHeight(int height);
    // Shows, hides and sizes a column in both views.
    void applyColumn(int column, bool visible, int width);
    // Moves the current cell to the next visible column, or the first of the next row.
    void moveToNextCell();
    void setEnterMovesNext(bool on) { m_enterMovesNext = on; }
    // Re-lays the frozen view (after column or header changes).
    void updateFrozen();

signals:
    void geometriesChanged();
    // Right button over a cell (index may be invalid) at a global position.
    void contextMenuAt(const QModelIndex &index, const QPoint &globalPos);
    // A title click (either header).
    void titleClicked(int column);
    // Enter outside an editor while Enter moves to the next cell; the grid moves on.
    void enterPressed();

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void syncFrozenColumns();
    void frozenSectionResized(int logicalIndex, int oldSize, int newSize);
    void mainSectionResized(int logicalIndex, int oldSize, int newSize);

    GroupedHeaderView *m_header;
    IndicatorHeader *m_indicator;
    QTableView *m_frozen = nullptr;
    GroupedHeaderView *m_frozenHeader = nullptr;
    int m_frozenCount = 0;
    bool m_enterMovesNext = true;
};
