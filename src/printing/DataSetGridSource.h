#pragma once

#include "GridSource.h"
#include "shell/GridColumnDef.h"

#include <QVector>

class DataSet;

// A GridSource over a data set and a view's column definitions, for work without a window:
// texts with the columns' display formats, footers summed in fixed point like the grid's.
class DataSetGridSource : public GridSource
{
public:
    DataSetGridSource(const QString &name, const DataSet &dataSet, const QVector<GridColumnDef> &columns);

    QString name() const override { return m_name; }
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
    QString m_name;
    const DataSet &m_dataSet;
    QVector<GridColumnDef> m_columns; // the visible ones
    QVector<int> m_fields;            // per column: field index in the data set, -1 if none
    mutable QVector<GridSourceValue::TextCache> m_texts; // per column
};
