#pragma once

#include <QString>
#include <QStringList>

class Connection;

// The test server started by test.sh (QUILLARY_TEST_HOST, _PORT, _USER, _PASSWORD).
namespace TestDb {

// Opens `connection` on the test server with `database`; fails the test run when the server is
// missing (a database test never skips).
void connect(Connection &connection, const QString &database);

// The demo database loaded by test.sh. Read it; never change it.
QString demoDatabase();

// Drops and creates `name` with the schema and no rows.
QString createFresh(const QString &name);

// Runs one of the upgrade files (data/upgrade/<fileName>) on `database`.
void applyUpgrade(const QString &database, const QString &fileName);

// Drops and creates `name` as a copy of the demo database (schema and rows).
QString cloneDemo(const QString &name);

// Runs statements, one per list item, as the test account on `database` (a fixture's set-up);
// ends the test run on error.
void exec(const QString &database, const QStringList &statements);

// Drops and creates the accounts `users` at 127.0.0.1 and localhost with `password` and no privilege.
void createAccounts(const QStringList &users, const QString &password);

// Gives every login of `database` the privileges its LevelList rights need, as the
// administrator's command does (views of the row rules included).
void applyGrants(const QString &database);

// The parameters for code that connects by itself.
QString host();
int port();
QString user();
QString password();

} // namespace TestDb
