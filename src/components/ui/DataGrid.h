#pragma once

#include "DataSetModel.h"
#include "GridColumn.h"

#include <QFrame>
#include <QPointer>
#include <functional>


class FooterStrip;
class GridDelegate;
class GridTableView;
class IniFile;
#include <QMenu>
class QScrollBar;

// The data grid of the program (the original's DBGridEh): columns defined in code over a
// DataSet, multi-line titles ("|" separates levels), one footer row (sum, average or static
// text per column; yellow, navy bold), frozen leading columns, rows of several text lines, a
// font colour callback, a pick-list editor, a before-post hook, and the column layout kept in
// an ini section named after the grid (its objectName).
//
// The grid follows its data set: the current row is the data set's cursor (recNo) and moves
// with it. Fast with 100 000 rows: no per-row widgets, fixed row heights, footers recomputed
// lazily from raw values.
class DataGrid : public QFrame
{
    Q_OBJECT
public:
    using ColorHandler = DataSetModel::ColorHandler;
    using HintHandler = DataSetModel::HintHandler;
    using BeforePost = DataSetModel::BeforePost;
    enum LayoutPart { Widths = 1, Visibility = 2 };

    explicit DataGrid(const QString &name, QWidget *parent = nullptr);
    ~DataGrid() override;

    // The grid a widget belongs to (the grid itself, its view, an editor in it), or nullptr.
    static DataGrid *fromWidget(QWidget *widget);

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const;
    DataSetModel *model() const { return m_model; }
    GridTableView *view() const { return m_view; }

    // Columns. addColumn returns the new column's index.
    int addColumn(const GridColumn &column);
    void clearColumns();
    int columnCount() const;
    const GridColumn &columnAt(int index) const;
    const GridColumn *column(const QString &field) const; // nullptr when absent
    int columnIndex(const QString &field) const;           // -1 when absent; without regard to case
    void updateColumn(int index, const std::function<void(GridColumn &)> &change);
    bool updateColumn(const QString &field, const std::function<void(GridColumn &)> &change);
    void setColumnVisible(const QString &field, bool visible);
    void setColumnTitle(const QString &field, const QString &title);
    // A designed width (see scaledWidth); it replaces a width the user dragged.
    void setColumnWidth(const QString &field, int width);
    void setColumnDisplayFormat(const QString &field, const QString &format);
    // Current width in real pixels (the one it gets back when shown, for a hidden column).
    int columnWidth(const QString &field) const;

    // Widths given in code (GridColumn::width, setColumnWidth) are designed widths: laid out for
    // a font whose digit "0" is 6 px wide. The grid widens them by its font's digit width / 6
    // (never narrows them) and again when its font changes. Widths the user drags and widths a
    // layout restores are real pixels and are used as they are; saveLayout writes real pixels.
    double widthScale() const;
    int scaledWidth(int designedWidth) const; // at least designedWidth * widthScale()

    // Footers: raw value (double for sums and averages, the text of a static footer, NULL when
    // there is nothing) and the text shown.
    QVariant footerValue(const QString &field) const;
    QString footerText(const QString &field) const;
    void recalcFooters();
    void setFooterVisible(bool on); // shown when on and some column has a footer
    bool isFooterShown() const;
    void setFooterColors(const QColor &background, const QColor &text);
    FooterStrip *footer() const { return m_footer; }

    // Look.
    void setRowLines(int lines);
    int rowLines() const { return m_rowLines; }
    int rowHeight() const;
    void setFrozenCols(int count);
    int frozenCols() const;
    void setTextColor(const QColor &color);
    void setIndicatorVisible(bool on);
    void setRowSelect(bool on);
    void setSelectionEnabled(bool on);

    // Behaviour.
    void setReadOnly(bool on);
    bool isReadOnly() const;
    void setEnterMovesNext(bool on);
    void setFontColorHandler(ColorHandler handler);
    void setBackgroundHandler(ColorHandler handler);
    void setHintHandler(HintHandler handler);
    void setHint(const QString &hint); // empty switches the grid's hint off
    QString hint() const;
    void setBeforePost(BeforePost hook);
    // Shown on a right click (after contextMenuRequested); the grid does not own it.
    void setPopupMenu(QMenu *menu) { m_popup = menu; }
    QMenu *popupMenu() const { return m_popup; }

    // Position.
    int currentRow() const;
    void setCurrentRow(int row);
    QString currentField() const;
    void setCurrentCell(int row, const QString &field);

    // Layout: one key per field name in the section named after the grid, value "width,visible".
    void saveLayout(IniFile &ini) const;
    void restoreLayout(const IniFile &ini, int parts = Widths | Visibility);

signals:
    void titleClicked(const QString &field);
    void cellClicked(int row, const QString &field);
    void currentRowChanged(int row);
    void contextMenuRequested(int row, const QString &field, const QPoint &globalPos);
    // An edit passed the before-post hook and was written to the data set.
    void cellEdited(int row, const QString &field);
    // Enter on a cell (after the editor's value was committed), before the grid moves on.
    void enterPressed(int row, const QString &field);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int defaultWidth(const GridColumn &column) const;
    int effectiveWidth(int index) const; // real pixels the column gets when shown
    void applyColumn(int index);
    void columnsChanged();
    void updateRowHeight();
    void updateScrollBars();
    void modelReset();
    void viewCurrentChanged(const QModelIndex &current);
    void dataSetCursorMoved();
    QString fieldAt(int column) const;

    DataSetModel *m_model;
    GridTableView *m_view;
    GridDelegate *m_delegate;
    GridDelegate *m_frozenDelegate;
    FooterStrip *m_footer;
    QScrollBar *m_hbar;
    QWidget *m_corner;
    QPointer<QMenu> m_popup;
    QMetaObject::Connection m_cursorConnection;
    int m_rowLines = 1;
    bool m_footerVisible = true;
    int m_lastRow = -1;
    int m_lastColumn = -1;
    bool m_syncingCursor = false;
    bool m_cursorSyncPending = false;
    bool m_applyingWidths = false; // section resizes are the grid's own, not the user's
};
