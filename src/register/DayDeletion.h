#pragma once

#include <QDate>
#include <QString>
#include <functional>

class Connection;
class WorkLog;
struct Session;

// ActionDeleteDay: removes one branch's payments, start balances and check records of one day,
// so that the branch can send the day again.
class DayDeletion
{
public:
    // Reloads CurrentDay for CurrentPlantPrefix (LoadDay).
    using Reload = std::function<void()>;

    enum class Result { NotAllowed, NoBranch, NoDay, Declined, Failed, Deleted };

    DayDeletion(Connection &connection, const Session &session, WorkLog &log, Reload reload);

    // ActionDeleteDayExecute for the selected branch (code from PlantPrefixList at the combo's index,
    // name = the combo's text) and the session's CurrentDay. The log record and the three deletions
    // commit together; on failure nothing is deleted or logged and
    // "Не удалось удалить выбранные данные." is shown. Once confirmed, the day is reloaded in any case.
    Result ActionDeleteDayExecute(const QString &plantPrefix, const QString &plantName);

    static QString confirmationText(const QString &plantName, const QDate &day);
    static QString confirmationCaption() { return QStringLiteral("УДАЛИТЬ ДАННЫЕ"); }
    static QString failedMessage() { return QStringLiteral("Не удалось удалить выбранные данные."); }
    static QString noBranchMessage() { return QStringLiteral("Не выбран филиал."); }
    static QString noDayMessage() { return QStringLiteral("Не выбрана дата."); }

    // The three DELETE statements in the order they run.
    static QStringList deleteStatements(const QString &plantPrefix, const QDate &day);

private:
    Connection &m_connection;
    const Session &m_session;
    WorkLog &m_log;
    Reload m_reload;
};
