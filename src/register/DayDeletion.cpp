/*
 * Deletes one branch's rows for the session's current day from daydata, startmoney and constlog.
 * It first checks rights, branch and day, then asks the user to confirm. The log record and the
 * three deletions run in one retried transaction, and the day is reloaded afterwards whether or
 * not the transaction committed.
 */
#include "DayDeletion.h"

#include "data/Connection.h"
#include "data/RetriedTransaction.h"
#include "data/SqlError.h"
#include "data/SqlText.h"
#include "shell/MessageService.h"
#include "shell/Session.h"
#include "shell/WorkLog.h"

#include <QStringList>

namespace {
// Dates before this one count as no day chosen, the same as an invalid date.
const QDate firstDay(2000, 1, 1);
}

DayDeletion::DayDeletion(Connection &connection, const Session &session, WorkLog &log, Reload reload)
    : m_connection(connection), m_session(session), m_log(log), m_reload(std::move(reload))
{
}

QString DayDeletion::confirmationText(const QString &plantName, const QDate &day)
{
    return QStringLiteral("Вы действительно хотите удалить данные\n\rпо филиалу ") + plantName
           + QStringLiteral("\n\rза ") + ShowDate(day) + QStringLiteral(" года?");
}

QStringList DayDeletion::deleteStatements(const QString &plantPrefix, const QDate &day)
{
    QStringList out;
    for (const char *table : {"daydata", "startmoney", "constlog"})
        out.append(QStringLiteral("delete from ") + QLatin1String(table) + QStringLiteral(" where PlantPrefix=")
                   + SqlQuote(plantPrefix) + QStringLiteral(" and  PAY_DATA=") + SqlQuote(SqlDateText(day)));
    return out;
}

DayDeletion::Result DayDeletion::ActionDeleteDayExecute(const QString &plantPrefix, const QString &plantName)
{
    // Without the right nothing is shown; the caller only gets NotAllowed.
    if (!m_session.rights.EditPayData)
        return Result::NotAllowed;
    if (plantPrefix.isEmpty()) {
        Messages().error(noBranchMessage());
        return Result::NoBranch;
    }
    const QDate day = m_session.CurrentDay;
    if (!day.isValid() || day < firstDay) {
        Messages().error(noDayMessage());
        return Result::NoDay;
    }
    if (!Messages().question(confirmationText(plantName, day), confirmationCaption(), MessageService::Button::No))
        return Result::Declined;

    Result result = Result::Deleted;
    try {
        // One transaction: a failing statement leaves all three tables and the log as they were.
        RetriedTransaction::run(m_connection, [&] {
            // The record is written first inside the transaction. If any delete then fails, the
            // record rolls back with the deletes.
            m_log.WriteWorkLog(QStringLiteral("Удалены данные по филиалу ") + plantName + QStringLiteral(" за ")
                                   + ShowDate(day),
                               WorkLog::kindEdit(), QDate::currentDate(), 1, plantPrefix);
            for (const QString &statement : deleteStatements(plantPrefix, day))
                m_connection.execute(statement);
        });
    } catch (const SqlError &) {
        // Only the fixed message is shown, not the server's text.
        Messages().error(failedMessage());
        result = Result::Failed;
    }
    // This runs after success and failure alike, so the screen shows what the server now holds.
    if (m_reload)
        m_reload();
    return result;
}
