#pragma once

#include "shell/Session.h"

#include <QString>
#include <memory>

class BatchMessages;
class Connection;
class TDataModuleMySQL;
class WorkLog;

// The tool's session: the local configuration of the working directory, the connection and the
// login with the user's rights and branch lists, as the program's login makes them.
class BatchSession
{
public:
    // Reads section "main" of the configuration: `config` is the folder of its Quillary.INI or the
    // file itself. Throws BatchError (Login) when the file is missing or cannot be read.
    explicit BatchSession(const QString &config);
    ~BatchSession();

    // The configuration's folder.
    QString workingDirectory() const { return m_workDir; }
    QString localIniPath() const;
    // DefaultUserName of the local configuration.
    QString defaultUserName() const;

    // The program's login. Throws BatchError (Login) when the connection fails, with the
    // program's text.
    void login(const QString &userName, const QString &password);

    Session &session() { return m_session; }
    const Session &session() const { return m_session; }
    TDataModuleMySQL &dataModule() { return *m_dataModule; }
    Connection &connection();

    // Index of branch `code` in PlantPrefixList (without regard to case); 0 for an empty code,
    // -1 when there is no such branch.
    int branchIndex(const QString &code) const;

    void writeLog(const QString &message, const QString &kind, const QDate &dataDate, int redLine,
                  const QString &plantPrefix);

private:
    QString m_workDir;
    QString m_iniPath;
    Session m_session;
    std::unique_ptr<TDataModuleMySQL> m_dataModule;
};
