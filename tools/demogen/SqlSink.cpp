/*
 * Turns rows of values into INSERT statements written to a device. SqlValues builds one row's
 * comma-separated literal list, InsertBuffer wraps each row in parentheses and joins rows under
 * its single INSERT head, and SqlSink writes the finished statements and adds a COMMIT once enough
 * bytes have gone out since the last one. Rows still buffered when an InsertBuffer is destroyed
 * are sent by its destructor.
 */
#include "SqlSink.h"

#include "data/SqlText.h"

#include <QDateTime>
#include <QIODevice>

namespace {
constexpr qint64 CommitEveryBytes = 8 * 1024 * 1024;
}

SqlSink::SqlSink(QIODevice *out) : m_out(out) {}

void SqlSink::write(const QByteArray &bytes)
{
    m_out->write(bytes);
    m_sinceCommit += bytes.size();
}

void SqlSink::statement(const QString &sql)
{
    write(sql.toUtf8() + ";\n");
}

void SqlSink::insert(const QByteArray &head, const QByteArray &rows)
{
    write(head + rows + ";\n");
    // Checked only after a whole statement is written, so a COMMIT always falls between statements
    // and the count can run past 8 MiB by up to one statement.
    if (m_sinceCommit >= CommitEveryBytes)
        commit();
}

void SqlSink::commit()
{
    write("COMMIT;\n");
    m_sinceCommit = 0;
}

void SqlValues::separate()
{
    // The first value of a row gets no leading comma.
    if (!m_text.isEmpty())
        m_text += QLatin1Char(',');
}

SqlValues &SqlValues::text(const QString &value)
{
    separate();
    m_text += SqlQuote(value);
    return *this;
}

SqlValues &SqlValues::integer(qint64 value)
{
    separate();
    m_text += QString::number(value);
    return *this;
}

SqlValues &SqlValues::money(qint64 kopecks)
{
    // Whole kopecks divided once: the shortest text of the double has at most two decimals.
    return number(double(kopecks) / 100.0);
}

SqlValues &SqlValues::number(double value)
{
    separate();
    m_text += FloatToSql(value);
    return *this;
}

SqlValues &SqlValues::digits(const QString &value)
{
    // Put unquoted, so it must be nothing but digits.
    bool ok = !value.isEmpty();
    for (const QChar c : value)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!ok)
        qFatal("demogen: not a digit string: %s", qPrintable(value));
    separate();
    m_text += value;
    return *this;
}

SqlValues &SqlValues::date(const QDate &day)
{
    return text(SqlDateText(day));
}

SqlValues &SqlValues::dateTime(const QDateTime &moment)
{
    return text(SqlDateTimeText(moment));
}

SqlValues &SqlValues::null()
{
    separate();
    m_text += QLatin1String("NULL");
    return *this;
}

InsertBuffer::InsertBuffer(SqlSink &sink, const QString &table, const QString &columns)
    : m_sink(sink), m_head(("INSERT INTO " + table + " (" + columns + ") VALUES\n").toUtf8())
{
}

InsertBuffer::~InsertBuffer()
{
    flush();
}

void InsertBuffer::add(const SqlValues &row)
{
    const QByteArray bytes = row.str().toUtf8();
    // The 4 covers the ",\n" separator and the two parentheses. An empty buffer always takes the
    // row, so a single row longer than MaxStatementBytes still goes out alone.
    if (!m_rows.isEmpty() && m_head.size() + m_rows.size() + bytes.size() + 4 > MaxStatementBytes)
        flush();
    if (!m_rows.isEmpty())
        m_rows += ",\n";
    m_rows += '(';
    m_rows += bytes;
    m_rows += ')';
    // Counts every row ever added; flush does not reset it.
    ++m_total;
}

void InsertBuffer::flush()
{
    if (m_rows.isEmpty())
        return;
    m_sink.insert(m_head, m_rows);
    m_rows.clear();
}
