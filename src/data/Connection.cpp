#include "Connection.h"

#include "Column.h"
#include "FetchProgress.h"
#include "ServerField.h"
#include "SqlError.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlDriver>
#include <QSqlField>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <mysql.h>
#include <poll.h>
#include <sys/socket.h>

namespace {
// Native errors after which the connection is of no use: server has gone away, lost connection
// during query, and a cluster node cut off from the others' majority (Galera answers every
// statement with 1047 "WSREP has not yet prepared node for application use").
bool isConnectionLost(int code)
{
    return code == 2006 || code == 2013 || code == 1047;
}

bool isConnectionLost(const QSqlError &error)
{
    return isConnectionLost(error.nativeErrorCode().toInt());
}

SqlError toSqlError(const QSqlError &error, const QString &sql)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    return SqlError(text, error.nativeErrorCode().toInt(), sql);
}

// The connection of Qt's driver: connecting, the options and the session stay with the driver.
MYSQL *nativeHandle(const QSqlDatabase &db)
{
    if (!db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Registered as MYSQL*, which Qt names by the struct behind the typedef.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL *const *>(handle.constData());
}

// Further results of a multi-statement text are read and dropped, or the handle stays busy.
void dropFurtherResults(MYSQL *mysql)
{
    while (mysql_more_results(mysql) && mysql_next_result(mysql) == 0)
        if (MYSQL_RES *res = mysql_store_result(mysql))
            mysql_free_result(res);
}
} // namespace

Connection::Connection(QObject *parent)
    : QObject(parent),
      m_params({QStringLiteral("DriverName=MySQL"), QStringLiteral("HostName=127.0.0.1"),
                QStringLiteral("Database=payreg"), QStringLiteral("User_Name="),
                QStringLiteral("Password="), QStringLiteral("BlobSize=-1"),
                QStringLiteral("ErrorResourceFile="), QStringLiteral("LocaleCode=1251")}),
      m_connectionName(QStringLiteral("SQLConnection1-") + QUuid::createUuid().toString(QUuid::Id128)),
      m_trace(qEnvironmentVariableIsSet("QUILLARY_SQL_TRACE"))
{
    setObjectName(QStringLiteral("SQLConnection1"));
}

Connection::~Connection()
{
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void Connection::SetConnectionParam(const QString &name, const QString &value)
{
    const QString line = name + QLatin1Char('=') + value;
    // The line of that parameter: a value that merely contains the name (a login "Portnov",
    // a password "Password1") must not be overwritten.
    for (QString &existing : m_params) {
        if (existing.section(QLatin1Char('='), 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            existing = line;
            return;
        }
    }
    m_params.append(line);
}

QString Connection::param(const QString &name) const
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString &line : m_params)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return QString();
}

QString Connection::sessionSqlMode()
{
    // The old dialect: loose grouping and implicit conversions; backslash escapes stay on
    // because the quoting helper relies on them.
    return QStringLiteral("NO_ENGINE_SUBSTITUTION");
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void Connection::open()
{
    close();
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_connectionName);
    if (!db.isValid())
        throw SqlError(QStringLiteral("Драйвер MySQL для Qt не установлен."));
    const QString port = param(QStringLiteral("Port"));
    m_hosts = HostList::parse(param(QStringLiteral("HostName")), port.isEmpty() ? 3306 : port.toInt());
    m_lost = false;
    QString firstText;
    int firstCode = 0;
    for (int i = 0; i < m_hosts.size(); ++i) {
        QString text;
        int code = 0;
        if (openOn(i, &text, &code)) {
            emit connected();
            return;
        }
        if (i == 0) {
            firstText = text;
            firstCode = code;
        }
    }
    m_hostIndex = 0;
    throw SqlError(firstText, firstCode);
}

bool Connection::openOn(int index, QString *errorText, int *errorCode)
{
    QSqlDatabase db = database();
    db.close();
    m_hostIndex = index;
    db.setHostName(m_hosts.at(index).host);
    db.setPort(m_hosts.at(index).port);
    db.setDatabaseName(param(QStringLiteral("Database")));
    db.setUserName(param(QStringLiteral("User_Name")));
    db.setPassword(param(QStringLiteral("Password")));
    // A server that stops answering ends a statement with an error instead of freezing the window.
    QString options = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10;MYSQL_OPT_READ_TIMEOUT=%1;"
                                     "MYSQL_OPT_WRITE_TIMEOUT=%1;CLIENT_FOUND_ROWS=1")
                          .arg(m_ioTimeoutSeconds);
    // An administrator's tool may reach a local server through its socket.
    const QString socket = param(QStringLiteral("Socket"));
    if (!socket.isEmpty() && !socket.contains(QLatin1Char(';')))
        options += QStringLiteral(";UNIX_SOCKET=") + socket;
    db.setConnectOptions(options);
    // DECIMAL(20,0) codes and account numbers must not pass through double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        const SqlError error = toSqlError(db.lastError(), QString());
        *errorText = error.message();
        *errorCode = error.nativeCode();
        return false;
    }
    try {
        setUpSession();
        checkNodeReady();
    } catch (const SqlError &e) {
        db.close();
        *errorText = e.message();
        *errorCode = e.nativeCode();
        return false;
    }
    return true;
}

void Connection::setUpSession()
{
    QSqlQuery query(database());
    const QString sql = QStringLiteral("SET SESSION sql_mode='") + sessionSqlMode() + QLatin1Char('\'');
    if (!query.exec(sql))
        throw toSqlError(query.lastError(), sql);
    if (!query.exec(QStringLiteral("SET NAMES utf8mb4")))
        throw toSqlError(query.lastError(), QStringLiteral("SET NAMES utf8mb4"));
    if (!query.exec(QStringLiteral("SELECT @@SESSION.sql_mode")) || !query.next())
        throw toSqlError(query.lastError(), QStringLiteral("SELECT @@SESSION.sql_mode"));
    if (query.value(0).toString().contains(QLatin1String("NO_BACKSLASH_ESCAPES")))
        throw SqlError(QStringLiteral("Сервер требует режим NO_BACKSLASH_ESCAPES: запросы нельзя составить безопасно."));
}

void Connection::checkNodeReady()
{
    // A node of a Galera cluster that is not part of its majority takes connections but no work.
    // A single server (wsrep_on OFF, or no such variable) is always ready.
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("SHOW VARIABLES LIKE 'wsrep_on'")))
        throw toSqlError(query.lastError(), QStringLiteral("SHOW VARIABLES LIKE 'wsrep_on'"));
    if (!query.next() || query.value(1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0)
        return;
    if (!query.exec(QStringLiteral("SHOW STATUS LIKE 'wsrep_ready'")))
        throw toSqlError(query.lastError(), QStringLiteral("SHOW STATUS LIKE 'wsrep_ready'"));
    if (!query.next() || query.value(1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0)
        throw SqlError(QStringLiteral("Узел кластера не готов к работе (wsrep_ready = OFF)."), 1047);
}

void Connection::close()
{
    const bool wasOpen = isOpen();
    m_inTransaction = false;
    m_lost = false;
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    if (wasOpen)
        emit disconnected();
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && database().isOpen();
}

void Connection::reopen()
{
    // The lost host comes last: the others of the cluster are tried first, in the listed order.
    const int lost = m_hostIndex;
    const int count = int(m_hosts.size());
    QString firstText;
    int firstCode = 0;
    for (int step = 1; step <= count; ++step) {
        const int index = (lost + step) % count;
        QString text;
        int code = 0;
        if (openOn(index, &text, &code)) {
            m_lost = false;
            if (index != lost)
                emit hostChanged(m_hosts.at(lost).text(), m_hosts.at(index).text());
            return;
        }
        if (firstText.isEmpty()) {
            firstText = text;
            firstCode = code;
        }
    }
    m_hostIndex = lost;
    m_lost = true;
    throw SqlError(firstText, firstCode);
}

bool Connection::peerClosed() const
{
    // Looked at without a word to the server, so that a silent network cannot hold the window for
    // the read timeout: an idle connection has nothing to read unless the server has ended it
    // (a shutdown, a kill: an error packet and the end of the stream).
    MYSQL *mysql = nativeHandle(database());
    if (!mysql)
        return false;
    const int fd = int(mysql_get_socket(mysql));
    if (fd < 0)
        return true;
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, 0) <= 0)
        return false;
    if (waiting.revents & (POLLHUP | POLLERR | POLLNVAL))
        return true;
    char byte;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void Connection::noteLost(int nativeCode)
{
    if (isConnectionLost(nativeCode))
        m_lost = true;
}

void Connection::reopenIfLost()
{
    if (m_lost && !m_inTransaction)
        reopen();
}

bool Connection::checkAlive()
{
    if (m_inTransaction || m_streaming || (!isOpen() && !m_lost))
        return isOpen();
    if (!m_lost && !peerClosed())
        return true;
    m_lost = true;
    try {
        reopen();
    } catch (const SqlError &) {
        return false;
    }
    return true;
}

bool Connection::runWithRetry(const QString &sql, QSqlQuery &query, bool allowRetry)
{
    QElapsedTimer timer;
    if (m_trace)
        timer.start();
    bool ok = query.exec(sql);
    if (!ok)
        noteLost(query.lastError().nativeErrorCode().toInt());
    if (!ok && allowRetry && !m_inTransaction && isConnectionLost(query.lastError())) {
        reopen();
        query = QSqlQuery(database());
        query.setForwardOnly(true);
        ok = query.exec(sql);
    }
    if (m_trace) {
        std::fprintf(stderr, "[sql %lld ms] %s%s\n", static_cast<long long>(timer.elapsed()),
                     qPrintable(QString(sql).replace(QLatin1Char('\n'), QLatin1Char(' '))),
                     ok ? "" : "  -- FAILED");
    }
    return ok;
}

int Connection::execute(const QString &sql)
{
    // A lost connection that no host took up yet is tried again here.
    if (!isOpen() && !m_lost)
        throw SqlError(QStringLiteral("Нет соединения с базой данных."), 0, sql);
    checkNotStreaming(sql);
    reopenIfLost();
    QSqlQuery query(database());
    // A write is never repeated: it may have been done before the connection dropped.
    if (!runWithRetry(sql, query, false))
        throw toSqlError(query.lastError(), sql);
    return query.numRowsAffected();
}

Connection::Result Connection::fetch(const QString &sql)
{
    ColumnTable table;
    fetchInto(sql, table);
    Result result;
    result.fields = table.fields;
    result.types = table.types;
    result.rows.reserve(table.rows);
    const int count = int(table.columns.size());
    for (qsizetype r = 0; r < table.rows; ++r) {
        QVector<QVariant> row(count);
        for (int i = 0; i < count; ++i)
            row[i] = table.columns[size_t(i)].value(r);
        result.rows.append(std::move(row));
    }
    return result;
}

void Connection::checkNotStreaming(const QString &sql) const
{
    // A handler of the progress report (an event) must not send a statement in the middle.
    if (m_streaming)
        throw SqlError(QStringLiteral("Загрузка данных на этом соединении ещё не закончена."), 0, sql);
}

void Connection::fetchInto(const QString &sql, ColumnTable &table)
{
    // A lost connection that no host took up yet is tried again here.
    if (!isOpen() && !m_lost)
        throw SqlError(QStringLiteral("Нет соединения с базой данных."), 0, sql);
    checkNotStreaming(sql);
    reopenIfLost();
    QElapsedTimer timer;
    if (m_trace)
        timer.start();
    const QByteArray text = sql.toUtf8();
    ColumnTable fresh;
    QString error;
    int code = streamInto(text, fresh, &error);
    noteLost(code);
    if (code != 0 && !m_inTransaction && isConnectionLost(code)) {
        fresh = ColumnTable();
        reopen();
        code = streamInto(text, fresh, &error);
        noteLost(code);
    }
    if (m_trace) {
        std::fprintf(stderr, "[sql %lld ms] %s%s\n", static_cast<long long>(timer.elapsed()),
                     qPrintable(QString(sql).replace(QLatin1Char('\n'), QLatin1Char(' '))),
                     code == 0 ? "" : "  -- FAILED");
    }
    if (code != 0)
        throw SqlError(error, code, sql);
    table = std::move(fresh);
}

int Connection::streamInto(const QByteArray &sql, ColumnTable &table, QString *error)
{
    MYSQL *mysql = nativeHandle(database());
    if (!mysql) {
        *error = QStringLiteral("The MySQL driver of Qt gives no connection handle.");
        return -1;
    }
    const auto failed = [&] {
        *error = QString::fromUtf8(mysql_error(mysql));
        const int code = int(mysql_errno(mysql));
        return code ? code : -1;
    };
    if (mysql_real_query(mysql, sql.constData(), sql.size()))
        return failed();
    // Rows are read as they arrive (no copy of the whole result in the library).
    MYSQL_RES *res = mysql_use_result(mysql);
    if (!res) {
        if (mysql_field_count(mysql) != 0)
            return failed();
        dropFurtherResults(mysql);
        return 0;
    }
    struct Release
    {
        MYSQL *mysql;
        MYSQL_RES *res;
        bool &streaming;
        ~Release()
        {
            mysql_free_result(res);
            dropFurtherResults(mysql);
            streaming = false;
        }
    } release{mysql, res, m_streaming};
    m_streaming = true;

    const unsigned count = mysql_num_fields(res);
    const MYSQL_FIELD *fields = mysql_fetch_fields(res);
    table.columns.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        table.fields.append(QString::fromUtf8(fields[i].name));
        table.types.append(fieldMetaType(fields[i]));
        table.columns.push_back(columnFor(fields[i]));
    }
    Column *columns = table.columns.data();
    FetchProgress::Ticker ticker;
    qint64 rows = 0;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long *lengths = mysql_fetch_lengths(res);
        for (unsigned i = 0; i < count; ++i) {
            if (row[i])
                columns[i].appendText(row[i], lengths[i]);
            else
                columns[i].appendNull();
        }
        ticker.rowArrived(++rows);
    }
    if (mysql_errno(mysql))
        return failed();
    table.rows = rows;
    return 0;
}

void Connection::beginTransaction()
{
    // Nothing is lost by starting again on another host: a connection found dead here moves first.
    try {
        execute(QStringLiteral("START TRANSACTION"));
    } catch (const SqlError &e) {
        if (!isConnectionLost(e.nativeCode()))
            throw;
        reopen();
        execute(QStringLiteral("START TRANSACTION"));
    }
    m_inTransaction = true;
}

void Connection::commit()
{
    m_inTransaction = false;
    execute(QStringLiteral("COMMIT"));
}

void Connection::rollback()
{
    m_inTransaction = false;
    if (isOpen()) {
        QSqlQuery query(database());
        query.exec(QStringLiteral("ROLLBACK"));
    }
}

Transaction::Transaction(Connection &connection) : m_connection(connection)
{
    m_connection.beginTransaction();
}

Transaction::~Transaction()
{
    if (!m_done)
        m_connection.rollback();
}

void Transaction::commit()
{
    m_connection.commit();
    m_done = true;
}
