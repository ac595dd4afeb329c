/*
 * Runs the login against the data module's connection and data sets and writes the results into
 * the shared Session. run clears access and connects with the name, the password and the local ini
 * settings. It then opens the branch list, reads the account holders, sets the clock from the
 * server's NOW(), reads the access record and writes a security log record. The window's optional
 * step callbacks run between these steps. The level list data set is reused in turn by the holder,
 * clock and access queries, so each of them reopens it.
 */
#include "LoginService.h"

#include "AccessRecord.h"
#include "BranchLists.h"
#include "DriverFiles.h"
#include "LocalConfig.h"
#include "MessageService.h"
#include "Session.h"
#include "TDataModuleMySQL.h"
#include "WorkLog.h"
#include "WorkstationClock.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/MatchTables.h"
#include "data/ServerRules.h"
#include "data/SqlError.h"
#include "data/SqlText.h"

#include <QScopeGuard>

LoginService::LoginService(TDataModuleMySQL &dataModule, Session &session, const QString &localIniPath,
                           WorkstationClock &clock)
    : m_dataModule(dataModule), m_session(session), m_localIniPath(localIniPath), m_clock(clock)
{
}

QString LoginService::proposedUserName() const
{
    return LocalConfig(m_localIniPath).defaultUserName();
}

void LoginService::clearAccess(Session &session)
{
    session.AccessLevel = 0;
    session.rights = Rights();
    session.UserFIO.clear();
}

LoginService::Outcome LoginService::run(const QString &userName, const QString &password, const Steps &steps)
{
    const auto notify = [](const std::function<void()> &step) {
        if (step)
            step();
    };
    // Access is cleared before connect, so even a failed connection leaves level 0 and no rights.
    clearAccess(m_session);
    notify(steps.accessCleared);
    if (!connect(userName, password))
        return Outcome::ConnectFailed;
    openPlantList();
    notify(steps.branchListsOpened);
    {
        // The holder combo starts again from the all-units item even when the holder query fails.
        const auto holdersShown = qScopeGuard([&] { notify(steps.accountHoldersRead); });
        readAccountHolders();
    }
    notify(steps.bankTabHidden);
    synchronizeClock();
    readAccessRecord();
    logLogin();
    return Outcome::LoggedIn;
}

bool LoginService::connect(const QString &userName, const QString &password)
{
    Connection &connection = m_dataModule.SQLConnection1();
    connection.close();
    m_dataModule.SQLClientDataSetPlantList().close();

    m_session.UserName = userName;
    m_session.Password = password;
    const LocalConfig config(m_localIniPath);
    // This runs after the name is stored and before the driver choice below, so that choice uses
    // this login's Version.
    config.readConnection(m_session);

    DriverFiles::forServerVersion(m_session.ServerVersion).applyTo(connection);
    connection.SetConnectionParam(QStringLiteral("HostName"), m_session.HostName);
    connection.SetConnectionParam(QStringLiteral("User_Name"), m_session.UserName);
    connection.SetConnectionParam(QStringLiteral("Password"), m_session.Password);
    connection.SetConnectionParam(QStringLiteral("Port"), QString::number(m_session.Port));
    try {
        connection.open();
    } catch (const SqlError &e) {
        // These back connectErrorCode and connectErrorText; a later successful connect does not
        // reset them.
        m_connectErrorCode = e.nativeCode();
        m_connectErrorText = e.message();
        Messages().show(QStringLiteral("Внимание"), connectFailedText(), MessageService::Icon::Error,
                        int(MessageService::Button::Ok), MessageService::Button::Ok);
        return false;
    }
    // The name is written only after open succeeds, so a name that failed to connect is not
    // proposed next time.
    if (m_remembersUserName)
        config.writeDefaultUserName(m_session.UserName);
    return true;
}

void LoginService::openPlantList()
{
    m_dataModule.SQLClientDataSetPlantList().reopen(TDataModuleMySQL::plantListStatement());
}

void LoginService::readAccountHolders()
{
    // Both lists are preset to the all-units item with an empty OKPO, so if the query or build
    // throws, the session still holds these one-item lists.
    m_session.AccountHolderList = QStringList{m_session.AllUnitsCaption};
    m_session.BalansHolderOkpoList = QStringList{QString()};
    DataSet &ds = m_dataModule.SQLClientDataSetLevelList();
    ds.reopen(AccountHolderLists::statement());
    const AccountHolderLists lists = AccountHolderLists::build(ds, m_session.AllUnitsCaption);
    m_session.AccountHolderList = lists.holders;
    m_session.BalansHolderOkpoList = lists.okpos;
}

void LoginService::synchronizeClock()
{
    DataSet &ds = m_dataModule.SQLClientDataSetLevelList();
    ds.reopen(QStringLiteral("SELECT NOW() srvTime"));
    const QDateTime serverTime = ds.value(0, QStringLiteral("srvTime")).toDateTime();
    ds.close();
    // The flag is reset before each attempt, so a previous login's failure does not carry over.
    m_session.TimeSyncFailed = false;
    if (!m_clock.setLocalTime(serverTime)) {
        m_session.TimeSyncFailed = true;
        WorkLog(m_dataModule.SQLConnection1(), m_session)
            .WriteWorkLog(clockFailedText(), WorkLog::kindError(), QDate(), 0, QString());
    }
}

void LoginService::readAccessRecord()
{
    clearAccess(m_session);
    DataSet &ds = m_dataModule.SQLClientDataSetLevelList();
    bool ok = false;
    try {
        ds.reopen(AccessRecord::statement(m_session.UserName));
        ok = AccessRecord::read(ds, m_session);
    } catch (const SqlError &) {
        ok = false;
    }
    ds.close();
    // Whether the server enforces the rights decides what the views read.
    m_session.ServerRules = ServerRules::detect(m_dataModule.SQLConnection1());
    m_session.MatchTables = MatchTables::detect(m_dataModule.SQLConnection1());
    // The message comes after detection, so both server flags are set whether or not the access
    // read succeeded.
    if (!ok)
        Messages().error(accessFailedText());
}

void LoginService::logLogin()
{
    WorkLog log(m_dataModule.SQLConnection1(), m_session);
    // With no full name, the record is dated PlatformDayOne() instead of an empty date.
    if (m_session.UserFIO.isEmpty())
        log.WriteWorkLog(unknownUserText(), WorkLog::kindSecurity(), PlatformDayOne(), 0, QString());
    else
        log.WriteWorkLog(knownUserText(m_session.UserFIO), WorkLog::kindSecurity(), QDate(), 0, QString());
}
