#pragma once

#include <QString>
#include <functional>

class TDataModuleMySQL;
class WorkstationClock;
struct Session;

// The database side of the login: connecting with the typed name, the branch and account holder
// lists, the clock synchronisation, the access record and the login's log record. The main window
// runs the dialog and puts the results into its controls.
class LoginService
{
public:
    // What the window shows between the steps; each may be empty.
    struct Steps {
        // The access record was cleared (level 0, no right, no name): hide what it allowed.
        std::function<void()> accessCleared;
        // The branch data set is open: FillBranchLists.
        std::function<void()> branchListsOpened;
        // The account holder lists were read; runs also when reading them failed.
        std::function<void()> accountHoldersRead;
        // The bank statement tab is hidden until the rights show it again.
        std::function<void()> bankTabHidden;
    };

    enum class Outcome { ConnectFailed, LoggedIn };

    // The login after the dialog, steps in their order: connect, branch lists, account holders,
    // clock, access record, log record. The access record is cleared before the connection
    // changes, so a step that throws leaves no right of the previous user behind.
    Outcome run(const QString &userName, const QString &password, const Steps &steps);

    // Level 0, every right off, no full name.
    static void clearAccess(Session &session);

    LoginService(TDataModuleMySQL &dataModule, Session &session, const QString &localIniPath,
                 WorkstationClock &clock);

    // The name to propose in the dialog: DefaultUserName of the local configuration.
    QString proposedUserName() const;

    // Closes the connection and the branch data set, takes the name and password, reads the
    // server settings, sets the driver files and parameters and connects. On failure shows
    // "Не могу подключиться к SQL-серверу." and returns false; on success stores the name as
    // DefaultUserName, unless told not to.
    bool connect(const QString &userName, const QString &password);
    // A service login (the batch tool) leaves the local configuration as it is: its name must not
    // be proposed in people's login dialog.
    void setRemembersUserName(bool remember) { m_remembersUserName = remember; }
    // Why the last connect failed: the driver's native code (0 when none) and text.
    int connectErrorCode() const { return m_connectErrorCode; }
    QString connectErrorText() const { return m_connectErrorText; }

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

    // A typed login name the server can take (no NUL, which would cut it short), and the refusal.
    static bool acceptableUserName(const QString &name) { return !name.contains(QChar(0)); }
    static QString badUserNameText() { return QStringLiteral("Имя пользователя содержит недопустимый символ."); }

    // The texts of the records and messages.
    static QString connectFailedText() { return QStringLiteral("Не могу подключиться к SQL-серверу."); }
    static QString accessFailedText() { return QStringLiteral("Не могу определить уровень доступа."); }
    static QString clockFailedText() { return QStringLiteral("Не могу синхронизировать время с сервером."); }
    static QString unknownUserText() { return QStringLiteral("Зарегистрирован НЕИЗВЕСТНЫЙ пользователь."); }
    static QString knownUserText(const QString &fio) { return QStringLiteral("Зарегистрирован пользователь ") + fio; }
    // The record of the end of a session.
    static QString exitText(const QString &fio)
    {
        return QStringLiteral("Пользователь ") + fio + QStringLiteral(" завершил работу с программой.");
    }

private:
    TDataModuleMySQL &m_dataModule;
    Session &m_session;
    QString m_localIniPath;
    WorkstationClock &m_clock;
    bool m_remembersUserName = true;
    int m_connectErrorCode = 0;
    QString m_connectErrorText;
};
