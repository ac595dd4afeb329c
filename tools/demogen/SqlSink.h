#pragma once

#include <QByteArray>
#include <QString>

class QDate;
class QDateTime;
class QIODevice;

// Writes the statements of a load script: multi-row INSERTs kept below the size the client and
// server take in one packet, with a COMMIT every few megabytes.
class SqlSink
{
public:
    explicit SqlSink(QIODevice *out);

    void statement(const QString &sql);
    void insert(const QByteArray &head, const QByteArray &rows);
    void commit();

private:
    void write(const QByteArray &bytes);

    QIODevice *m_out;
    qint64 m_sinceCommit = 0;
};

// One row's value list, each value written through the program's literal helpers.
class SqlValues
{
public:
    SqlValues &text(const QString &value);
    SqlValues &integer(qint64 value);
    SqlValues &money(qint64 kopecks);             // kopecks as a decimal number of hryvnias
    SqlValues &number(double value);
    SqlValues &digits(const QString &value);      // a code or account number, unquoted
    SqlValues &date(const QDate &day);
    SqlValues &dateTime(const QDateTime &moment);
    SqlValues &null();

    const QString &str() const { return m_text; }

private:
    void separate();
    QString m_text;
};

// Collects the rows of one table and sends them as INSERT statements of bounded size.
class InsertBuffer
{
public:
    InsertBuffer(SqlSink &sink, const QString &table, const QString &columns);
    ~InsertBuffer();
    InsertBuffer(const InsertBuffer &) = delete;
    InsertBuffer &operator=(const InsertBuffer &) = delete;

    void add(const SqlValues &row);
    void flush();
    qint64 rowCount() const { return m_total; }

    static constexpr int MaxStatementBytes = 480 * 1024;

private:
    SqlSink &m_sink;
    QByteArray m_head;
    QByteArray m_rows;
    qint64 m_total = 0;
};
