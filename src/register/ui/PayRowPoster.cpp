/*
 * Keeps at most one pending row per grid, known by its index and by its key (PlantPrefix,
 * PAY_DATA, NPP). edited() marks the row. Leaving the row, or pressing Enter on its last editable
 * column, schedules post through a zero-delay timer. post saves only if that index still holds the
 * same key. A reset of the data set drops the pending row, except when the reset happens during a
 * save.
 */
#include "PayRowPoster.h"

#include "PayGrid.h"
#include "components/ui/DataGrid.h"
#include "data/DataSet.h"

#include <QTimer>

namespace {
// The key identifies the row apart from its position, so post can tell when a re-sort or reload
// has moved other data under the stored index.
const char *const keyFields[] = {"PlantPrefix", "PAY_DATA", "NPP"};
}

PayRowPoster::PayRowPoster(PayGrid *grid, Save save) : QObject(grid), m_grid(grid), m_save(std::move(save))
{
    DataGrid *view = grid->grid();
    // Cursor moves made while a save runs are ignored, because the save itself may move the
    // cursor.
    connect(view, &DataGrid::currentRowChanged, this, [this](int row) {
        if (hasPending() && !m_posting && row != m_row)
            postLater();
    });
    connect(view, &DataGrid::enterPressed, this, [this](int row, const QString &field) {
        if (!hasPending() || row != m_row)
            return;
        // The last editable column of the grid ends the row's edit.
        DataGrid *g = m_grid->grid();
        QString last;
        // The scan keeps the rightmost visible column that is not read-only.
        for (int c = 0; c < g->columnCount(); ++c) {
            const GridColumn &column = g->columnAt(c);
            if (column.visible && !column.readOnly)
                last = column.field;
        }
        if (field.compare(last, Qt::CaseInsensitive) == 0)
            postLater();
    });
    // A reload of the rows drops what was typed into them.
    connect(grid->dataSet(), &DataSet::aboutToReset, this, [this] {
        if (!m_posting)
            m_row = -1;
    });
}

QVariantList PayRowPoster::keyOf(int row) const
{
    QVariantList key;
    for (const char *field : keyFields)
        key.append(m_grid->dataSet()->value(row, QString::fromLatin1(field)));
    return key;
}

void PayRowPoster::edited(int row)
{
    if (hasPending() && row != m_row)
        post(); // another row was edited without leaving the first one through the cursor
    if (hasPending())
        return;
    m_row = row;
    m_key = keyOf(row);
}

void PayRowPoster::postLater()
{
    // The key is captured by value, so a row already saved or replaced by a newer edit before the
    // timer fires is not saved again.
    const QVariantList key = m_key;
    QTimer::singleShot(0, this, [this, key] {
        if (hasPending() && m_key == key)
            post();
    });
}

void PayRowPoster::post()
{
    if (!hasPending() || m_posting)
        return;
    const int row = m_row;
    const DataSet *ds = m_grid->dataSet();
    // The pending state is cleared before the checks, so an edit whose row has gone or moved is
    // dropped rather than retried. For example, if the rows are re-sorted and index 5 now holds
    // another NPP, nothing is saved.
    m_row = -1;
    if (!ds->isOpen() || row >= ds->rowCount() || keyOf(row) != m_key)
        return;
    // While m_posting is set, the reset and cursor handlers leave m_row alone, and a nested post
    // returns at once.
    m_posting = true;
    m_save(row);
    m_posting = false;
}
