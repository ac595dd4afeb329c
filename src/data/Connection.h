#pragma once

#include "HostList.h"

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QSqlQuery;
struct ColumnTable;

// The one database connection of the program ("SQLConnection1"). It keeps the designed parameter
// list ("Name=value" lines) and connects with the HostName, Port, Database, User_Name and Password
// lines of it. After every open the session is set up for the statements' dialect.
// HostName may list several hosts of one cluster ("h1,h2:3307,h3", see HostList): open() takes the
// first that answers; a lost connection is opened again on the next one (never inside a
// transaction: the statement that met the loss fails, the next one outside a transaction moves).
class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    // The parameter list as designed; the login replaces host, user and password.
    QStringList params() const { return m_params; }
    // Replaces the line of parameter `name` by "name=value", or appends one.
    void SetConnectionParam(const QString &name, const QString &value);
    QString param(const QString &name) const;

    // Recorded driver files (one real driver serves every server version).
    QString vendorLib;
    QString getDriverFunc;
    QString libraryName;
    QString driverName = QStringLiteral("MySQL");

    // How long one read or write on the connection may wait for the server before the statement
    // fails (taken at the next open). The longest statement of the program on the large demo
    // database (a year of bank lines) takes a few seconds.
    static constexpr int DefaultIoTimeoutSeconds = 60;
    void setIoTimeout(int seconds) { m_ioTimeoutSeconds = seconds; }

    // Throws SqlError when no server can be reached or every one refuses the login (the error of
    // the first host).
    void open();
    void close();
    bool isOpen() const;

    // Runs a statement that returns no rows; returns the number of affected rows.
    int execute(const QString &sql);

    struct Result {
        QStringList fields;
        QVector<int> types; // QMetaType ids per field
        QVector<QVector<QVariant>> rows;
    };
    // Runs a statement and fetches every row. Reads are retried once after a lost connection
    // (outside transactions).
    Result fetch(const QString &sql);
    // The same, streaming the rows straight into typed columns (what data sets hold). On failure
    // `table` is left as it was.
    void fetchInto(const QString &sql, ColumnTable &table);

    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Set at login: the database keeps row rules in views (see ServerRules).
    void setServerRules(bool on) { m_serverRules = on; }
    bool serverRules() const { return m_serverRules; }

    // The sql_mode the program's statements were written for.
    static QString sessionSqlMode();

    QSqlDatabase database() const;

    // The host the connection is on (or was on, when lost).
    HostAddress currentHost() const { return m_hosts.value(m_hostIndex); }
    // Whether the connection still lives (outside transactions and fetches), seen on its socket
    // without a round trip: a connection the server ended (or one a statement found lost) is
    // opened again on the next host. False when no host answers. A silent network is found by
    // the next statement, as before.
    bool checkAlive();
    // A statement or a check found the connection lost and no host has taken it up yet.
    bool lost() const { return m_lost; }

signals:
    void connected();
    void disconnected();
    // After a lost connection the connection was opened again on another host.
    void hostChanged(const QString &lostHost, const QString &newHost);

private:
    bool runWithRetry(const QString &sql, QSqlQuery &query, bool allowRetry);
    // One try of fetchInto: 0, or the native error code with its text in `error`.
    int streamInto(const QByteArray &sql, ColumnTable &table, QString *error);
    void checkNotStreaming(const QString &sql) const;
    void setUpSession();
    // Throws SqlError 1047 when the server is a Galera node that does not take work.
    void checkNodeReady();
    void reopen();
    // Opens the connection on m_hosts[index]; false with the error when it fails.
    bool openOn(int index, QString *errorText, int *errorCode);
    void noteLost(int nativeCode);
    // The server has ended the idle connection (data or the end of the stream waiting on it).
    bool peerClosed() const;
    void reopenIfLost();

    QStringList m_params;
    QVector<HostAddress> m_hosts;
    int m_hostIndex = 0;
    bool m_lost = false; // a statement met a lost connection: the next one outside a transaction reopens
    QString m_connectionName;
    bool m_serverRules = false;
    bool m_inTransaction = false;
    bool m_trace = false;
    int m_ioTimeoutSeconds = DefaultIoTimeoutSeconds;
    bool m_streaming = false; // rows are arriving: the handle takes no other statement
};

// Commits on commit(), rolls back when it goes out of scope uncommitted.
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    void commit();

private:
    Connection &m_connection;
    bool m_done = false;
};
