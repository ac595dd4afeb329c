#pragma once

#include <QDate>
#include <QList>
#include <QString>

// How a bank's expected end balance compares with its limit, and what an approval does about it.
enum class LimitLevel { Ignore, Warn, Stop };
enum class CashStatus { Green, Amber, Red };

struct CashLimit {
    QString plantPrefix; // empty: the bank of every branch
    QString bank;
    double minBalance = 0; // may be negative: an overdraft line
    double warnMargin = 0;
    LimitLevel level = LimitLevel::Warn;
    QDate validFrom;
    bool stored = false; // false: no row, the defaults hold (0, 0, Warn)
};

namespace CashLimits {

QString levelCode(LimitLevel level);            // "Ignore", "Warn", "Stop"
LimitLevel levelFromCode(const QString &code); // anything else reads as Warn
QString statusCode(CashStatus status);          // "green", "amber", "red"

// Red: end below the minimum; amber: end below minimum + margin, or the firm end (without the
// income) below the minimum; green otherwise. Compared in whole kopecks.
CashStatus statusOf(double end, double firmEnd, const CashLimit &limit);
// Whole kopecks of a sum, as every comparison of money here uses them.
qint64 cents(double value);

// The limit of `bank` for `plantPrefix` on `day` out of `rows`: the branch's own rows first, then
// those of every branch; of the rows valid on the day (validFrom <= day) the latest.
CashLimit pick(const QList<CashLimit> &rows, const QString &plantPrefix, const QString &bank, const QDate &day);

} // namespace CashLimits
