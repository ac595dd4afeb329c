#pragma once

#include "printing/GridSource.h"

#include <QPointer>
#include <QVector>

class DataGrid;

// A GridSource over a grid of the program: its shown columns with their current widths, the
// texts as the grid shows them, and its footer row.
class DataGridSource : public GridSource
{
public:
    explicit DataGridSource(const DataGrid &grid);

    QString name() const override;
    int columnCount() const override { return m_columns.size(); }
    QString title(int column) const override;
    int width(int column) const override;
    Qt::Alignment alignment(int column) const override;
    bool isNumeric(int column) const override;
    QString displayFormat(int column) const override;
    int rowCount() const override;
    QString text(int row, int column) const override;
    QVariant value(int row, int column) const override;
    GridValue typedValue(int row, int column) const override;
    bool hasFooter() const override;
    QString footerText(int column) const override;
    QVariant footerValue(int column) const override;

private:
    // The cell read from the data set's storage; false when it needs the model's way.
    bool readStored(int row, int column, GridValue *value) const;

    const DataGrid &m_grid;
    QVector<int> m_columns; // model columns of the shown grid columns, in order
    mutable QVector<GridSourceValue::TextCache> m_texts; // per shown column
};
