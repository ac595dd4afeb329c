#pragma once

#include "Column.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class Connection;

// A read-mostly data set: command text, open fetches every row into memory, fields by name.
// Rows are held column by column in typed storage; a QVariant is made only when a value is asked
// for. NULL stays a null QVariant (never 0). Calculated fields are filled by a handler once per row
// when the data set opens; a client filter hides rows without a new query. Rows are addressed
// by their visible index (after the filter); a cursor gives first/next/eof walking.
class DataSet : public QObject
{
    Q_OBJECT
public:
    using CalcHandler = std::function<void(DataSet &, int rawRow)>;
    using RowFilter = std::function<bool(const DataSet &, int rawRow)>;

    explicit DataSet(Connection *connection, const QString &name = QString(), QObject *parent = nullptr);

    void setConnection(Connection *connection) { m_connection = connection; }
    Connection *connection() const { return m_connection; }

    QString commandText() const { return m_commandText; }
    void setCommandText(const QString &sql) { m_commandText = sql; }

    // Runs the command text (throws SqlError); the data set stays closed on failure.
    void open();
    void close();
    bool isOpen() const { return m_open; }
    // Closes, sets the text and opens.
    void reopen(const QString &sql);
    // Opens with a copy of the fields and visible rows of another open data set, as a client data
    // set fed by a provider: no statement is sent. Own calculated fields are filled afterwards.
    // Throws SqlError when the provider is closed.
    void openFrom(const DataSet &provider);

    // Calculated fields: declared before open, filled by the handler for every row.
    void addCalculatedField(const QString &name);
    void setCalcFieldsHandler(CalcHandler handler) { m_calc = std::move(handler); }

    // Client filter: applied while `filtered` is on.
    void setFilter(RowFilter filter);
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    QStringList fieldNames() const { return m_fields; }
    int fieldCount() const { return m_fields.size(); }
    int fieldIndex(const QString &name) const; // -1 when absent; without regard to case
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    int fieldType(int field) const { return m_types.value(field); }

    // Visible rows.
    int rowCount() const { return m_visible.size(); }
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString &field) const;
    void setValue(int row, const QString &field, const QVariant &value);
    int rawRow(int row) const { return m_visible.value(row, -1); }
    // Typed reads of visible rows, without a QVariant (footers, sums).
    bool isNull(int row, int field) const;
    CellNumber number(int row, int field) const;
    bool textBytes(int row, int field, QByteArrayView *bytes) const; // see Column::textBytes
    bool julianDay(int row, int field, qint64 *day) const;

    // Raw rows (used by calculated-field handlers and filters).
    int rawRowCount() const { return int(m_rowCount); }
    QVariant rawValue(int rawRow, int field) const;
    QVariant rawValue(int rawRow, const QString &field) const;
    void setRawValue(int rawRow, const QString &field, const QVariant &value);

    // Cursor over visible rows.
    void first() { m_cursor = 0; emit cursorMoved(); }
    void next() { if (m_cursor < rowCount()) ++m_cursor; emit cursorMoved(); }
    bool eof() const { return m_cursor >= rowCount(); }
    bool isEmpty() const { return rowCount() == 0; }
    int recNo() const { return m_cursor; }
    void setRecNo(int row);
    QVariant fieldValue(const QString &field) const { return value(m_cursor, field); }

    // Moves the cursor to the first visible row whose field equals value; false if none.
    bool locate(const QString &field, const QVariant &value);

signals:
    void aboutToReset();
    void reset();
    void rowChanged(int row);
    void cursorMoved();

private:
    // Takes fetched or copied rows, adds the calculated fields and fills them.
    void adopt(ColumnTable table);
    void rebuildVisible();
    void rebuildIndex();

    Connection *m_connection;
    QString m_commandText;
    bool m_open = false;
    QStringList m_fields;
    QVector<int> m_types;
    QHash<QString, int> m_index; // lower-case name -> field
    QStringList m_calcFields;
    CalcHandler m_calc;
    RowFilter m_filter;
    bool m_filtered = false;
    std::vector<Column> m_columns;
    qsizetype m_rowCount = 0;
    QVector<int> m_visible;
    int m_cursor = 0;
};
