/*
 * Adapts a DataGrid to GridSource. Column arguments count only the shown columns and map through
 * m_columns to model columns. Texts and typed values come from the data set's storage when
 * readStored can read them, using one text cache per shown column in m_texts. Otherwise they come
 * from the model's display role or from the base class.
 */
#include "DataGridSource.h"

#include "components/CellText.h"
#include "components/ui/DataGrid.h"

// Collects the visible columns in grid order; m_texts gets one cache per shown column.
DataGridSource::DataGridSource(const DataGrid &grid) : m_grid(grid)
{
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.columnAt(c).visible)
            m_columns.append(c);
    m_texts.resize(m_columns.size());
}

QString DataGridSource::name() const
{
    return m_grid.objectName();
}

QString DataGridSource::title(int column) const
{
    const GridColumn &c = m_grid.columnAt(m_columns.at(column));
    return c.title.isEmpty() ? c.field : c.title;
}

int DataGridSource::width(int column) const
{
    // Never below 1, so writers never see a zero width.
    return qMax(1, m_grid.columnWidth(m_grid.columnAt(m_columns.at(column)).field));
}

Qt::Alignment DataGridSource::alignment(int column) const
{
    return m_grid.model()->columnAlignment(m_columns.at(column));
}

bool DataGridSource::isNumeric(int column) const
{
    const int c = m_columns.at(column);
    const GridColumn &def = m_grid.columnAt(c);
    // Pick-list columns show texts for stored codes, so they never count as numeric.
    return def.pickList.isEmpty() && m_grid.model()->isNumericColumn(c);
}

QString DataGridSource::displayFormat(int column) const
{
    return m_grid.columnAt(m_columns.at(column)).displayFormat;
}

int DataGridSource::rowCount() const
{
    return m_grid.model()->rowCount();
}

QString DataGridSource::text(int row, int column) const
{
    // A stored text or date is shown as the model would show it, made here from the stored value
    // (repeated texts decoded once); numbers go the model's way.
    const DataSetModel *model = m_grid.model();
    const int type = model->fieldType(m_columns.at(column));
    GridValue value;
    // Only string and date fields try the stored value. A shown value returns its stored text, a
    // date gets CellText's date text, and anything else, such as formatted text, falls through to
    // the model.
    if ((type == QMetaType::QString || type == QMetaType::QDate) && readStored(row, column, &value)) {
        if (value.shown)
            return value.text;
        if (value.kind == GridValue::Kind::Date)
            return CellText::dateText(value.date);
    }
    return model->data(model->index(row, m_columns.at(column)), Qt::DisplayRole).toString();
}

QVariant DataGridSource::value(int row, int column) const
{
    const int c = m_columns.at(column);
    if (!m_grid.columnAt(c).pickList.isEmpty())
        return text(row, column); // a pick list shows texts for stored codes
    return GridSourceValue::normalized(m_grid.model()->rawValue(row, c), isNumeric(column));
}

bool DataGridSource::readStored(int row, int column, GridValue *value) const
{
    const int c = m_columns.at(column);
    const GridColumn &def = m_grid.columnAt(c);
    const DataSetModel *model = m_grid.model();
    const DataSet *data = model->dataSet();
    const int field = model->fieldIndex(c);
    // Returns false for pick lists, fields outside the data set, a missing data set or a failed
    // read; the caller then takes the model's value.
    if (!def.pickList.isEmpty() || field < 0 || !data
        || !GridSourceValue::read(*data, row, field, model->isNumericColumn(c), m_texts[column], value))
        return false;
    // NULL is shown as nothing, text without a format as it is stored.
    value->shown = value->kind == GridValue::Kind::Null
                   || (value->kind == GridValue::Kind::Text && def.displayFormat.isEmpty());
    return true;
}

GridValue DataGridSource::typedValue(int row, int column) const
{
    GridValue value;
    // Falls back to the base class's typed value when the storage cannot be read.
    return readStored(row, column, &value) ? value : GridSource::typedValue(row, column);
}

bool DataGridSource::hasFooter() const
{
    return m_grid.isFooterShown();
}

QString DataGridSource::footerText(int column) const
{
    return m_grid.model()->footerText(m_columns.at(column));
}

QVariant DataGridSource::footerValue(int column) const
{
    const int c = m_columns.at(column);
    const QVariant v = m_grid.model()->footerValue(c);
    const FooterKind kind = m_grid.columnAt(c).footer;
    // Only Sum and Average footers are normalized as numbers.
    return GridSourceValue::normalized(v, kind == FooterKind::Sum || kind == FooterKind::Average);
}
