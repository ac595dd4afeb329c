#include "GridPositionKeeper.h"

#include "DataGrid.h"
#include "data/DataSet.h"

GridPositionKeeper::GridPositionKeeper(DataGrid *grid, const QStringList &keyFields)
    : QObject(grid), m_grid(grid), m_keyFields(keyFields)
{
    DataSet *ds = grid->dataSet();
    Q_ASSERT(ds);
    connect(ds, &DataSet::aboutToReset, this, &GridPositionKeeper::remember);
    // Queued behind the grid's own handling of the reset, which puts the cursor on the first row.
    connect(ds, &DataSet::reset, this, &GridPositionKeeper::restore);
}

void GridPositionKeeper::remember()
{
    const DataSet *ds = m_grid->dataSet();
    const int row = m_grid->currentRow();
    // A closed or empty set has nothing to note: keep what an earlier reset noted (a close and
    // the open that follows it are two resets).
    if (!ds->isOpen() || row < 0 || row >= ds->rowCount())
        return;
    m_key.clear();
    for (const QString &field : m_keyFields)
        m_key.append(ds->value(row, field));
    m_field = m_grid->currentField();
}

void GridPositionKeeper::restore()
{
    const DataSet *ds = m_grid->dataSet();
    if (m_key.isEmpty() || !ds->isOpen() || ds->rowCount() == 0)
        return;
    for (int row = 0; row < ds->rowCount(); ++row) {
        bool same = true;
        for (int k = 0; k < m_keyFields.size() && same; ++k)
            same = ds->value(row, m_keyFields[k]) == m_key[k];
        if (same) {
            m_grid->setCurrentCell(row, m_field);
            return;
        }
    }
    m_key.clear();
}
