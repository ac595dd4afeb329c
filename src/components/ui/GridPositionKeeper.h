#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

class DataGrid;

// Keeps a grid on the same record across reloads of its data set: before a reset it notes the
// key fields of the current row and the current column, after it finds that record again. A
// reload that drops the record (another day, another branch) leaves the grid where the reload
// put it.
class GridPositionKeeper : public QObject
{
    Q_OBJECT
public:
    GridPositionKeeper(DataGrid *grid, const QStringList &keyFields);

private:
    void remember();
    void restore();

    DataGrid *m_grid;
    QStringList m_keyFields;
    QVariantList m_key; // empty: nothing to find
    QString m_field;
};
