/*
 * Converts limit levels and statuses to and from their stored codes, rates a bank's end balance
 * against a limit in whole cents, and picks the limit row that applies to a branch, bank and day.
 */
#include "CashLimit.h"

#include <cmath>

QString CashLimits::levelCode(LimitLevel level)
{
    switch (level) {
    case LimitLevel::Ignore:
        return QStringLiteral("Ignore");
    case LimitLevel::Stop:
        return QStringLiteral("Stop");
    case LimitLevel::Warn:
        break;
    }
    // Warn is also the result for any value outside the switch, matching levelFromCode's fallback
    // for unknown text.
    return QStringLiteral("Warn");
}

LimitLevel CashLimits::levelFromCode(const QString &code)
{
    const QString c = code.trimmed();
    if (c.compare(QLatin1String("Ignore"), Qt::CaseInsensitive) == 0)
        return LimitLevel::Ignore;
    if (c.compare(QLatin1String("Stop"), Qt::CaseInsensitive) == 0)
        return LimitLevel::Stop;
    return LimitLevel::Warn;
}

QString CashLimits::statusCode(CashStatus status)
{
    switch (status) {
    case CashStatus::Green:
        return QStringLiteral("green");
    case CashStatus::Amber:
        return QStringLiteral("amber");
    case CashStatus::Red:
        break;
    }
    return QStringLiteral("red");
}

qint64 CashLimits::cents(double value)
{
    // llround rounds halves away from zero, and 0.126 becomes 13 cents; comparing in cents keeps
    // float noise out of the limits.
    return std::llround(value * 100.0);
}

CashStatus CashLimits::statusOf(double end, double firmEnd, const CashLimit &limit)
{
    const qint64 e = cents(end);
    const qint64 minimum = cents(limit.minBalance);
    if (e < minimum)
        return CashStatus::Red;
    // With minimum 1000 and margin 200, end 999.99 is Red, end 1100 is Amber, and end 1200 is
    // Green unless firmEnd is below 1000.
    if (e < minimum + cents(limit.warnMargin) || cents(firmEnd) < minimum)
        return CashStatus::Amber;
    return CashStatus::Green;
}

CashLimit CashLimits::pick(const QList<CashLimit> &rows, const QString &plantPrefix, const QString &bank,
                           const QDate &day)
{
    const CashLimit *own = nullptr;
    const CashLimit *common = nullptr;
    for (const CashLimit &row : rows) {
        if (row.bank != bank || !row.validFrom.isValid() || row.validFrom > day)
            continue;
        // A branch's own row beats a common row with an empty prefix, whatever their dates; within
        // each, the latest ValidFrom wins and a tie keeps the first row seen.
        if (row.plantPrefix == plantPrefix && !plantPrefix.isEmpty()) {
            if (!own || row.validFrom > own->validFrom)
                own = &row;
        } else if (row.plantPrefix.isEmpty()) {
            if (!common || row.validFrom > common->validFrom)
                common = &row;
        }
    }
    if (own)
        return *own;
    if (common)
        return *common;
    // With no matching row, a default limit comes back carrying the branch and bank.
    CashLimit none;
    none.plantPrefix = plantPrefix;
    none.bank = bank;
    return none;
}
