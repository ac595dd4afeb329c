#pragma once

#include <QString>

class TDataModuleMySQL;
class WorkstationClock;
struct Session;

// The database side of the login: connecting with the typed name, the branch and account holder
// lists, the clock synchronisation, the access record and the login's log record. The main window
// runs the dialog and puts the results into its controls.
class LoginService
{
public:
    LoginService(TDataModuleMySQL &dataModule, Session &session, const QString &localIniPath,
                 WorkstationClock &clock);

    // The name to propose in the dialog: DefaultUserName of the local configuration.
    QString proposedUserName() const;

    // Closes the connection and the branch data set, takes the name and password, reads the
    // server settings, sets the driver files and parameters and connects. On failure shows
    // "Не могу подключиться к SQL-серверу." and returns false; on success stores the name as
    // DefaultUserName.
    bool connect(const QString &userName, const QString &password);

    // Opens the branch data set (FillBranchLists then walks it).
    void openPlantList();

    // Reads the account holders into AccountHolderList and BalansHolderOkpoList.
    void readAccountHolders();

    // Sets the workstation clock to the server's time; when refused, TimeSyncFailed goes on and an
    // error record is logged.
    void synchronizeClock();

    // Reads the user's access record; a failing query or column shows "Не могу определить
    // уровень доступа." and keeps what was read before.
    void readAccessRecord();

    // The log record of the login.
    void logLogin();

    // The texts of the records and messages.
    static QString connectFailedText() { return QStringLiteral("Не могу подключиться к SQL-серверу."); }
    static QString accessFailedText() { return QStringLiteral("Не могу определить уровень доступа."); }
    static QString clockFailedText() { return QStringLiteral("Не могу синхронизировать время с сервером."); }
    static QString unknownUserText() { return QStringLiteral("Зарегистрирован НЕИЗВЕСТНЫЙ пользователь."); }
    static QString knownUserText(const QString &fio) { return QStringLiteral("Зарегистрирован пользователь ") + fio; }

private:
    TDataModuleMySQL &m_dataModule;
    Session &m_session;
    QString m_localIniPath;
    WorkstationClock &m_clock;
};
