#pragma once

#include "ServerGrants.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QVariant>

class Connection;

// Compares the server's privileges on the register database with what the rights of each
// LevelList row need (GrantMap) and brings the server to it. Accounts are matched to LevelList
// rows by exact name; an account without a row gets nothing on the database.
class GrantSync
{
public:
    struct Difference {
        Account account;
        Privileges missing;
        Privileges excess;
        QStringList global; // privileges on every database: reported, never changed here
    };
    struct Report {
        QStringList missingViews;
        QStringList missingTriggers;
        // Anonymous accounts let a client give any name, which the row rules take for the login's.
        QStringList anonymous;
        QList<Difference> logins;
        bool differs() const
        {
            return !missingViews.isEmpty() || !missingTriggers.isEmpty() || !anonymous.isEmpty() || !logins.isEmpty();
        }
        // One line per view and per privilege, for people.
        QStringList lines() const;
    };

    GrantSync(Connection &admin, const QString &database);

    // The privileges a LevelList row's rights need (column name -> value), on the tables of
    // `objects` (lower case) and the map's views: a table the database lacks (one an upgrade adds)
    // is granted nothing.
    static Privileges wanted(const QMap<QString, QVariant> &row, const QStringList &objects);

    Report check();
    // Creates the missing views, revokes the excess and grants what is missing; returns the
    // statements it ran (none when the server already matched).
    QStringList apply();

private:
    QString target(const Privilege &privilege) const;
    QString grantText(const Privilege &privilege, const Account &account) const;
    QString revokeText(const Privilege &privilege, const Account &account) const;

    Connection &m_connection;
    QString m_database;
};
