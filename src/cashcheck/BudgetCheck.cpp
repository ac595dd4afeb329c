/*
 * Finds the cost items whose month budget a day's allowed payments push over plan. It totals the
 * day's allowed outgoing rows per five-level item code, reads the month's plan from BudCalendar
 * and the month's allowed payments before the day from daydata, and keeps items whose excess is at
 * least one cent. Only then does it query KindList for the names of the kept items.
 */
#include "BudgetCheck.h"

#include "data/Connection.h"
#include "data/SqlText.h"

#include <QMap>

namespace {

// Joins five integer level columns starting at first into a dotted code, so 2,1,3,0,0 gives
// 2.1.3.0.0; the same form keys the day's sums, the plans, the used amounts and the names.
QString codeOf(const QVector<QVariant> &row, int first)
{
    QStringList parts;
    for (int k = 0; k < 5; ++k)
        parts << QString::number(row.value(first + k).toInt());
    return parts.join(QLatin1Char('.'));
}

} // namespace

QList<BudgetExcess> BudgetCheck::overPlan(Connection &connection, const CashProjection &projection)
{
    QMap<QString, double> today;
    for (const DayRow &r : projection.rows)
        if (!r.isIncome() && r.isAllowed())
            today[r.levelCode()] += r.sum;
    // A day with no allowed outgoing rows returns at once without any query.
    if (today.isEmpty())
        return {};
    const QDate first(projection.day.year(), projection.day.month(), 1);
    // The last day of the month: any day in a 30-day month gives first as the 1st and last as the
    // 30th.
    const QDate last = first.addMonths(1).addDays(-1);
    const QString branch = SqlQuote(projection.plantPrefix);
    const QString levels = QStringLiteral("Level1, Level2, Level3, Level4, Level5");

    const auto plans = connection.fetch(QStringLiteral("select ") + levels + QStringLiteral(", SUM(DaySum) from BudCalendar "
                                                                                         "where PlantPrefix=")
                                        + branch + QStringLiteral(" and ChkDay between ") + SqlQuote(SqlDateText(first))
                                        + QStringLiteral(" and ") + SqlQuote(SqlDateText(last))
                                        + QStringLiteral(" group by ") + levels);
    QMap<QString, double> plan;
    for (const auto &row : plans.rows)
        plan[codeOf(row, 0)] += row.value(5).toDouble();

    // The strict < on the day keeps the day's own payments out of used, so they are counted once,
    // in today.
    const auto used = connection.fetch(QStringLiteral("select ") + levels + QStringLiteral(", SUM(PAY_SUM) from daydata "
                                                                                        "where PlantPrefix=")
                                       + branch + QStringLiteral(" and PAY_DATA >= ") + SqlQuote(SqlDateText(first))
                                       + QStringLiteral(" and PAY_DATA < ") + SqlQuote(SqlDateText(projection.day))
                                       + QStringLiteral(" and Flags=0 and Level1 <> 1 group by ")
                                       + levels);
    QMap<QString, double> usedBefore;
    for (const auto &row : used.rows)
        usedBefore[codeOf(row, 0)] += row.value(5).toDouble();

    QList<BudgetExcess> out;
    for (auto it = today.cbegin(); it != today.cend(); ++it) {
        // Items with no plan row in the month are not checked.
        if (!plan.contains(it.key()))
            continue;
        BudgetExcess e;
        e.code = it.key();
        e.plan = plan.value(it.key());
        e.used = usedBefore.value(it.key());
        e.today = it.value();
        // Excess is rounded to cents: plan 1000, used 800 and today 200.004 give 0 cents and are
        // not reported, while today 200.01 gives 1 cent and is.
        if (CashLimits::cents(e.excess()) > 0)
            out.append(e);
    }
    if (out.isEmpty())
        return out;
    // Names of the items valid on the day, for the question.
    QStringList conditions;
    for (const BudgetExcess &e : out) {
        const QStringList l = e.code.split(QLatin1Char('.'));
        // The code parts pass through toInt before reaching the SQL, so only integers are put into
        // the query text.
        conditions << QStringLiteral("(Level1=%1 and Level2=%2 and Level3=%3 and Level4=%4 and Level5=%5)")
                          .arg(l.value(0).toInt()).arg(l.value(1).toInt()).arg(l.value(2).toInt())
                          .arg(l.value(3).toInt()).arg(l.value(4).toInt());
    }
    const QString day = SqlQuote(SqlDateText(projection.day));
    const auto names = connection.fetch(QStringLiteral("select ") + levels
                                        + QStringLiteral(", Name1, Name2, Name3, Name4, Name5 from KindList where (")
                                        + conditions.join(QStringLiteral(" or ")) + QStringLiteral(") and StartDate <= ")
                                        + day + QStringLiteral(" and StopDate >= ") + day);
    QHash<QString, QString> nameOf;
    for (const auto &row : names.rows) {
        QString name;
        // The name is the deepest non-empty level name, Name5 first down to Name1; an item with no
        // KindList row valid on the day keeps an empty name.
        for (int k = 9; k >= 5; --k) {
            name = row.value(k).toString().trimmed();
            if (!name.isEmpty())
                break;
        }
        nameOf.insert(codeOf(row, 0), name);
    }
    for (BudgetExcess &e : out)
        e.name = nameOf.value(e.code);
    return out;
}
