#pragma once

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

    // Throws SqlError when the server cannot be reached or refuses the login.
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

signals:
    void connected();
    void disconnected();

private:
    bool runWithRetry(const QString &sql, QSqlQuery &query, bool allowRetry);
    // One try of fetchInto: 0, or the native error code with its text in `error`.
    int streamInto(const QByteArray &sql, ColumnTable &table, QString *error);
    void checkNotStreaming(const QString &sql) const;
    void setUpSession();
    void reopen();

    QStringList m_params;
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
