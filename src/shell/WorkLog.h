#pragma once

#include <QDateTime>
#include <QString>

class Connection;
struct Session;

// Writes event log records (table WorkLog).
class WorkLog
{
public:
    WorkLog(Connection &connection, const Session &session);

    static QString kindEdit() { return QStringLiteral("Редактирование"); }
    static QString kindSecurity() { return QStringLiteral("Безопасность"); }
    static QString kindError() { return QStringLiteral("Ошибка"); }

    // One record. dataDate: an invalid date means none (NULL). Does nothing while the connection
    // is closed; a database error goes to the caller (SqlError).
    void WriteWorkLog(const QString &message, const QString &kind, const QDate &dataDate, int redLine,
                      const QString &plantPrefix);

    // The INSERT statement for a record at `recordTime` (exposed for tests).
    QString statement(const QDateTime &recordTime, const QString &message, const QString &kind,
                      const QDate &dataDate, int redLine, const QString &plantPrefix) const;

private:
    Connection &m_connection;
    const Session &m_session;
};
