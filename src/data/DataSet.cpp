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
    Connection::Result result = m_connection->fetch(m_commandText);
    adopt(result.fields, result.types, std::move(result.rows));
}

void DataSet::openFrom(const DataSet &provider)
{
    if (!provider.isOpen())
        throw SqlError(QStringLiteral("Набор данных %1 закрыт.").arg(provider.objectName()));
    QVector<QVector<QVariant>> rows;
    rows.reserve(provider.m_visible.size());
    for (int raw : provider.m_visible)
        rows.append(provider.m_rows[raw]);
    adopt(provider.m_fields, provider.m_types, std::move(rows));
}

void DataSet::adopt(const QStringList &fields, const QVector<int> &types, QVector<QVector<QVariant>> rows)
{
    emit aboutToReset();
    m_fields = fields;
    m_types = types;
    for (const QString &calc : std::as_const(m_calcFields)) {
        if (!m_fields.contains(calc, Qt::CaseInsensitive)) {
            m_fields.append(calc);
            m_types.append(QMetaType::UnknownType);
        }
    }
    m_rows = std::move(rows);
    const int width = m_fields.size();
    for (auto &row : m_rows)
        if (row.size() != width)
            row.resize(width);
    rebuildIndex();
    m_open = true;
    if (m_calc)
        for (int r = 0; r < m_rows.size(); ++r)
            m_calc(*this, r);
    rebuildVisible();
    m_cursor = 0;
    emit reset();
}

void DataSet::close()
{
    if (!m_open && m_rows.isEmpty())
        return;
    emit aboutToReset();
    m_open = false;
    m_rows.clear();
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
    emit rowChanged(row);
}

QVariant DataSet::rawValue(int rawRow, int field) const
{
    if (rawRow < 0 || rawRow >= m_rows.size() || field < 0 || field >= m_fields.size())
        return QVariant();
    return m_rows[rawRow].value(field);
}

QVariant DataSet::rawValue(int rawRow, const QString &field) const
{
    return rawValue(rawRow, fieldIndex(field));
}

void DataSet::setRawValue(int rawRow, const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (rawRow < 0 || rawRow >= m_rows.size() || f < 0)
        return;
    m_rows[rawRow][f] = value;
}

void DataSet::setRecNo(int row)
{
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
        if (v.isNull() != value.isNull())
            continue;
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
    m_visible.reserve(m_rows.size());
    const bool apply = m_filtered && m_filter;
    for (int r = 0; r < m_rows.size(); ++r)
        if (!apply || m_filter(*this, r))
            m_visible.append(r);
    if (m_cursor > m_visible.size())
        m_cursor = m_visible.size();
}

void DataSet::rebuildIndex()
{
    m_index.clear();
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString key = m_fields[i].toLower();
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
}
