#pragma once

#include "CashProjection.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Connection;

// What an approval approved, kept as text: one line per row of the day (key, amount, status,
// cost item, bank) and one per start money row. Compared with the day as it is now, it tells
// whether the day changed after the approval and how.
namespace ApprovalPrint {

QString of(const CashProjection &projection);

// The changes from `approved` to `now`, one readable line each (added, removed, changed amount,
// status, cost item or bank of a row; changed start money). Empty when nothing changed.
QStringList differences(const QString &approved, const QString &now);

void store(Connection &connection, const CashProjection &projection, const QString &userName, const QDateTime &when);
// The latest print of a branch's day, if it was approved with the prints kept.
std::optional<QString> latest(Connection &connection, const QString &plantPrefix, const QDate &day);
// The latest print of every branch approved on `day`.
QHash<QString, QString> latestOfDay(Connection &connection, const QDate &day);

// Branches whose day changed after its latest approval (empty without cash checks).
QSet<QString> changedBranches(Connection &connection, const QDate &day);

inline QString changedCaption() { return QStringLiteral("Изменено после утверждения"); }

} // namespace ApprovalPrint
