/*
 * A table view with a second QTableView laid over its left edge that shows the first frozen
 * columns and stays put while the rest scroll horizontally. Both views share the model and the
 * selection model, their vertical scroll bars drive each other, and column widths are copied both
 * ways through the two headers' sectionResized signals. updateFrozen places and sizes the overlay
 * and runs after each change of geometry, columns or frozen count. scrollTo keeps scrolled cells
 * from ending up under the overlay, and Enter outside an edit becomes enterPressed.
 */
#include "GridTableView.h"

#include "GroupedHeaderView.h"
#include "IndicatorHeader.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace {

void setUpView(QTableView *view)
{
    // Per-pixel horizontal scrolling lets columns slide smoothly under the overlay; both views
    // share these modes, so a vertical scroll bar value means the same row in each.
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->setWordWrap(false);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Fixed sections with a minimum of 1 let setRowHeight's default size hold for every row, even
    // very low ones.
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

} // namespace

GridTableView::GridTableView(QWidget *parent) : QTableView(parent)
{
    m_header = new GroupedHeaderView(this);
    setHorizontalHeader(m_header);
    m_indicator = new IndicatorHeader(this);
    setVerticalHeader(m_indicator);
    setUpView(this);

    m_frozen = new QTableView(this);
    m_frozenHeader = new GroupedHeaderView(m_frozen);
    m_frozenHeader->setLayoutSource(m_header);
    m_frozen->setHorizontalHeader(m_frozenHeader);
    setUpView(m_frozen);
    m_frozen->setObjectName(QStringLiteral("frozenView"));
    m_frozen->verticalHeader()->hide();
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The overlay takes focus only on a click and passes it to the main view, so keyboard handling
    // stays with the main view.
    m_frozen->setFocusPolicy(Qt::ClickFocus);
    m_frozen->setFocusProxy(this);
    m_frozen->hide();
    // The main viewport goes under the overlay in stacking order, so frozen cells paint over the
    // scrolled ones.
    viewport()->stackUnder(m_frozen);

    connect(m_header, &QHeaderView::sectionResized, this, &GridTableView::mainSectionResized);
    connect(m_frozenHeader, &QHeaderView::sectionResized, this, &GridTableView::frozenSectionResized);
    connect(m_header, &QHeaderView::sectionClicked, this, &GridTableView::titleClicked);
    connect(m_frozenHeader, &QHeaderView::sectionClicked, this, &GridTableView::titleClicked);
    // Each bar sets the other; setting a bar to its own value emits nothing, so the echo stops
    // after one round.
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        emit contextMenuAt(indexAt(pos), viewport()->mapToGlobal(pos));
    });
    connect(m_frozen, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        emit contextMenuAt(m_frozen->indexAt(pos), m_frozen->viewport()->mapToGlobal(pos));
    });
}

void GridTableView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    m_frozen->setModel(model);
    // One selection model for both, so a cell selected in either is highlighted in both.
    m_frozen->setSelectionModel(selectionModel());
    syncFrozenColumns();
}

void GridTableView::setSelectionModel(QItemSelectionModel *selectionModel)
{
    QTableView::setSelectionModel(selectionModel);
    // Handed to the overlay only when it is for the model the overlay shows.
    if (m_frozen->model() == selectionModel->model())
        m_frozen->setSelectionModel(selectionModel);
}

void GridTableView::setFrozenCount(int count)
{
    // A negative count means no frozen columns.
    m_frozenCount = qMax(0, count);
    m_header->setFrozenCount(m_frozenCount);
    syncFrozenColumns();
}

int GridTableView::frozenWidth() const
{
    int width = 0;
    const int columns = model() ? model()->columnCount() : 0;
    // Hidden columns add nothing, so the overlay is exactly as wide as the visible frozen columns.
    for (int c = 0; c < m_frozenCount && c < columns; ++c)
        if (!isColumnHidden(c))
            width += columnWidth(c);
    return width;
}

void GridTableView::setRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
    m_frozen->verticalHeader()->setDefaultSectionSize(height);
}

void GridTableView::applyColumn(int column, bool visible, int width)
{
    setColumnHidden(column, !visible);
    if (width > 0)
        setColumnWidth(column, width);
    // The overlay shows only frozen, visible columns; a width of 0 leaves both views' current
    // width.
    m_frozen->setColumnHidden(column, column >= m_frozenCount || !visible);
    if (width > 0)
        m_frozen->setColumnWidth(column, width);
    m_header->rebuildLayout();
    updateFrozen();
}

void GridTableView::syncFrozenColumns()
{
    const int columns = model() ? model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        // Every column past the frozen count is hidden in the overlay; widths are copied only for
        // frozen ones.
        m_frozen->setColumnHidden(c, c >= m_frozenCount || isColumnHidden(c));
        if (c < m_frozenCount)
            m_frozen->setColumnWidth(c, columnWidth(c));
    }
    updateFrozen();
}

void GridTableView::updateFrozen()
{
    // Reached through updateGeometries while the constructor is still installing headers, before
    // the overlay exists.
    if (!m_frozen)
        return; // still being built
    if (m_frozenCount == 0 || !model()) {
        m_frozen->hide();
        m_header->setTextLeftLimit(0);
        return;
    }
    const int width = frozenWidth();
    // The overlay starts after the frame and row indicator and spans titles plus viewport, so it
    // covers the frozen columns' titles too.
    const int left = frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    const int headerHeight = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    m_frozen->horizontalHeader()->setVisible(horizontalHeader()->isVisible());
    // The titles' height follows every column's width; the frozen view lays out again to match.
    if (headerHeight && m_frozen->horizontalHeader()->height() != headerHeight)
        QMetaObject::invokeMethod(m_frozen, "updateGeometries");
    m_frozen->setGeometry(left, frameWidth(), width, viewport()->height() + headerHeight);
    // Hidden when every frozen column is hidden.
    m_frozen->setVisible(width > 0);
    m_header->setTextLeftLimit(width);
}

void GridTableView::mainSectionResized(int logicalIndex, int oldSize, int newSize)
{
    Q_UNUSED(oldSize);
    // Copying only a differing size stops the two sectionResized handlers from bouncing one width
    // back and forth; size 0 (a hidden column) is not copied.
    if (logicalIndex < m_frozenCount && newSize > 0 && !isColumnHidden(logicalIndex)
        && m_frozen->columnWidth(logicalIndex) != newSize)
        m_frozen->setColumnWidth(logicalIndex, newSize);
    // A frozen column changed size, so the overlay's width changes.
    if (logicalIndex < m_frozenCount)
        updateFrozen();
}

void GridTableView::frozenSectionResized(int logicalIndex, int oldSize, int newSize)
{
    Q_UNUSED(oldSize);
    if (logicalIndex < m_frozenCount && newSize > 0 && !m_frozen->isColumnHidden(logicalIndex)
        && columnWidth(logicalIndex) != newSize)
        setColumnWidth(logicalIndex, newSize);
}

void GridTableView::updateGeometries()
{
    QTableView::updateGeometries();
    // Qt calls this when headers and scroll bars are laid out again; the overlay follows, and
    // geometriesChanged lets widgets such as the footer strip realign.
    updateFrozen();
    emit geometriesChanged();
}

void GridTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozen();
}

void GridTableView::keyPressEvent(QKeyEvent *event)
{
    if (m_enterMovesNext && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && state() != EditingState && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        emit enterPressed();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridTableView::moveToNextCell()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !model())
        return;
    const int columns = model()->columnCount();
    bool anyVisible = false;
    for (int c = 0; c < columns && !anyVisible; ++c)
        anyVisible = !isColumnHidden(c);
    // With every column hidden the search below would never end.
    if (!anyVisible)
        return;
    int row = current.row();
    int column = current.column();
    // Steps right, wrapping to column 0 of the next row and skipping hidden columns; from the last
    // cell of the last row nothing moves. With 3 columns and column 2 hidden, (0,1) goes to (1,0).
    do {
        if (++column >= columns) {
            column = 0;
            if (++row >= model()->rowCount())
                return;
        }
    } while (isColumnHidden(column));
    setCurrentIndex(model()->index(row, column));
}

void GridTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (m_frozenCount == 0 || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    QScrollBar *bar = horizontalScrollBar();
    if (index.column() < m_frozenCount) {
        // Only the rows move: a frozen cell is always in view horizontally.
        const int keep = bar->value();
        QTableView::scrollTo(index, hint);
        // The base call may scroll sideways; the old horizontal value is put back.
        bar->setValue(keep);
        return;
    }
    QTableView::scrollTo(index, hint);
    const int left = visualRect(index).left();
    const int covered = frozenWidth();
    // A cell whose left edge lies under the overlay is pulled out: covered 120 and left 80 moves
    // the bar back 40, putting the cell at 120.
    if (left < covered)
        bar->setValue(bar->value() + left - covered);
}

void GridTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The row indicator marks the current row, or none (-1) when there is no current cell.
    m_indicator->setCurrentRow(current.isValid() ? current.row() : -1);
}
