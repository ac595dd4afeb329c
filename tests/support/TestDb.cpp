/*
 * Connects tests to the server named by environment variables and builds fixture databases: empty
 * ones from the schema file, clones of the demo database, upgrades, accounts and grants. Every
 * helper opens its own connection through openAdmin, which reads host, port, user and password
 * again on each call. Any connection or SQL error ends the whole process instead of failing one
 * test, so no test ever runs on a half-built fixture. SQL files are turned into statements by
 * stripping -- comments and cutting at each semicolon.
 */
#include "TestDb.h"

#include "data/Connection.h"
#include "data/SqlError.h"
#include "data/SqlText.h"
#include "grants/GrantSync.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fatal(const QString &message)
{
    // Prints to stderr and exits with status 2 at once; no stack unwinding happens, so the caller
    // never gets control back after a failure.
    std::fprintf(stderr, "TestDb: %s\n", qPrintable(message));
    std::exit(2);
}

QString env(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    // Only the password may be empty (an account without one); every other variable must be set.
    if (value.isEmpty() && qstrcmp(name, "QUILLARY_TEST_PASSWORD") != 0)
        fatal(QStringLiteral("%1 is not set: run the tests through ./test.sh").arg(QLatin1String(name)));
    return value;
}

void openAdmin(Connection &c, const QString &database)
{
    c.SetConnectionParam(QStringLiteral("HostName"), TestDb::host());
    c.SetConnectionParam(QStringLiteral("Port"), QString::number(TestDb::port()));
    c.SetConnectionParam(QStringLiteral("Database"), database);
    c.SetConnectionParam(QStringLiteral("User_Name"), TestDb::user());
    c.SetConnectionParam(QStringLiteral("Password"), TestDb::password());
    try {
        c.open();
    } catch (const SqlError &e) {
        fatal(QStringLiteral("cannot connect to the test server: ") + e.message());
    }
}

QStringList sqlStatements(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fatal(QStringLiteral("SQL file missing: ") + path);
    QString text = QString::fromUtf8(file.readAll());
    // The removal and the split below know no quoting: a -- or ; inside a string literal would cut
    // it, so schema and upgrade files must keep them out of texts.
    text.remove(QRegularExpression(QStringLiteral("--[^\\n]*")));
    QStringList out;
    // Pieces that are empty after trimming, such as the tail after the last ';', are dropped; e.g.
    // "A; ;B;" gives the two statements A and B.
    for (const QString &part : text.split(QLatin1Char(';'))) {
        if (!part.trimmed().isEmpty())
            out.append(part.trimmed());
    }
    return out;
}

QStringList schemaStatements()
{
    return sqlStatements(QStringLiteral(QUILLARY_SCHEMA_FILE));
}

} // namespace

namespace TestDb {

QString host() { return env("QUILLARY_TEST_HOST"); }
// toInt gives 0 for a value that is not a number.
int port() { return env("QUILLARY_TEST_PORT").toInt(); }
QString user() { return env("QUILLARY_TEST_USER"); }
QString password() { return env("QUILLARY_TEST_PASSWORD"); }

void connect(Connection &connection, const QString &database)
{
    openAdmin(connection, database);
}

QString demoDatabase()
{
    return QStringLiteral("payreg");
}

static void recreate(Connection &admin, const QString &name)
{
    // The name is quoted as an identifier; USE switches the admin connection so the unqualified
    // schema statements land in the new database.
    admin.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + SqlIdent(name));
    admin.execute(QStringLiteral("CREATE DATABASE ") + SqlIdent(name)
                  + QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"));
    admin.execute(QStringLiteral("USE ") + SqlIdent(name));
    for (const QString &statement : schemaStatements())
        admin.execute(statement);
}

QString createFresh(const QString &name)
{
    Connection admin;
    // An empty database name connects without choosing one, since the target is about to be
    // dropped.
    openAdmin(admin, QString());
    try {
        recreate(admin, name);
    } catch (const SqlError &e) {
        fatal(QStringLiteral("cannot create %1: %2").arg(name, e.message()));
    }
    return name;
}

void applyUpgrade(const QString &database, const QString &fileName)
{
    // Upgrade files sit in an upgrade folder beside the schema file; e.g. a schema at
    // /x/data/schema.sql and fileName v2.sql give /x/data/upgrade/v2.sql.
    const QString path = QFileInfo(QStringLiteral(QUILLARY_SCHEMA_FILE)).absolutePath() + QStringLiteral("/upgrade/")
                         + fileName;
    exec(database, sqlStatements(path));
}

QString cloneDemo(const QString &name)
{
    Connection admin;
    openAdmin(admin, QString());
    try {
        recreate(admin, name);
        // The rows of the tables; views of the row rules are made by the grants, not copied.
        const auto tables = admin.fetch(QStringLiteral("SHOW FULL TABLES FROM ") + SqlIdent(demoDatabase())
                                        + QStringLiteral(" WHERE Table_type = 'BASE TABLE'"));
        // Column 0 of SHOW FULL TABLES is the table name; INSERT ... SELECT * needs the columns of
        // both databases in the same order.
        for (const auto &row : tables.rows) {
            const QString table = row.value(0).toString();
            admin.execute(QStringLiteral("INSERT INTO %1.%2 SELECT * FROM %3.%2")
                              .arg(SqlIdent(name), SqlIdent(table), SqlIdent(demoDatabase())));
        }
    } catch (const SqlError &e) {
        fatal(QStringLiteral("cannot clone the demo database into %1: %2").arg(name, e.message()));
    }
    return name;
}

void exec(const QString &database, const QStringList &statements)
{
    Connection c;
    openAdmin(c, database);
    for (const QString &sql : statements) {
        try {
            c.execute(sql);
        } catch (const SqlError &e) {
            fatal(QStringLiteral("fixture statement failed: %1\n%2").arg(e.message(), sql));
        }
    }
}

void createAccounts(const QStringList &users, const QString &password)
{
    QStringList statements;
    for (const QString &user : users) {
        for (const char *host : {"127.0.0.1", "localhost"}) {
            const QString account = SqlQuote(user) + QLatin1Char('@') + SqlQuote(QString::fromLatin1(host));
            statements << QStringLiteral("DROP USER IF EXISTS ") + account
                       << QStringLiteral("CREATE USER ") + account + QStringLiteral(" IDENTIFIED BY ") + SqlQuote(password);
        }
    }
    // Account statements need no database, so exec connects with none.
    exec(QString(), statements);
}

void applyGrants(const QString &database)
{
    Connection c;
    openAdmin(c, database);
    try {
        GrantSync(c, database).apply();
    } catch (const SqlError &e) {
        // Ends the run through qFatal rather than the exit status used by the other helpers.
        qFatal("applying the grants on %s failed: %s", qPrintable(database), qPrintable(e.message()));
    }
}

} // namespace TestDb
