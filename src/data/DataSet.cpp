/*
 * Keeps the rows of a query, or of another data set, in typed columns, and serves them by visible
 * row index. open fetches through Connection::fetchInto and openFrom copies a provider's visible
 * rows; both hand a ColumnTable to adopt. adopt installs the fields, appends the calculated
 * columns, rebuilds the name index, runs the calculation handler on every raw row and builds the
 * visible list. Accessors translate a visible index to a raw row through m_visible. aboutToReset
 * and reset bracket every change to the columns or to the visible rows.
 */
#include "DataSet.h"

#include "Connection.h"
#include "SqlError.h"

DataSet::DataSet(Connection *connection, const QString &name, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    if (!name.isEmpty())
        setObjectName(name);
}

void DataSet::open()
{
    if (!m_connection)
        throw SqlError(QStringLiteral("Нет соединения с базой данных."), 0, m_commandText);
    // The fetch fills a local table; if fetchInto throws, adopt is skipped and the rows already
    // held stay as they were.
    ColumnTable table;
    m_connection->fetchInto(m_commandText, table);
    adopt(std::move(table));
}

void DataSet::openFrom(const DataSet &provider)
{
    if (!provider.isOpen())
        throw SqlError(QStringLiteral("Набор данных %1 закрыт.").arg(provider.objectName()));
    ColumnTable table;
    // Only the provider's visible rows are copied, in visible order. If the provider shows raw
    // rows 2, 5 and 7 of 10, this set gets 3 rows, and its raw row 0 is the provider's raw row 2.
    table.rows = provider.m_visible.size();
    // The provider's own calculated fields come along as fields of this one.
    table.fields = provider.m_fields;
    table.types = provider.m_types;
    table.columns.reserve(provider.m_columns.size());
    for (const Column &column : provider.m_columns)
        table.columns.push_back(Column::gather(column, provider.m_visible));
    adopt(std::move(table));
}

void DataSet::adopt(ColumnTable table)
{
    emit aboutToReset();
    m_fields = std::move(table.fields);
    m_types = std::move(table.types);
    m_columns = std::move(table.columns);
    m_rowCount = table.rows;
    // A calculated name that the query already returns (in any case) is not added again; the
    // handler then writes into the fetched column.
    for (const QString &calc : std::as_const(m_calcFields)) {
        if (!m_fields.contains(calc, Qt::CaseInsensitive)) {
            m_fields.append(calc);
            m_types.append(QMetaType::UnknownType);
            m_columns.emplace_back(Column::Kind::Variant, int(QMetaType::UnknownType));
            // The variant column gets one slot per row, so setRawValue from the handler has a
            // place to write in each row.
            m_columns.back().resizeVariants(m_rowCount);
        }
    }
    // The index must exist before the handler runs, because setRawValue resolves field names
    // through fieldIndex.
    rebuildIndex();
    m_open = true;
    if (m_calc)
        for (int r = 0; r < m_rowCount; ++r)
            m_calc(*this, r);
    // The filter runs after the calculated fields are filled, so it can test their values.
    rebuildVisible();
    m_cursor = 0;
    emit reset();
}

void DataSet::close()
{
    // Closing a set that was never opened sends no signals.
    if (!m_open && m_columns.empty())
        return;
    emit aboutToReset();
    m_open = false;
    // Field names, types and the index are kept, so fieldIndex still finds the old names while
    // every read returns a null QVariant.
    m_columns.clear();
    m_rowCount = 0;
    m_visible.clear();
    m_cursor = 0;
    emit reset();
}

void DataSet::reopen(const QString &sql)
{
    close();
    setCommandText(sql);
    open();
}

void DataSet::addCalculatedField(const QString &name)
{
    if (!m_calcFields.contains(name, Qt::CaseInsensitive))
        m_calcFields.append(name);
}

void DataSet::setFilter(RowFilter filter)
{
    // A filter set while filtering is off still rebuilds the visible list; the cursor is only
    // clamped, not reset.
    m_filter = std::move(filter);
    if (m_open) {
        emit aboutToReset();
        rebuildVisible();
        emit reset();
    }
}

void DataSet::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    m_filtered = on;
    if (m_open) {
        emit aboutToReset();
        rebuildVisible();
        // Switching the filter on or off starts the cursor again at the first row.
        m_cursor = 0;
        emit reset();
    }
}

int DataSet::fieldIndex(const QString &name) const
{
    return m_index.value(name.toLower(), -1);
}

QVariant DataSet::value(int row, int field) const
{
    // An out-of-range visible row maps to raw row -1, which rawValue answers with a null QVariant.
    return rawValue(rawRow(row), field);
}

QVariant DataSet::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

void DataSet::setValue(int row, const QString &field, const QVariant &value)
{
    const int raw = rawRow(row);
    if (raw < 0)
        return;
    setRawValue(raw, field, value);
    // The signal carries the visible index, not the raw row.
    emit rowChanged(row);
}

QVariant DataSet::rawValue(int rawRow, int field) const
{
    if (rawRow < 0 || rawRow >= m_rowCount || field < 0 || field >= int(m_columns.size()))
        return QVariant();
    return m_columns[size_t(field)].value(rawRow);
}

bool DataSet::isNull(int row, int field) const
{
    const int raw = rawRow(row);
    // A missing row or field reads as NULL.
    if (raw < 0 || field < 0 || field >= int(m_columns.size()))
        return true;
    return m_columns[size_t(field)].isNull(raw);
}

CellNumber DataSet::number(int row, int field) const
{
    const int raw = rawRow(row);
    if (raw < 0 || field < 0 || field >= int(m_columns.size()))
        return CellNumber();
    return m_columns[size_t(field)].number(raw);
}

bool DataSet::textBytes(int row, int field, QByteArrayView *bytes) const
{
    const int raw = rawRow(row);
    return raw >= 0 && field >= 0 && field < int(m_columns.size()) && m_columns[size_t(field)].textBytes(raw, bytes);
}

bool DataSet::julianDay(int row, int field, qint64 *day) const
{
    const int raw = rawRow(row);
    return raw >= 0 && field >= 0 && field < int(m_columns.size()) && m_columns[size_t(field)].julianDay(raw, day);
}

QVariant DataSet::rawValue(int rawRow, const QString &field) const
{
    return rawValue(rawRow, fieldIndex(field));
}

void DataSet::setRawValue(int rawRow, const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (rawRow < 0 || rawRow >= m_rowCount || f < 0 || f >= int(m_columns.size()))
        return;
    m_columns[size_t(f)].setValue(rawRow, value);
}

void DataSet::setRecNo(int row)
{
    // rowCount itself is allowed, as the eof position: with 3 rows, setRecNo(7) lands on 3 and
    // eof() is true.
    m_cursor = qBound(0, row, rowCount());
    emit cursorMoved();
}

bool DataSet::locate(const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (f < 0)
        return false;
    for (int row = 0; row < rowCount(); ++row) {
        const QVariant v = this->value(row, f);
        // NULL matches only NULL, so an empty string never matches a NULL cell.
        if (v.isNull() != value.isNull())
            continue;
        // When the variants differ, the trimmed texts are compared, so a padded value "AB  "
        // matches "AB".
        if (v == value || v.toString().trimmed() == value.toString().trimmed()) {
            setRecNo(row);
            return true;
        }
    }
    return false;
}

void DataSet::rebuildVisible()
{
    m_visible.clear();
    m_visible.reserve(m_rowCount);
    // The filter applies only when filtering is on and a filter has been set; otherwise every raw
    // row is visible.
    const bool apply = m_filtered && m_filter;
    for (int r = 0; r < m_rowCount; ++r)
        if (!apply || m_filter(*this, r))
            m_visible.append(r);
    // When fewer rows remain visible, the cursor moves to the new end, where eof() holds.
    if (m_cursor > m_visible.size())
        m_cursor = m_visible.size();
}

void DataSet::rebuildIndex()
{
    m_index.clear();
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString key = m_fields[i].toLower();
        // If two fields share a name in any case (for example, two "id" columns from a join), the
        // name finds the first one.
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
}
