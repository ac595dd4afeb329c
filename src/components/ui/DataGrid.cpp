/*
 * Builds a framed grid widget that shows a DataSet through a DataSetModel in a GridTableView with
 * a frozen companion view, a footer strip, and its own horizontal scroll bar below the footer. The
 * view's inner horizontal bar and the outer bar are cross-connected so either drives the other.
 * Range, geometry and vertical-bar changes all lead to updateScrollBars. The current row is kept
 * in step both ways with the data set's recNo: view moves set the cursor under m_syncingCursor,
 * and cursor moves are merged through a zero-delay timer before the view follows. effectiveWidth
 * picks each column's width from a stored pixel width, a designed width scaled by the font's digit
 * width, or a default measured from the title.
 */
#include "DataGrid.h"

#include "FooterStrip.h"
#include "GridDelegate.h"
#include "GridTableView.h"
#include "GroupedHeaderView.h"
#include "components/TitleLayout.h"
#include "data/DataSet.h"
#include "data/IniFile.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

namespace {
// This is in designed units, so defaultWidth passes it through scaledWidth like any width given in
// code.
const int MinDefaultWidth = 64; // designed
const int DesignedDigitWidth = 6; // digit "0" of the 8-point font the widths were laid out for

// Advance of the digit 0 in the given font; widthScale and scaledWidth compare it with
// DesignedDigitWidth.
int digitWidth(const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('0'));
}
}

// The frozen view gets its own delegate instance, so setRowLines and setEnterMovesNext configure
// both delegates side by side.
DataGrid::DataGrid(const QString &name, QWidget *parent) : QFrame(parent)
{
    setObjectName(name);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    m_model = new DataSetModel(this);
    m_view = new GridTableView(this);
    m_view->setFrameShape(QFrame::NoFrame);
    // Turning the policy off only hides the bar; its range and value still track the content and
    // feed m_hbar through the connections below.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setModel(m_model);
    m_delegate = new GridDelegate(m_view);
    m_frozenDelegate = new GridDelegate(m_view->frozenView());
    m_view->setItemDelegate(m_delegate);
    m_view->frozenView()->setItemDelegate(m_frozenDelegate);
    m_footer = new FooterStrip(m_view, m_model, this);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_hbar->hide();
    // m_corner fills the space under the vertical scroll bar so m_hbar ends where the viewport
    // ends; updateScrollBars sizes and shows it.
    m_corner = new QWidget(this);
    m_corner->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottom->addWidget(m_hbar, 1);
    bottom->addWidget(m_corner);
    layout->addLayout(bottom);
    // Focus given to the grid is passed on to the view.
    setFocusProxy(m_view);

    // The view's own horizontal bar stays hidden (the footer lies between rows and bar).
    QScrollBar *inner = m_view->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, [this] { updateScrollBars(); });
    connect(inner, &QScrollBar::valueChanged, m_hbar, &QScrollBar::setValue);
    connect(inner, &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    // Values flow both ways; QScrollBar::setValue emits valueChanged only when the value actually
    // changes, so the round trip stops after one step.
    connect(m_hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    // Show, Hide and Resize of the vertical bar are caught in eventFilter, because the corner's
    // width depends on that bar.
    m_view->verticalScrollBar()->installEventFilter(this);
    connect(m_view, &GridTableView::geometriesChanged, this, [this] {
        updateScrollBars();
        m_footer->update();
    });

    // A resize of a visible column is stored as a real pixel width, so it wins over the designed
    // width in effectiveWidth and survives later applyColumn calls. Resizes made inside
    // applyColumn run with m_applyingWidths set and are not stored. A size of 0 is not stored, so
    // a hidden column keeps the width it returns to.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                if (!m_applyingWidths && size > 0 && !m_view->isColumnHidden(column))
                    m_model->setPixelWidth(column, size);
                m_footer->update();
            });
    connect(m_model, &DataSetModel::footersChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &DataSetModel::valueEdited, this, &DataGrid::cellEdited);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::modelReset);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { viewCurrentChanged(current); });

    // Out-of-range columns reported by the header are dropped instead of emitting an empty field.
    connect(m_view, &GridTableView::titleClicked, this, [this](int column) {
        if (column >= 0 && column < columnCount())
            emit titleClicked(fieldAt(column));
    });
    // Clicks in both the main and the frozen view report the model row and the field of the
    // clicked column.
    auto clicked = [this](const QModelIndex &index) {
        if (index.isValid())
            emit cellClicked(index.row(), fieldAt(index.column()));
    };
    connect(m_view, &QAbstractItemView::clicked, this, clicked);
    connect(m_view->frozenView(), &QAbstractItemView::clicked, this, clicked);
    connect(m_view, &GridTableView::contextMenuAt, this,
            [this](const QModelIndex &index, const QPoint &globalPos) {
                // The signal goes out before the popup opens, so a handler can adjust the menu
                // first; m_popup is a QPointer, so a deleted menu is skipped.
                emit contextMenuRequested(index.isValid() ? index.row() : -1,
                                          index.isValid() ? fieldAt(index.column()) : QString(), globalPos);
                if (m_popup)
                    m_popup->popup(globalPos);
            });
    // Enter inside an editor (either delegate) and Enter on the view itself share this handler.
    // The signal carries the position before moveToNextCell changes it.
    const auto enter = [this] {
        emit enterPressed(currentRow(), currentField());
        m_view->moveToNextCell();
    };
    for (GridDelegate *d : {m_delegate, m_frozenDelegate})
        connect(d, &GridDelegate::enterPressed, this, enter);
    connect(m_view, &GridTableView::enterPressed, this, enter);

    // Runs only after the view, footer and delegates exist, because both calls reach into them.
    updateRowHeight();
    columnsChanged();
}

DataGrid::~DataGrid()
{
    // The children outlive this part of the object: a signal they send while being destroyed
    // (the view's geometry, a header's resize) must not reach a handler of a grid that is gone.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    // The cursor connection's sender is the data set, not a child, so it needs its own disconnect.
    disconnect(m_cursorConnection);
}

DataGrid *DataGrid::fromWidget(QWidget *widget)
{
    // Starts with the widget itself and walks up the parent chain, so an editor inside either view
    // resolves to its grid.
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *grid = qobject_cast<DataGrid *>(w))
            return grid;
    return nullptr;
}

// --- data ---------------------------------------------------------------------------------

void DataGrid::setDataSet(DataSet *dataSet)
{
    // The old data set's cursorMoved connection is dropped first, so a replaced set can no longer
    // move the grid. A null data set leaves no connection. The model's reset then runs modelReset,
    // which places the view.
    disconnect(m_cursorConnection);
    m_model->setDataSet(dataSet);
    if (dataSet)
        m_cursorConnection = connect(dataSet, &DataSet::cursorMoved, this, &DataGrid::dataSetCursorMoved);
}

DataSet *DataGrid::dataSet() const
{
    return m_model->dataSet();
}

QString DataGrid::fieldAt(int column) const
{
    // An empty string stands for no column in the signals built from it.
    return column >= 0 && column < columnCount() ? m_model->column(column).field : QString();
}

void DataGrid::modelReset()
{
    // After a reset the view has no current index. m_lastRow is cleared so the next currentChanged
    // counts as a change even if it lands on the old row number.
    m_lastRow = -1;
    const int rows = m_model->rowCount();
    int column = m_lastColumn;
    // The remembered column is reused when it still exists and is visible; otherwise the first
    // visible column is taken.
    if (column < 0 || column >= columnCount() || m_view->isColumnHidden(column)) {
        column = -1;
        for (int c = 0; c < columnCount() && column < 0; ++c)
            if (!m_view->isColumnHidden(c))
                column = c;
    }
    if (rows > 0 && column >= 0) {
        // The row follows recNo, clamped into range; for example, recNo 120 with 100 rows gives
        // row 99.
        const int row = dataSet() ? qBound(0, dataSet()->recNo(), rows - 1) : 0;
        m_view->setCurrentIndex(m_model->index(row, column));
    }
    // When no index was set (no rows or no visible column), viewCurrentChanged never ran, so
    // listeners are told here that there is no current row.
    if (m_lastRow < 0)
        emit currentRowChanged(-1);
}

void DataGrid::viewCurrentChanged(const QModelIndex &current)
{
    // The column of every valid index is remembered, so later resets and row moves can return to
    // it.
    if (current.isValid())
        m_lastColumn = current.column();
    const int row = current.isValid() ? current.row() : -1;
    // A move within the same row stops here, because the cursor and currentRowChanged concern rows
    // only.
    if (row == m_lastRow)
        return;
    m_lastRow = row;
    DataSet *ds = dataSet();
    if (ds && row >= 0 && ds->recNo() != row) {
        // Any cursorMoved emitted during setRecNo is marked as the grid's own, so
        // dataSetCursorMoved does not schedule a move back.
        m_syncingCursor = true;
        ds->setRecNo(row);
        m_syncingCursor = false;
    }
    emit currentRowChanged(row);
}

void DataGrid::dataSetCursorMoved()
{
    // Code walking the data set moves the cursor row by row: follow only where it stops.
    if (m_syncingCursor || m_cursorSyncPending)
        return;
    // The first cursorMoved schedules one zero-delay call, and later ones are ignored until it
    // runs, so only the final recNo is applied. A cursor at or past rowCount is not followed.
    m_cursorSyncPending = true;
    QTimer::singleShot(0, this, [this] {
        m_cursorSyncPending = false;
        if (DataSet *ds = dataSet(); ds && ds->recNo() < ds->rowCount())
            setCurrentRow(ds->recNo());
    });
}

// --- columns ------------------------------------------------------------------------------

double DataGrid::widthScale() const
{
    const int digit = digitWidth(m_view->font());
    // Ratio of the font's digit width to 6, never below 1; for example, a 9 px digit gives 1.5.
    return digit > DesignedDigitWidth ? double(digit) / DesignedDigitWidth : 1.0;
}

int DataGrid::scaledWidth(int designedWidth) const
{
    const int digit = digitWidth(m_view->font());
    // Non-positive widths and fonts no wider than the designed one pass through unchanged. For
    // example, a designed width of 100 with an 8 px digit gives (800 + 5) / 6 = 134, against an
    // exact 133.3.
    if (digit <= DesignedDigitWidth || designedWidth <= 0)
        return designedWidth;
    // Rounded up in whole numbers, so the result is never below designedWidth * widthScale().
    return (designedWidth * digit + DesignedDigitWidth - 1) / DesignedDigitWidth;
}

int DataGrid::defaultWidth(const GridColumn &column) const
{
    // Measured in the header's font: real pixels already.
    const QStringList levels = TitleLayout::levels(column.title);
    const QFontMetrics fm(m_view->horizontalHeader()->font());
    // The wider of the scaled minimum and the last title level plus 10 px. For example, with a 6
    // px digit and a last level 40 px wide, 50 loses to 64.
    return qMax(scaledWidth(MinDefaultWidth), fm.horizontalAdvance(levels.last()) + 10);
}

int DataGrid::effectiveWidth(int index) const
{
    // Order of precedence: a stored pixel width (dragged or restored), then the default when the
    // column has no width, then the column's width taken as pixels or scaled as a designed width.
    if (const int pixels = m_model->pixelWidth(index); pixels > 0)
        return pixels;
    const GridColumn &c = m_model->column(index);
    if (c.width <= 0)
        return defaultWidth(c);
    return c.widthInPixels ? c.width : scaledWidth(c.width);
}

int DataGrid::addColumn(const GridColumn &column)
{
    const int index = m_model->addColumn(column);
    // Sets the new section's visibility and width on the view, then refreshes the header layout,
    // frozen part and footer.
    applyColumn(index);
    columnsChanged();
    return index;
}

void DataGrid::clearColumns()
{
    m_model->clearColumns();
    // The remembered column index no longer names any column.
    m_lastColumn = -1;
    columnsChanged();
}

int DataGrid::columnCount() const
{
    return m_model->columnCountDefined();
}

const GridColumn &DataGrid::columnAt(int index) const
{
    return m_model->column(index);
}

const GridColumn *DataGrid::column(const QString &field) const
{
    const int index = columnIndex(field);
    return index >= 0 ? &m_model->column(index) : nullptr;
}

int DataGrid::columnIndex(const QString &field) const
{
    return m_model->columnOf(field);
}

void DataGrid::updateColumn(int index, const std::function<void(GridColumn &)> &change)
{
    // Out-of-range indexes are ignored. The change works on a copy so it can be compared: when the
    // width or its unit changed, the stored pixel width is cleared and effectiveWidth falls back
    // to the new width.
    if (index < 0 || index >= columnCount())
        return;
    GridColumn c = m_model->column(index);
    const int oldWidth = c.width;
    const bool oldInPixels = c.widthInPixels;
    change(c);
    m_model->setColumn(index, c);
    // A width set in code replaces the one the user dragged or a layout restored.
    if (c.width != oldWidth || c.widthInPixels != oldInPixels)
        m_model->setPixelWidth(index, 0);
    applyColumn(index);
    columnsChanged();
}

bool DataGrid::updateColumn(const QString &field, const std::function<void(GridColumn &)> &change)
{
    // Returns false when no column has that field; fields are compared without regard to case.
    const int index = columnIndex(field);
    if (index < 0)
        return false;
    updateColumn(index, change);
    return true;
}

void DataGrid::setColumnVisible(const QString &field, bool visible)
{
    updateColumn(field, [visible](GridColumn &c) { c.visible = visible; });
}

void DataGrid::setColumnTitle(const QString &field, const QString &title)
{
    updateColumn(field, [&title](GridColumn &c) { c.title = title; });
}

void DataGrid::setColumnWidth(const QString &field, int width)
{
    const int index = columnIndex(field);
    if (index < 0)
        return;
    // The pixel width is cleared here as well, because updateColumn clears it only when the width
    // or unit differs. Setting the same designed width therefore still drops a dragged width.
    m_model->setPixelWidth(index, 0);
    updateColumn(index, [width](GridColumn &c) {
        c.width = width;
        c.widthInPixels = false;
    });
}

void DataGrid::setColumnDisplayFormat(const QString &field, const QString &format)
{
    updateColumn(field, [&format](GridColumn &c) { c.displayFormat = format; });
}

int DataGrid::columnWidth(const QString &field) const
{
    const int index = columnIndex(field);
    if (index < 0)
        return 0;
    // The view reports 0 for a hidden column, so effectiveWidth gives the width it will get back.
    return m_view->isColumnHidden(index) ? effectiveWidth(index) : m_view->columnWidth(index);
}

void DataGrid::applyColumn(int index)
{
    // The rollback keeps m_applyingWidths set only for this call, so the sectionResized it causes
    // is not stored as a user drag.
    const QScopedValueRollback<bool> own(m_applyingWidths, true);
    m_view->applyColumn(index, m_model->column(index).visible, effectiveWidth(index));
}

void DataGrid::columnsChanged()
{
    // Rebuilds everything that depends on the column set: vertical-title flags per column, the
    // header layout, the frozen view, and the footer's visibility, which needs both the switch and
    // at least one footer column.
    QVector<bool> vertical(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        vertical[c] = m_model->column(c).verticalTitle;
    m_view->groupedHeader()->setVerticalTitles(vertical);
    m_view->groupedHeader()->rebuildLayout();
    m_view->updateFrozen();
    m_footer->setVisible(m_footerVisible && m_model->hasFooters());
    m_footer->update();
}

// --- footers ------------------------------------------------------------------------------

QVariant DataGrid::footerValue(const QString &field) const
{
    // An unknown field gives index -1, for which the model returns an empty QVariant, and an empty
    // footerText.
    return m_model->footerValue(columnIndex(field));
}

QString DataGrid::footerText(const QString &field) const
{
    return m_model->footerText(columnIndex(field));
}

void DataGrid::recalcFooters()
{
    // Only marks the footers stale; they are recomputed on the next read.
    m_model->invalidateFooters();
}

void DataGrid::setFooterVisible(bool on)
{
    m_footerVisible = on;
    columnsChanged();
}

bool DataGrid::isFooterShown() const
{
    return m_footerVisible && m_model->hasFooters();
}

void DataGrid::setFooterColors(const QColor &background, const QColor &text)
{
    m_footer->setColors(background, text);
}

// --- look ---------------------------------------------------------------------------------

void DataGrid::setRowLines(int lines)
{
    // At least one line. Both delegates get the value before the row height is recomputed from it.
    m_rowLines = qMax(1, lines);
    m_delegate->setRowLines(m_rowLines);
    m_frozenDelegate->setRowLines(m_rowLines);
    updateRowHeight();
}

int DataGrid::rowHeight() const
{
    return m_view->verticalHeader()->defaultSectionSize();
}

void DataGrid::updateRowHeight()
{
    const QFontMetrics fm(m_view->font());
    // For example, 2 lines at 15 px line spacing give 2 * 15 + 5 = 35 px rows.
    m_view->setRowHeight(m_rowLines * fm.lineSpacing() + 5);
}

void DataGrid::setFrozenCols(int count)
{
    m_view->setFrozenCount(count);
    m_footer->update();
}

int DataGrid::frozenCols() const
{
    return m_view->frozenCount();
}

void DataGrid::setTextColor(const QColor &color)
{
    m_model->setTextColor(color);
}

void DataGrid::setIndicatorVisible(bool on)
{
    // The indicator is the vertical header; the frozen view and footer are refreshed after its
    // visibility changes.
    m_view->verticalHeader()->setVisible(on);
    m_view->updateFrozen();
    m_footer->update();
}

void DataGrid::setRowSelect(bool on)
{
    const auto behavior = on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems;
    m_view->setSelectionBehavior(behavior);
    m_view->frozenView()->setSelectionBehavior(behavior);
}

void DataGrid::setSelectionEnabled(bool on)
{
    const auto mode = on ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection;
    m_view->setSelectionMode(mode);
    m_view->frozenView()->setSelectionMode(mode);
}

void DataGrid::updateScrollBars()
{
    const QScrollBar *inner = m_view->horizontalScrollBar();
    // Copies the inner bar's range, steps and value onto m_hbar, which is shown only when there is
    // something to scroll (a range of 0..0 hides it). The corner takes the vertical bar's width
    // and appears only when both bars show. isVisibleTo works before the grid itself is shown.
    m_hbar->setRange(inner->minimum(), inner->maximum());
    m_hbar->setPageStep(inner->pageStep());
    m_hbar->setSingleStep(inner->singleStep());
    m_hbar->setValue(inner->value());
    const bool needed = inner->maximum() > inner->minimum();
    const QScrollBar *vbar = m_view->verticalScrollBar();
    const bool vbarShown = vbar->isVisibleTo(m_view);
    m_corner->setFixedWidth(vbarShown ? vbar->width() : 0);
    m_corner->setVisible(needed && vbarShown);
    m_hbar->setVisible(needed);
}

void DataGrid::changeEvent(QEvent *event)
{
    // Row height, designed column widths, footer height and header layout all derive from the
    // font, so a font change reapplies them all.
    if (event->type() == QEvent::FontChange) {
        updateRowHeight();
        for (int c = 0; c < columnCount(); ++c)
            applyColumn(c); // designed widths follow the font's digit width
        m_footer->updateHeight();
        m_view->groupedHeader()->rebuildLayout();
    }
    QFrame::changeEvent(event);
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Deferred with a zero-delay timer so updateScrollBars reads the vertical bar's visibility and
    // width after the event has been handled.
    if (watched == m_view->verticalScrollBar()
        && (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Resize))
        QTimer::singleShot(0, this, [this] { updateScrollBars(); });
    return QFrame::eventFilter(watched, event);
}

// --- behaviour ----------------------------------------------------------------------------

void DataGrid::setReadOnly(bool on)
{
    m_model->setReadOnly(on);
}

bool DataGrid::isReadOnly() const
{
    return m_model->isReadOnly();
}

void DataGrid::setEnterMovesNext(bool on)
{
    m_view->setEnterMovesNext(on);
    m_delegate->setEnterMovesNext(on);
    m_frozenDelegate->setEnterMovesNext(on);
}

void DataGrid::setFontColorHandler(ColorHandler handler)
{
    m_model->setFontColorHandler(std::move(handler));
}

void DataGrid::setBackgroundHandler(ColorHandler handler)
{
    m_model->setBackgroundHandler(std::move(handler));
}

void DataGrid::setHintHandler(HintHandler handler)
{
    m_model->setHintHandler(std::move(handler));
}

void DataGrid::setHint(const QString &hint)
{
    m_model->setHint(hint);
}

QString DataGrid::hint() const
{
    return m_model->hint();
}

void DataGrid::setBeforePost(BeforePost hook)
{
    m_model->setBeforePost(std::move(hook));
}

// --- position -----------------------------------------------------------------------------

int DataGrid::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    // -1 when the view has no current index.
    return current.isValid() ? current.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    // Ignored when the row is out of range or already current. The current column is kept, else
    // the remembered one, else the first visible; with no visible column nothing moves.
    if (row < 0 || row >= m_model->rowCount() || row == currentRow())
        return;
    int column = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : m_lastColumn;
    if (column < 0 || column >= columnCount() || m_view->isColumnHidden(column)) {
        column = -1;
        for (int c = 0; c < columnCount() && column < 0; ++c)
            if (!m_view->isColumnHidden(c))
                column = c;
    }
    if (column >= 0)
        m_view->setCurrentIndex(m_model->index(row, column));
}

QString DataGrid::currentField() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? fieldAt(current.column()) : QString();
}

void DataGrid::setCurrentCell(int row, const QString &field)
{
    const int column = columnIndex(field);
    // Ignored for an unknown field or an out-of-range row; a hidden column is not checked here.
    if (row >= 0 && row < m_model->rowCount() && column >= 0)
        m_view->setCurrentIndex(m_model->index(row, column));
}

// --- layout -------------------------------------------------------------------------------

void DataGrid::saveLayout(IniFile &ini) const
{
    // Columns without a field are skipped, because the field is the key. Hidden columns save the
    // width they get back. For example, a visible 120 px column writes "120,1".
    for (int c = 0; c < columnCount(); ++c) {
        const GridColumn &col = m_model->column(c);
        if (col.field.isEmpty())
            continue;
        const int width = m_view->isColumnHidden(c) ? effectiveWidth(c) : m_view->columnWidth(c);
        ini.writeString(objectName(), col.field,
                        QStringLiteral("%1,%2").arg(width).arg(col.visible ? 1 : 0));
    }
}

void DataGrid::restoreLayout(const IniFile &ini, int parts)
{
    // Each part is checked on its own: the width must parse and lie between 1 and 9999, and
    // visibility must be exactly 0 or 1. A bad part is ignored while the other is still applied,
    // and a field missing from the section leaves its column untouched.
    for (int c = 0; c < columnCount(); ++c) {
        const QString field = m_model->column(c).field;
        if (field.isEmpty() || !ini.hasKey(objectName(), field))
            continue;
        const QStringList values = ini.readString(objectName(), field, QString()).split(QLatin1Char(','));
        bool ok = false;
        const int width = values.value(0).trimmed().toInt(&ok);
        const bool widthOk = ok && width > 0 && width < 10000;
        const QString shown = values.value(1).trimmed();
        const bool visibleOk = shown == QLatin1String("0") || shown == QLatin1String("1");
        // Saved widths are real pixels: kept beside the designed width, never scaled again.
        if ((parts & Widths) && widthOk)
            m_model->setPixelWidth(c, width);
        // This runs even when only widths are restored. The lambda never touches the width, so the
        // pixel width just stored is kept, and applyColumn inside updateColumn puts it on the
        // view.
        updateColumn(c, [&](GridColumn &col) {
            if ((parts & Visibility) && visibleOk)
                col.visible = shown == QLatin1String("1");
        });
    }
}
