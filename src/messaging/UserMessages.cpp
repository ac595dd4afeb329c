/*
 * Builds the SQL for sending, checking and deleting messages, and runs those statements. Inserts
 * and deletes both go through runSend, which records the statement on m_send and executes it on
 * the connection. Checking reads every row addressed to the session's user from the table
 * ServerRules names, shows each in a box and deletes exactly that row. m_busy keeps a new check
 * from starting while an earlier one is still showing boxes.
 */
#include "UserMessages.h"

#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/ServerRules.h"
#include "data/SqlText.h"
#include "shell/MessageService.h"
#include "shell/Session.h"

#include <QScopeGuard>
#include <exception>

namespace {
// A column's value for an exact comparison: byte for byte (no case folding, trailing blanks
// count), NULL for a null column.
QString exactText(const QVariant &value)
{
    // Used with the null-safe operator <=>: NULL matches only NULL, and any other value is
    // compared as BINARY followed by its quoted text.
    return value.isNull() ? QStringLiteral("NULL") : QStringLiteral("BINARY ") + SqlQuote(value.toString());
}

// A null moment stays NULL. A value that does not convert to a valid QDateTime is compared with
// the zero datetime literal.
QString exactMoment(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    const QDateTime moment = value.toDateTime();
    return moment.isValid() ? SqlDateTimeLiteral(moment) : QStringLiteral("'0000-00-00 00:00:00'");
}
} // namespace

UserMessages::UserMessages(Connection &connection, const Session &session, QObject *parent)
    : QObject(parent), m_connection(connection), m_session(session),
      m_check(new DataSet(&connection, QStringLiteral("SQLClientDataSetMessageCheck"), this)),
      m_send(new DataSet(&connection, QStringLiteral("SQLDataSetMessageSend"), this)),
      m_clock([] { return QDateTime::currentDateTime(); })
{
}

void UserMessages::setClock(Clock clock)
{
    // An empty function restores the local clock, so m_clock is always callable.
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); });
}

QString UserMessages::insertStatement(const QString &from, const QString &to, const QDateTime &at,
                                      const QString &text, const QString &fromFio)
{
    // All five values are quoted; the moment is written with SqlDateTimeLiteral.
    return QStringLiteral("INSERT INTO Messages (FromVal, ToVal, WriteTime, Message, FromFIO)\n\rVALUES (")
           + SqlQuote(from) + QStringLiteral(", ") + SqlQuote(to) + QStringLiteral(", ") + SqlDateTimeLiteral(at)
           + QStringLiteral(", ") + SqlQuote(text) + QStringLiteral(", ") + SqlQuote(fromFio) + QStringLiteral(" )");
}

QString UserMessages::checkStatement(const QString &userName, const QString &table)
{
    // Byte for byte: the column's collation would give "DEMO" and "demo " the messages of "demo".
    return QStringLiteral("select * from ") + table + QStringLiteral(" where ToVal=BINARY ") + SqlQuote(userName);
}

QString UserMessages::deleteStatement(const QString &userName, const Received &message, const QString &table)
{
    // ToVal is checked twice: once byte for byte against the session's user name and once
    // null-safe against the value read. The quoted name is followed directly by AND.
    return QStringLiteral("delete from ") + table + QStringLiteral("  where ToVal=BINARY ") + SqlQuote(userName)
           + QStringLiteral("AND WriteTime<=>") + exactMoment(message.WriteTime)
           + QStringLiteral(" AND FromVal<=>") + exactText(message.FromVal)
           + QStringLiteral(" AND ToVal<=>") + exactText(message.ToVal)
           + QStringLiteral(" AND Message<=>") + exactText(message.Message)
           + QStringLiteral(" AND FromFIO<=>") + exactText(message.FromFIO) + QStringLiteral(" LIMIT 1");
}

// Counts UTF-16 units but skips a low surrogate that directly follows a high one. For example, "a"
// plus one emoji is three units and counts as 2. A lone surrogate counts as one.
int UserMessages::characterCount(const QString &text)
{
    int count = 0;
    for (int i = 0; i < text.size(); ++i)
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++count;
    return count;
}

QString UserMessages::shownText(const QString &fromFio, const QString &message)
{
    // Puts a header with the sender's name, a line of 35 dashes and the message, separated by
    // "\n\r".
    return QStringLiteral("Сообщение от ") + fromFio + QStringLiteral(":\n\r") + QString(35, QLatin1Char('-'))
           + QStringLiteral("\n\r") + message;
}

void UserMessages::runSend(const QString &sql)
{
    // The command text is set before executing, so after a failed statement m_send still holds
    // that statement.
    m_send->setCommandText(sql);
    m_connection.execute(sql);
}

bool UserMessages::SendUserMessage(const QString &recipient, const QString &text)
{
    // Any std::exception becomes false; no box is shown here, which send leaves to itself.
    try {
        runSend(insertStatement(m_session.UserName, recipient, m_clock(), text, m_session.UserFIO));
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

UserMessages::SendResult UserMessages::send(const QString &recipient, const QString &text)
{
    // Each outcome ends in exactly one box under the send caption.
    if (recipient.isEmpty()) {
        Messages().warning(noRecipientText(), sendCaption());
        return SendResult::NoRecipient;
    }
    if (!SendUserMessage(recipient, text)) {
        Messages().error(failedText(), sendCaption());
        return SendResult::Failed;
    }
    Messages().information(sentText(), sendCaption());
    return SendResult::Sent;
}

QVector<UserMessages::Received> UserMessages::fetchReceived()
{
    // The table name is resolved through ServerRules on each check.
    m_check->reopen(checkStatement(m_session.UserName, ServerRules::messages(m_connection)));
    // The rows are taken out first: the boxes let other handlers run, and they may close the set.
    QVector<Received> out;
    for (int row = 0; row < m_check->rowCount(); ++row) {
        out.append({m_check->value(row, QStringLiteral("FromVal")), m_check->value(row, QStringLiteral("ToVal")),
                    m_check->value(row, QStringLiteral("WriteTime")), m_check->value(row, QStringLiteral("Message")),
                    m_check->value(row, QStringLiteral("FromFIO"))});
    }
    return out;
}

int UserMessages::CheckMessages()
{
    // A call made while a box of an earlier run is open, or with the connection closed, returns 0
    // without touching the database.
    if (m_busy || !m_connection.isOpen())
        return 0;
    m_busy = true;
    // The scope guard clears m_busy on every way out, exceptions included.
    const auto done = qScopeGuard([this] { m_busy = false; });
    int shown = 0;
    try {
        const QVector<Received> received = fetchReceived();
        const QString userName = m_session.UserName;
        for (const Received &message : received) {
            // The box blocks until it is closed, so a row is deleted only after its message was
            // seen. The count includes rows whose delete later fails.
            Messages().information(shownText(message.FromFIO.toString(), message.Message.toString()),
                                   receivedCaption());
            ++shown;
            try {
                runSend(deleteStatement(userName, message, ServerRules::messages(m_connection)));
            } catch (const std::exception &) {
                // Shown again at the next check.
            }
        }
    } catch (const std::exception &) {
        // A failed check ends quietly; the next tick tries again.
    }
    return shown;
}
