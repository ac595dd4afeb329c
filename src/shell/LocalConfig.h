#pragma once

#include <QString>

struct CompanySettings;
struct Session;

// The local configuration file "Quillary.INI" in the working directory: section "main" read once
// at start, section "MySQL" read by every login. Values longer than their limits are cut.
class LocalConfig
{
public:
    explicit LocalConfig(const QString &path);

    // The file in `directory` (the working directory of the program).
    static QString pathIn(const QString &directory);
    QString path() const { return m_path; }

    // Section "main": UpdatePath, VersionHigh, VersionLo, CorpName, StdPlantName, AllPlantsStr,
    // MainOKPO, HelpHost, each replacing the value in `settings` when the key is present;
    // VersionText is rebuilt from the numbers.
    void readMain(CompanySettings &settings) const;

    // Section "MySQL": HostName from CompName, ServerVersion from Version, RPadSize, Port, each
    // with the session's current value as default.
    void readConnection(Session &session) const;

    // DefaultUserName of section "MySQL" (empty when missing).
    QString defaultUserName() const;
    bool writeDefaultUserName(const QString &userName) const;

    static constexpr int UpdatePathLimit = 1019;
    static constexpr int TextLimit = 99;
    static constexpr int UserNameLimit = 509;

private:
    QString m_path;
};
