/*
 * Builds the tool's session from a local configuration and performs the program's login. The
 * constructor resolves the INI path and working folder, refuses a missing or unreadable file,
 * reads section "main" into the session settings and may replace the database name. login then
 * connects through LoginService, builds the branch prefix and OKPO lists, reads account holders
 * and the access record, and logs the login. branchIndex and writeLog depend on the lists and
 * connection that login fills.
 */
#include "BatchSession.h"

#include "BatchConnectText.h"
#include "BatchError.h"
#include "data/Connection.h"
#include "data/IniFile.h"
#include "shell/BranchLists.h"
#include "shell/LocalConfig.h"
#include "shell/LoginService.h"
#include "shell/MessageService.h"
#include "shell/TDataModuleMySQL.h"
#include "shell/WorkLog.h"
#include "shell/WorkstationClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

BatchSession::BatchSession(const QString &config) : m_dataModule(std::make_unique<TDataModuleMySQL>())
{
    const QFileInfo given(config);
    // For a folder, the INI inside it comes from LocalConfig::pathIn and the folder itself is the
    // working directory; for a file, its absolute path and its folder are used.
    m_iniPath = given.isDir() ? LocalConfig::pathIn(config) : given.absoluteFilePath();
    m_workDir = given.isDir() ? config : given.absolutePath();
    // Without its configuration the tool would try the default server and hide why it failed.
    QFile ini(localIniPath());
    if (!ini.exists())
        throw BatchError(BatchError::Login, QStringLiteral("Нет файла настроек %1.").arg(QDir::toNativeSeparators(ini.fileName())));
    // Opened only to test that it can be read; the file closes when ini leaves scope.
    if (QFileInfo(ini).isDir() || !ini.open(QIODevice::ReadOnly))
        throw BatchError(BatchError::Login, QStringLiteral("Не могу прочитать файл настроек %1: %2.")
                                                .arg(QDir::toNativeSeparators(ini.fileName()),
                                                     QFileInfo(ini).isDir() ? QStringLiteral("это каталог")
                                                                            : QStringLiteral("нет прав на чтение")));
    LocalConfig(localIniPath()).readMain(m_session.settings);
    m_session.AllUnitsCaption = QStringLiteral("Все подразделения ") + m_session.settings.CorpName;
    // The register database; a second one (a test copy) can be named in section "MySQL".
    const QString database = IniFile(localIniPath()).readString(QStringLiteral("MySQL"), QStringLiteral("Database"), QString());
    // Trimmed, and a blank value leaves the data module's own database setting.
    if (!database.trimmed().isEmpty())
        m_dataModule->SQLConnection1().SetConnectionParam(QStringLiteral("Database"), database.trimmed());
}

BatchSession::~BatchSession() = default;

QString BatchSession::localIniPath() const
{
    return m_iniPath;
}

QString BatchSession::defaultUserName() const
{
    return LocalConfig(localIniPath()).defaultUserName();
}

Connection &BatchSession::connection()
{
    return m_dataModule->SQLConnection1();
}

void BatchSession::login(const QString &userName, const QString &password)
{
    // The program's login step by step, all but the clock: a job on a server must not set the
    // machine's clock, so its records are stamped with the server's time, as after a refused sync.
    LoginService login(*m_dataModule, m_session, localIniPath(), WorkstationClock::system());
    login.setRemembersUserName(false);
    LoginService::clearAccess(m_session);
    if (!login.connect(userName, password))
        throw BatchError(BatchError::Login, BatchConnectText::failed(m_session.HostName, m_session.Port,
                                                                     login.connectErrorCode(), login.connectErrorText()));
    login.openPlantList();
    const BranchLists lists = BranchLists::build(m_dataModule->SQLClientDataSetPlantList(), m_session.AllUnitsCaption,
                                                 m_session.settings.MainOKPO);
    m_session.PlantPrefixList = lists.prefixes;
    m_session.PlantOkpoList = lists.okpos;
    login.readAccountHolders();
    // Set before the access record is read and the login is logged, so those steps take the
    // refused-sync path.
    m_session.TimeSyncFailed = true;
    login.readAccessRecord();
    login.logLogin();
}

int BatchSession::branchIndex(const QString &code) const
{
    if (code.isEmpty())
        return 0;
    // The search starts at 1, so no code matches entry 0 and only an empty code reaches it: with
    // prefixes [x, "AB", "CD"], "cd" gives 2 and "EF" gives -1.
    for (int i = 1; i < m_session.PlantPrefixList.size(); ++i)
        if (m_session.PlantPrefixList.at(i).compare(code, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void BatchSession::writeLog(const QString &message, const QString &kind, const QDate &dataDate, int redLine,
                            const QString &plantPrefix)
{
    // A new WorkLog over the current connection each time, so it needs a completed login.
    WorkLog(connection(), m_session).WriteWorkLog(message, kind, dataDate, redLine, plantPrefix);
}
