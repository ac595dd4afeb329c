/*
 * Reads a day's payment rows, start money and limits from the server into one CashProjection per
 * branch, and writes a cash_checks row per bank when a day is approved. load is the single reader:
 * loadBranch narrows it to one branch, and limitsOn hands it every limit so CashProjection::build
 * can choose per bank. decisionFor and insertCheck record how each bank's status was settled.
 */
#include "CashCheckStore.h"

#include "data/Connection.h"
#include "data/SqlError.h"
#include "data/SqlText.h"

namespace {

QString text(const QVariant &v)
{
    // CHAR columns come back without their padding; a blank typed at the end is not kept either.
    QString s = v.toString();
    // Only trailing blanks are removed; leading ones stay.
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

QString dayCondition(const QDate &day, const QString &plantPrefix)
{
    QString w = QStringLiteral(" where PAY_DATA=") + SqlQuote(SqlDateText(day));
    // An empty prefix leaves the branch out of the filter, so load reads every branch of the day.
    if (!plantPrefix.isEmpty())
        w += QStringLiteral(" and PlantPrefix=") + SqlQuote(plantPrefix);
    return w;
}

} // namespace

bool CashCheckStore::available(Connection &connection)
{
    try {
        // A login sees in information_schema only tables it holds a privilege on; every login
        // reads the limits (the upgrade makes the three tables together).
        const auto result = connection.fetch(QStringLiteral(
            "select count(*) from information_schema.TABLES where TABLE_SCHEMA = DATABASE() "
            "and TABLE_NAME = 'cash_limits'"));
        // A SqlError, or a count of zero, reads as no tables.
        return !result.rows.isEmpty() && result.rows[0].value(0).toInt() > 0;
    } catch (const SqlError &) {
        return false;
    }
}

QList<CashLimit> CashCheckStore::limitsOn(Connection &connection, const QDate &day)
{
    // There is no branch or bank filter: every row valid by the day comes back, and choosing
    // between a branch's own row and the common one is left to CashLimits::pick.
    const auto result = connection.fetch(
        QStringLiteral("select PlantPrefix, BankName, MinBalance, WarnMargin, LimitLevel, ValidFrom from cash_limits "
                       "where ValidFrom <= ")
        + SqlQuote(SqlDateText(day)));
    QList<CashLimit> limits;
    for (const auto &row : result.rows) {
        CashLimit l;
        l.plantPrefix = text(row.value(0));
        l.bank = text(row.value(1));
        l.minBalance = row.value(2).toDouble();
        l.warnMargin = row.value(3).toDouble();
        // An unknown level code falls back to Warn.
        l.level = CashLimits::levelFromCode(row.value(4).toString());
        l.validFrom = row.value(5).toDate();
        l.stored = true;
        limits.append(l);
    }
    return limits;
}

QList<CashProjection> CashCheckStore::load(Connection &connection, const QDate &day, const QString &plantPrefix,
                                           bool lock)
{
    const QString where = dayCondition(day, plantPrefix);
    const auto rows = connection.fetch(
        QStringLiteral("select PlantPrefix, NPP, BANK, PAY_SUM, Flags, Level1, Level2, Level3, Level4, Level5 "
                       "from daydata")
        + where + QStringLiteral(" order by PlantPrefix, NPP") + (lock ? QStringLiteral(" FOR UPDATE") : QString()));
    const auto start = connection.fetch(QStringLiteral("select PlantPrefix, BANK_NAME, START_SUM from startmoney") + where
                                        + QStringLiteral(" order by PlantPrefix, BANK_NAME")
                                        + (lock ? QStringLiteral(" LOCK IN SHARE MODE") : QString()));
    const QList<CashLimit> limits = limitsOn(connection, day);

    QStringList branches;
    QHash<QString, QList<DayRow>> dayRows;
    QHash<QString, QList<StartRow>> startRows;
    for (const auto &r : rows.rows) {
        const QString prefix = text(r.value(0));
        DayRow row;
        row.npp = r.value(1).toInt();
        row.bank = text(r.value(2));
        row.sum = r.value(3).toDouble();
        row.flags = r.value(4).toInt();
        for (int k = 0; k < 5; ++k)
            row.levels[k] = r.value(5 + k).toInt();
        // A branch joins the list the first time it appears in either query, so a branch with
        // start money but no rows still gets a projection; the sort then orders branches by
        // prefix.
        if (!dayRows.contains(prefix) && !startRows.contains(prefix))
            branches.append(prefix);
        dayRows[prefix].append(row);
    }
    for (const auto &r : start.rows) {
        const QString prefix = text(r.value(0));
        if (!dayRows.contains(prefix) && !startRows.contains(prefix))
            branches.append(prefix);
        startRows[prefix].append({text(r.value(1)), r.value(2).toDouble()});
    }
    branches.sort();
    QList<CashProjection> out;
    for (const QString &prefix : branches)
        out.append(CashProjection::build(prefix, day, dayRows.value(prefix), startRows.value(prefix), limits));
    return out;
}

CashProjection CashCheckStore::loadBranch(Connection &connection, const QDate &day, const QString &plantPrefix,
                                          bool lock)
{
    const QList<CashProjection> all = load(connection, day, plantPrefix, lock);
    if (!all.isEmpty())
        return all.first();
    // A branch with no rows and no start money still gets a projection, built without rows or
    // limits.
    return CashProjection::build(plantPrefix, day, {}, {}, {});
}

QString CashCheckStore::decisionFor(const BankProjection &bank)
{
    // The order of checks matters: a green bank records ok even at Ignore level, and only a red
    // bank at Stop records override; amber at any level and red at Warn record confirmed.
    const CashStatus status = bank.status();
    if (status == CashStatus::Green)
        return QStringLiteral("ok");
    if (bank.limit.level == LimitLevel::Ignore)
        return QStringLiteral("ignored");
    if (status == CashStatus::Red && bank.limit.level == LimitLevel::Stop)
        return QStringLiteral("override");
    return QStringLiteral("confirmed");
}

void CashCheckStore::insertCheck(Connection &connection, const CashProjection &projection, const BankProjection &b,
                                 const QString &userName, const QDateTime &when, const QString &reason,
                                 const QString &decisionGiven)
{
    // A decision passed in wins over the computed one.
    const QString decision = decisionGiven.isEmpty() ? decisionFor(b) : decisionGiven;
    // The reason is stored only for override, cut to 250 characters; every other decision stores
    // NULL.
    connection.execute(
        QStringLiteral("insert into cash_checks (PAY_DATA, PlantPrefix, BankName, StartSum, IncomeSum, PaySum, EndSum, "
                       "FirmEndSum, MinBalance, WarnMargin, LimitLevel, Result, Decision, UserName, CheckTime, Reason) "
                       "values (")
        + QStringList{SqlQuote(SqlDateText(projection.day)), SqlQuote(projection.plantPrefix), SqlQuote(b.bank),
                      FloatToSql(b.start), FloatToSql(b.income), FloatToSql(b.allowed), FloatToSql(b.end()),
                      FloatToSql(b.firmEnd()), FloatToSql(b.limit.minBalance), FloatToSql(b.limit.warnMargin),
                      SqlQuote(CashLimits::levelCode(b.limit.level)), SqlQuote(CashLimits::statusCode(b.status())),
                      SqlQuote(decision), SqlQuote(userName), SqlQuote(SqlDateTimeText(when)),
                      decision == QLatin1String("override") ? SqlQuote(reason.left(250)) : QStringLiteral("NULL")}
              .join(QStringLiteral(", "))
        + QLatin1Char(')'));
}

void CashCheckStore::insertChecks(Connection &connection, const CashProjection &projection, const QString &userName,
                                  const QDateTime &when, const QString &reason)
{
    // The same reason goes to every bank, but only the banks whose decision is override keep it.
    for (const BankProjection &b : projection.banks)
        insertCheck(connection, projection, b, userName, when, reason);
}
