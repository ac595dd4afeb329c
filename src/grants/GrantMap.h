#pragma once

#include "data/ServerRules.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What the server lets each login do, by the rights of its LevelList row. This table is the one
// place where a right becomes privileges; the administrator's command brings the server to it.
struct GrantRule {
    QString right;     // a right column of LevelList; empty: every login with an access record
    QString privilege; // SELECT, INSERT, UPDATE, DELETE or CREATE TEMPORARY TABLES
    QString object;    // a table or view; empty: the whole database
    QStringList columns; // empty: the whole table
};

namespace GrantMap {

// Definer views that keep the row rules: a login's own messages, and the bank lines of accounts
// up to its access level.
inline const char *InboxView = ServerRules::InboxView;
inline const char *BankLinesView = ServerRules::BankLinesView;

const QVector<GrantRule> &rules();

// The CREATE VIEW statement of each view above in `database` (SQL SECURITY DEFINER).
QString viewStatement(const QString &view, const QString &database);
QStringList views();

// Triggers that keep what privileges cannot: a login writes log records and messages in its own
// name only, and the approval's log record only with ApproveRight.
QStringList triggers();
QString triggerStatement(const QString &trigger, const QString &database);

} // namespace GrantMap
