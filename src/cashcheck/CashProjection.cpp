/*
 * Builds the cash picture of one branch's day by grouping start money and payment rows by bank
 * into BankProjection totals and giving each bank its limit. Banks are listed in the order first
 * seen: start rows, then named payment banks, then the group without a bank. worst and
 * balanceAfter derive from the built banks and rows. withFlags rebuilds the whole picture from the
 * stored rows rather than adjusting totals.
 */
#include "CashProjection.h"

#include <algorithm>

// The five levels joined by dots, e.g. {2,1,3,0,0} gives "2.1.3.0.0".
QString DayRow::levelCode() const
{
    return QStringLiteral("%1.%2.%3.%4.%5").arg(levels[0]).arg(levels[1]).arg(levels[2]).arg(levels[3]).arg(levels[4]);
}

// Worked in kopecks. For example, minimum 1000.00 and end 950.50 give 100000 − 95050 = 4950
// kopecks, so 49.50. A negative gap gives 0.
double BankProjection::shortfall() const
{
    const qint64 gap = CashLimits::cents(limit.minBalance) - CashLimits::cents(end());
    return gap > 0 ? double(gap) / 100.0 : 0.0;
}

// The bank-less case is checked first, so that group never shows the missing-start note.
QString BankProjection::note() const
{
    if (bank.isEmpty())
        return QStringLiteral("платежи без банка");
    if (!hasStart)
        return QStringLiteral("нет остатка на начало дня");
    return QString();
}

CashProjection CashProjection::build(const QString &plantPrefix, const QDate &day, const QList<DayRow> &rows,
                                     const QList<StartRow> &startRows, const QList<CashLimit> &limits)
{
    CashProjection p;
    p.plantPrefix = plantPrefix;
    p.day = day;
    p.rows = rows;
    // Stable, so rows with equal NPP keep their input order.
    std::stable_sort(p.rows.begin(), p.rows.end(), [](const DayRow &a, const DayRow &b) { return a.npp < b.npp; });
    p.startRows = startRows;

    // Maps a bank name to its position in p.banks. at appends a new BankProjection the first time
    // a name is seen. Each reference it returns is used before the next append can move the list.
    QHash<QString, int> index;
    const auto at = [&](const QString &bank) -> BankProjection & {
        auto it = index.constFind(bank);
        if (it == index.constEnd()) {
            it = index.insert(bank, p.banks.size());
            BankProjection b;
            b.bank = bank;
            p.banks.append(b);
        }
        return p.banks[*it];
    };
    // The "<Income>" row is not a bank and is skipped. Several start rows of one bank add up.
    for (const StartRow &s : startRows) {
        if (s.bank == incomeBank())
            continue;
        BankProjection &b = at(s.bank);
        b.hasStart = true;
        b.start += s.sum;
    }
    // Income counts only when allowed. Forbidden income is neither added nor counted as forbidden.
    // Forbidden expenses go only into the forbidden totals, not into end.
    const auto count = [](BankProjection &b, const DayRow &r) {
        if (r.isIncome()) {
            if (r.isAllowed())
                b.income += r.sum;
        } else if (r.isAllowed()) {
            b.allowed += r.sum;
            ++b.allowedCount;
        } else {
            b.forbidden += r.sum;
            ++b.forbiddenCount;
        }
    };
    // The payments without a bank come last, after every named bank.
    QList<DayRow> withoutBank;
    // If a start row named no bank, the bank-less group already exists earlier in the list and
    // keeps that place.
    for (const DayRow &r : p.rows) {
        if (r.bank.isEmpty())
            withoutBank.append(r);
        else
            count(at(r.bank), r);
    }
    for (const DayRow &r : withoutBank)
        count(at(QString()), r);
    // Limits are picked once every bank is known, the bank-less group included.
    for (BankProjection &b : p.banks)
        b.limit = CashLimits::pick(limits, plantPrefix, b.bank, day);
    return p;
}

const BankProjection *CashProjection::bank(const QString &name) const
{
    for (const BankProjection &b : banks)
        if (b.bank == name)
            return &b;
    return nullptr;
}

// Relies on the enum order Green < Amber < Red. With no banks the result is Green.
CashStatus CashProjection::worst() const
{
    CashStatus w = CashStatus::Green;
    for (const BankProjection &b : banks)
        if (int(b.status()) > int(w))
            w = b.status();
    return w;
}

// Each bank starts from its start money without the income, so the balances match firmEnd rather
// than end. rows is already in NPP order from build. Income and forbidden rows get no entry.
QHash<int, double> CashProjection::balanceAfter() const
{
    QHash<int, double> balance;
    QHash<QString, double> running;
    for (const BankProjection &b : banks)
        running.insert(b.bank, b.start);
    for (const DayRow &r : rows) {
        if (r.isIncome() || !r.isAllowed())
            continue;
        double &left = running[r.bank];
        left -= r.sum;
        balance.insert(r.npp, left);
    }
    return balance;
}

// Every row with that NPP gets the flags. The limits are passed again because the projection does
// not keep them.
CashProjection CashProjection::withFlags(int npp, int flags, const QList<CashLimit> &limits) const
{
    QList<DayRow> changed = rows;
    for (DayRow &r : changed)
        if (r.npp == npp)
            r.flags = flags;
    return build(plantPrefix, day, changed, startRows, limits);
}
