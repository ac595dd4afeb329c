/*
 * Builds and runs the INSERT of one event log record. WriteWorkLog picks the record time and hands
 * it to statement, which quotes every text value and takes the user's name and FIO from the
 * session.
 */
#include "WorkLog.h"

#include "Session.h"
#include "data/Connection.h"
#include "data/SqlText.h"

WorkLog::WorkLog(Connection &connection, const Session &session)
    : m_connection(connection), m_session(session)
{
}

QString WorkLog::statement(const QDateTime &recordTime, const QString &message, const QString &kind,
                           const QDate &dataDate, int redLine, const QString &plantPrefix) const
{
    // An invalid date writes NULL into DataDate instead of a date literal.
    const QString dataDateText = dataDate.isValid() ? SqlDateLiteral(dataDate) : QStringLiteral("NULL");
    return QStringLiteral("INSERT INTO WorkLog (RecordTime, MessKind, DataDate, Message, UserName, UserFIO, "
                          "RedLine, PlantPrefix )\n\r")
           + QStringLiteral("VALUES (") + SqlDateTimeLiteral(recordTime) + QStringLiteral(", ")
           + SqlQuote(kind) + QStringLiteral(", ") + dataDateText + QStringLiteral(", ") + SqlQuote(message)
           + QStringLiteral(", ") + SqlQuote(m_session.UserName) + QStringLiteral(", ")
           + SqlQuote(m_session.UserFIO) + QStringLiteral(", ") + QString::number(redLine)
           + QStringLiteral(", ") + SqlQuote(plantPrefix) + QStringLiteral(" )");
}

void WorkLog::WriteWorkLog(const QString &message, const QString &kind, const QDate &dataDate, int redLine,
                           const QString &plantPrefix)
{
    // While the connection is closed, the record is dropped without any error.
    if (!m_connection.isOpen())
        return;
    QDateTime recordTime = QDateTime::currentDateTime();
    // When the workstation clock could not be synchronised, the server's NOW() is used, so records
    // carry server time; an empty result keeps the local time.
    if (m_session.TimeSyncFailed) {
        const auto result = m_connection.fetch(QStringLiteral("SELECT NOW() srvTime"));
        if (!result.rows.isEmpty())
            recordTime = result.rows[0].value(0).toDateTime();
    }
    m_connection.execute(statement(recordTime, message, kind, dataDate, redLine, plantPrefix));
}
