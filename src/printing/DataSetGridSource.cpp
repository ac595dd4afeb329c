/*
 * Adapts a DataSet and a view's column definitions to GridSource for exports and prints without a
 * grid window. The constructor keeps only the visible columns and resolves each one's field index
 * once, so every column argument afterwards counts visible columns. Columns with a pick list are
 * treated as text throughout: not numeric, and valued by their shown text.
 */
#include "DataSetGridSource.h"

#include "components/CellText.h"
#include "components/FooterCalc.h"
#include "components/PickList.h"
#include "data/DataSet.h"

DataSetGridSource::DataSetGridSource(const QString &name, const DataSet &dataSet,
                                     const QVector<GridColumnDef> &columns)
    : m_name(name), m_dataSet(dataSet)
{
    for (const GridColumnDef &c : columns) {
        if (!c.visible)
            continue;
        m_columns.append(c);
        // An unresolved field stays negative; text and value then return nothing, and typedValue
        // falls back to the base class.
        m_fields.append(dataSet.fieldIndex(c.field));
    }
    // One text cache per visible column, filled through the mutable member by the const
    // typedValue.
    m_texts.resize(m_columns.size());
}

QString DataSetGridSource::title(int column) const
{
    const GridColumnDef &c = m_columns.at(column);
    return c.title.isEmpty() ? c.field : c.title;
}

int DataSetGridSource::width(int column) const
{
    const int w = m_columns.at(column).width;
    // A width of zero or less prints as 64.
    return w > 0 ? w : 64;
}

bool DataSetGridSource::isNumeric(int column) const
{
    if (!m_columns.at(column).pickTexts.isEmpty())
        return false; // shown through its list's texts
    const int f = m_fields.at(column);
    return f >= 0 && CellText::isNumericType(m_dataSet.fieldType(f));
}

Qt::Alignment DataSetGridSource::alignment(int column) const
{
    const GridColumnDef::Footer footer = m_columns.at(column).footer;
    // A sum or average footer right-aligns the column even when its cells are not numeric, such as
    // a pick-list column.
    const bool right = isNumeric(column) || footer == GridColumnDef::Footer::Sum || footer == GridColumnDef::Footer::Average;
    return right ? Qt::AlignRight : Qt::AlignLeft;
}

QString DataSetGridSource::displayFormat(int column) const
{
    return m_columns.at(column).displayFormat;
}

int DataSetGridSource::rowCount() const
{
    return m_dataSet.rowCount();
}

QString DataSetGridSource::text(int row, int column) const
{
    const int f = m_fields.at(column);
    if (f < 0)
        return QString();
    const GridColumnDef &c = m_columns.at(column);
    if (!c.pickTexts.isEmpty())
        return PickList{c.pickTexts, c.pickValues}.textFor(m_dataSet.value(row, f));
    return CellText::display(m_dataSet.value(row, f), c.displayFormat);
}

QVariant DataSetGridSource::value(int row, int column) const
{
    const int f = m_fields.at(column);
    if (f < 0)
        return QVariant();
    // A pick-list column's value is its shown text, not the stored code.
    if (!m_columns.at(column).pickTexts.isEmpty())
        return text(row, column);
    return GridSourceValue::normalized(m_dataSet.value(row, f), isNumeric(column));
}

GridValue DataSetGridSource::typedValue(int row, int column) const
{
    const int f = m_fields.at(column);
    const GridColumnDef &c = m_columns.at(column);
    GridValue value;
    // The typed read is tried only for plain field columns; when it fails or the column has a pick
    // list, the base GridSource::typedValue answers.
    if (f >= 0 && c.pickTexts.isEmpty()
        && GridSourceValue::read(m_dataSet, row, f, isNumeric(column), m_texts[column], &value)) {
        // NULL is shown as nothing, text without a format as it is stored.
        value.shown = value.kind == GridValue::Kind::Null
                      || (value.kind == GridValue::Kind::Text && c.displayFormat.isEmpty());
        return value;
    }
    return GridSource::typedValue(row, column);
}

bool DataSetGridSource::hasFooter() const
{
    for (const GridColumnDef &c : m_columns)
        if (c.footer != GridColumnDef::Footer::None)
            return true;
    return false;
}

QVariant DataSetGridSource::footerValue(int column) const
{
    const GridColumnDef &c = m_columns.at(column);
    switch (c.footer) {
    case GridColumnDef::Footer::None:
        return QVariant();
    case GridColumnDef::Footer::StaticText:
        return c.footerText;
    case GridColumnDef::Footer::Sum:
        // Sum and average run over all rows of the data set by field name through FooterCalc, not
        // through the resolved index.
        return FooterCalc::compute(m_dataSet, c.field, FooterKind::Sum);
    case GridColumnDef::Footer::Average:
        return FooterCalc::compute(m_dataSet, c.field, FooterKind::Average);
    }
    return QVariant();
}

QString DataSetGridSource::footerText(int column) const
{
    const GridColumnDef &c = m_columns.at(column);
    // Static footer text is returned as written; computed footers go through the column's display
    // format.
    if (c.footer == GridColumnDef::Footer::StaticText)
        return c.footerText;
    return CellText::display(footerValue(column), c.displayFormat);
}
