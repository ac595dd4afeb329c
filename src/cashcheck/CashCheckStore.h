#pragma once

#include "CashProjection.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

class Connection;

// The cash check's tables on the server: limits, the checks made, and what each approval
// approved. A database without them approves as it always did.
namespace CashCheckStore {

// Whether the database has the tables (looked up each time: one light query).
bool available(Connection &connection);

// Every limit row valid on `day` (ValidFrom <= day).
QList<CashLimit> limitsOn(Connection &connection, const QDate &day);

// The day's projections from the server, one per branch with rows or start money (one branch,
// or all when plantPrefix is empty). With `lock`, inside a transaction: the day's rows are read
// as they are now and held until it ends, so what is checked is what is approved.
QList<CashProjection> load(Connection &connection, const QDate &day, const QString &plantPrefix, bool lock = false);
CashProjection loadBranch(Connection &connection, const QDate &day, const QString &plantPrefix, bool lock = false);

// The decision recorded for a bank: "ok" (green), "ignored" (Ignore level), "override" (a red
// Stop approved with the right and a reason), "confirmed" (the user agreed to the rest).
QString decisionFor(const BankProjection &bank);

// One cash_checks row per bank of the projection.
void insertChecks(Connection &connection, const CashProjection &projection, const QString &userName,
                  const QDateTime &when, const QString &reason);
// A single bank's check; an empty decision is decisionFor(bank).
void insertCheck(Connection &connection, const CashProjection &projection, const BankProjection &bank,
                 const QString &userName, const QDateTime &when, const QString &reason,
                 const QString &decision = QString());

} // namespace CashCheckStore
