#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <set>
#include <tuple>

class Connection;

// One privilege on the register database: on the whole database (empty object), on a table or
// view, or on one column of it. Compared in lower case, as the server compares names; a statement
// names them as spelled where they were read (the server, or the map).
struct Privilege {
    QString privilege;
    QString object;
    QString column;
    QString objectSpelled;
    QString columnSpelled;

    bool operator<(const Privilege &other) const
    {
        return std::tie(object, column, privilege) < std::tie(other.object, other.column, other.privilege);
    }
    // "SELECT ON daydata", "UPDATE (flags) ON daydata", "CREATE TEMPORARY TABLES ON *"
    QString text() const;
};
using Privileges = std::set<Privilege>;

struct Account {
    QString user;
    QString host;
    bool operator<(const Account &other) const { return std::tie(user, host) < std::tie(other.user, other.host); }
    // 'user'@'host', quoted for a statement.
    QString sql() const;
    // user@host, for people.
    QString text() const;
};

// What the server grants today, read from its privilege tables (the connection is an
// administrator's).
class ServerGrants
{
public:
    ServerGrants(Connection &connection, const QString &database);

    // Every account (not roles) by name; several hosts may share a name.
    QMap<QString, QList<Account>> accountsByName();
    // Accounts holding any privilege on the database, other than on every database.
    QList<Account> accountsWithPrivileges();
    // The privileges of `account` on the database, at database, table and column level.
    Privileges privileges(const Account &account);
    // The account's privileges on every database (*.*), by name; these are not the tool's to change.
    QStringList globalPrivileges(const Account &account);
    // The account this connection acts as.
    Account currentAccount();
    // Tables and views that exist in the database (lower case).
    QStringList objects();
    // Triggers of the database (lower case).
    QStringList triggers();

    static Privilege normalized(const QString &privilege, const QString &object, const QString &column);

private:
    Connection &m_connection;
    QString m_database;
};
