/*
 * Reads and writes the local ini file through IniFile. readMain fills the company settings from
 * section main, readConnection fills the session's host, server version, pad size and port from
 * section MySQL, and the default user name is read and written in that same section. Most reads
 * pass the current value as the default, so a missing key keeps it. Strings are cut to the class
 * limits.
 */
#include "LocalConfig.h"

#include "ReleaseVersion.h"
#include "Session.h"
#include "data/IniFile.h"

#include <QDir>
#include <QRegularExpression>

namespace {
const QString Main = QStringLiteral("main");
const QString MySql = QStringLiteral("MySQL");

bool isNumber(const QString &text)
{
    // The pattern is anchored and digits only: "00123" passes, while "-1", "12a" and an empty text
    // fail.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}
} // namespace

LocalConfig::LocalConfig(const QString &path) : m_path(path) {}

QString LocalConfig::pathIn(const QString &directory)
{
    return QDir(directory).filePath(QStringLiteral("Quillary.INI"));
}

void LocalConfig::readMain(CompanySettings &settings) const
{
    const IniFile ini(m_path);
    // UpdatePath defaults to empty rather than to the settings' value, so a missing key clears it.
    settings.UpdatePath = ini.readString(Main, QStringLiteral("UpdatePath"), QString()).left(UpdatePathLimit);
    settings.VersionHigh = ini.readInteger(Main, QStringLiteral("VersionHigh"), settings.VersionHigh);
    settings.VersionLo = ini.readInteger(Main, QStringLiteral("VersionLo"), settings.VersionLo);
    settings.CorpName = ini.readString(Main, QStringLiteral("CorpName"), settings.CorpName).left(TextLimit);
    settings.StdPlantName =
        ini.readString(Main, QStringLiteral("StdPlantName"), settings.StdPlantName).left(TextLimit);
    settings.AllPlantsStr =
        ini.readString(Main, QStringLiteral("AllPlantsStr"), settings.AllPlantsStr).left(TextLimit);
    // The code goes into statements unquoted: anything but digits keeps the compiled-in one.
    const QString okpo = ini.readString(Main, QStringLiteral("MainOKPO"), settings.MainOKPO).left(TextLimit).trimmed();
    if (isNumber(okpo))
        settings.MainOKPO = okpo;
    const QString helpHost = ini.readString(Main, QStringLiteral("HelpHost"), settings.HelpHost).trimmed();
    // A blank or whitespace-only HelpHost keeps the current host.
    if (!helpHost.isEmpty())
        settings.HelpHost = helpHost.left(TextLimit);
    // This is rebuilt last so that it reflects the version numbers just read, including defaults
    // that were kept.
    settings.VersionText = ReleaseVersion::versionText(settings.VersionHigh, settings.VersionLo);
}

void LocalConfig::readConnection(Session &session) const
{
    const IniFile ini(m_path);
    // An emptied CompName means an empty host, not the host of the previous login.
    session.HostName = ini.readString(MySql, QStringLiteral("CompName"), QString());
    session.ServerVersion = ini.readInteger(MySql, QStringLiteral("Version"), session.ServerVersion);
    session.RPadSize = ini.readInteger(MySql, QStringLiteral("RPadSize"), session.RPadSize);
    const int port = ini.readInteger(MySql, QStringLiteral("Port"), session.Port);
    // Only values from 1 to 65535 are taken; 0, a negative number or 70000 keeps the session's
    // port.
    if (port > 0 && port < 65536)
        session.Port = port;
}

QString LocalConfig::defaultUserName() const
{
    return IniFile(m_path).readString(MySql, QStringLiteral("DefaultUserName"), QString()).left(UserNameLimit);
}

bool LocalConfig::writeDefaultUserName(const QString &userName) const
{
    IniFile ini(m_path);
    return ini.writeString(MySql, QStringLiteral("DefaultUserName"), userName);
}
