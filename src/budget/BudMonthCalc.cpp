/*
 * Computes one month of bud_month for a plant prefix P, or for the company view, by sending SQL
 * statements built by static helpers in a fixed order. CalcBudMonth waits for a server lock named
 * after the month, takes a second lock named after the login, and then runs run inside a retried
 * transaction that first writes the month's row in month_lock; both locks are released whether it
 * succeeds or fails. run rebuilds the month's item rows from KindList, stages the login's bank
 * transfers in bankpay_calc, fills plan, fact and bank columns for three periods and for each day,
 * rolls sums up through the five levels and ends with the deltas. Statements go through execute
 * and read, which count them and pass each text to the optional hook.
 */
#include "BudMonthCalc.h"

#include "data/Connection.h"
#include "data/RetriedTransaction.h"
#include "data/DataSet.h"
#include "data/SqlError.h"
#include "data/SqlText.h"

namespace {

// Separator placed between SQL fragments; both characters are whitespace to the server.
const QString NL = QStringLiteral("\n\r");

QString num(qint64 value) { return QString::number(value); }

// Two forms of a date: dateText is bare text that callers wrap with SqlQuote, while dateQ is
// already a complete SQL literal.
QString dateText(int Y, int M, int day) { return SqlDateText(QDate(Y, M, day)); }
QString dateQ(int Y, int M, int day) { return SqlDateLiteral(QDate(Y, M, day)); }
// Number of the month's last day, for example 29 for February 2024 and 30 for April.
int lastDay(int Y, int M) { return QDate(Y, M, 1).daysInMonth(); }

QString monthHead(int Y, int M)
{
    // Starts with a space so it can follow a table name or SET clause directly, for example "
    // where BudYear = 2024 and BudMonth = 3".
    return QStringLiteral(" where BudYear = ") + num(Y) + QStringLiteral(" and BudMonth = ") + num(M);
}

QString groupLevels() { return QStringLiteral("Level1, Level2, Level3, Level4, Level5"); }

// A NULL sum, as an empty group gives, counts as zero.
double numberOf(const QVariant &value) { return value.isNull() ? 0.0 : value.toDouble(); }

// Level1 ... Level5 of a row; false when one of them is empty (such a row matches no calendar row).
bool levelsOf(const DataSet &set, int row, QVector<qint64> &levels)
{
    // Cleared first so that a row failing part way never keeps levels from an earlier row. A level
    // of 0 is a value; only NULL fails.
    levels.clear();
    for (int i = 1; i <= 5; ++i) {
        const QVariant value = set.value(row, QStringLiteral("Level") + num(i));
        if (value.isNull())
            return false;
        levels.append(value.toLongLong());
    }
    return true;
}

// A name for the server lock that keeps two computations of one month apart.
QString lockName(const QString &P, int Y, int M)
{
    // Example: P "AP", year 2024 and month 3 give quillary.bud_month.2024.3.AP; with an empty P
    // the name ends with the point.
    return QStringLiteral("quillary.bud_month.%1.%2.").arg(Y).arg(M) + P;
}

// The wait is a series of 1-second GET_LOCK attempts and gives up after 300 seconds in total.
const int lockWaitSeconds = 300;
const int lockAttemptSeconds = 1;

} // namespace

BudMonthCalc::BudMonthCalc(Connection &connection, const QString &userName, qint64 mainOkpo)
    : m_connection(connection), m_user(userName), m_mainOkpo(mainOkpo),
      m_read(new DataSet(&connection, QStringLiteral("SQLClientDataSetBudMonth")))
{
}

BudMonthCalc::~BudMonthCalc() { delete m_read; }

BudMonthCalc::Choice BudMonthCalc::ReadBudMonthChoice(const QStringList &plantPrefixList, int plantIndex,
                                                      int monthIndex, const QString &yearText, const QDate &today)
{
    Choice choice;
    // Index 0 means no prefix (an empty P). Another index takes that list entry, and an index past
    // the end of the list also gives an empty string through value().
    choice.P = plantIndex > 0 ? plantPrefixList.value(plantIndex) : QString();
    // The month index counts from 0 for January; a negative index, meaning nothing is selected,
    // falls back to today's month.
    choice.M = monthIndex >= 0 ? monthIndex + 1 : today.month();
    bool ok = false;
    const int year = yearText.trimmed().toInt(&ok);
    // A year that is not a number, or lies outside 1..9999, leaves Y at 0 with yearOk false, so
    // callers must test yearOk.
    choice.yearOk = ok && year >= 1 && year <= 9999;
    choice.Y = choice.yearOk ? year : 0;
    return choice;
}

QVector<BudMonthCalc::Period> BudMonthCalc::periods(int Y, int M)
{
    // Three cumulative periods from the 1st of the month: days 1–10, days 1–20 and the whole
    // month, each with its fact and plan column.
    return {{10, QStringLiteral("Fakt01_10"), QStringLiteral("Plan01_10")},
            {20, QStringLiteral("Fakt01_20"), QStringLiteral("Plan01_20")},
            {lastDay(Y, M), QStringLiteral("MonthFakt"), QStringLiteral("MonthPlan")}};
}

QString BudMonthCalc::dayColumn(int day)
{
    // Pads to two digits: 5 gives D05, and 31 gives D31.
    return QStringLiteral("D") + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
}

QString BudMonthCalc::deleteMonthSql(const QString &P, int Y, int M)
{
    return QStringLiteral("delete from bud_month") + NL + QStringLiteral("where BudYear = ") + num(Y)
           + QStringLiteral(" and BudMonth = ") + num(M) + QStringLiteral(" and PlantPrefix  = ") + SqlQuote(P);
}

QString BudMonthCalc::insertRowsSql(const QString &P, int Y, int M)
{
    // Each of the first four name parts is either a level's name or three non-breaking spaces.
    // Name1 shows only when Levels 2–5 are all 0, and Name2 only when it exists and Levels 3–5 are
    // 0, so for row 1.2.0.0.0 the first part is padding and the second is Name2. Only KindList
    // items valid for the whole month are inserted. The code is cut to 15 characters and the name
    // to 200.
    const QString pad = SqlQuote(QString(3, QChar(0x00A0)));
    return QStringLiteral("insert into bud_month") + NL
           + QStringLiteral(" ( BudYear, BudMonth, PlantPrefix, Level1, Level2, Level3, Level4, Level5, LevelCode, LevelName )")
           + NL + QStringLiteral("SELECT ") + num(Y) + QStringLiteral(" BudYear, ") + num(M)
           + QStringLiteral(" BudMonth, ") + SqlQuote(P)
           + QStringLiteral(" PlantPrefix, KindList.Level1, KindList.Level2, KindList.Level3, KindList.Level4, KindList.Level5,")
           + NL
           + QStringLiteral("Left( CONCAT(KindList.Level1, '.', KindList.Level2, '.', KindList.Level3, '.', KindList.Level4, '.', KindList.Level5), 15) LevelCode,")
           + NL + QStringLiteral("Left( CONCAT(") + NL
           + QStringLiteral("IF(KindList.Level2 + KindList.Level3 + KindList.Level4 + KindList.Level5, ") + pad
           + QStringLiteral(", KindList.Name1 ),") + NL
           + QStringLiteral("IF(KindList.Name2 IS NULL OR (KindList.Level3 + KindList.Level4 + KindList.Level5) > 0, ") + pad
           + QStringLiteral(", KindList.Name2 ),") + NL
           + QStringLiteral("IF(KindList.Name3 IS NULL OR (KindList.Level4 + KindList.Level5) > 0, ") + pad
           + QStringLiteral(", KindList.Name3 ),") + NL
           + QStringLiteral("IF(KindList.Name4 IS NULL OR KindList.Level5 > 0, ") + pad + QStringLiteral(", KindList.Name4 ),")
           + NL + QStringLiteral("IF(KindList.Name5 IS NULL, '', KindList.Name5) ), 200 ) LevelName") + NL
           + QStringLiteral("from KindList") + NL + QStringLiteral("where KindList.StartDate <= ")
           + SqlQuote(dateText(Y, M, 1)) + QStringLiteral(" and KindList.StopDate >= ")
           + SqlQuote(dateText(Y, M, lastDay(Y, M))) + NL
           + QStringLiteral("order by Level1, Level2, Level3, Level4, Level5");
}

QString BudMonthCalc::clearStagingSql(const QString &user)
{
    // Only this login's staging rows are removed, so users computing at the same time never touch
    // each other's rows.
    return QStringLiteral("delete from bankpay_calc where UserName=") + SqlQuote(user);
}

QString BudMonthCalc::stageSql(const QString &user, const QString &P, int Y, int M, qint64 mainOkpo, qint64 branchOkpo)
{
    // Stages the month's lines between two sides as step-1 rows, always seen from the first side.
    // The union's second select swaps the account and agent columns and also plus and minus, so a
    // line from the other side's statement reads like one from the first side's. UNION also drops
    // rows that come out exactly equal.
    const QString range = QStringLiteral("where PayDate >= ") + dateQ(Y, M, 1) + QStringLiteral(" and PayDate <= ")
                          + dateQ(Y, M, lastDay(Y, M));
    const QString main = num(mainOkpo);
    QString first, second;
    // In the company view, the head company is set against any other party; otherwise the branch
    // OKPO is set against the head company only.
    if (isCompanyView(P)) {
        first = QStringLiteral(" and AccountOKPO=") + main + QStringLiteral(" and AgentOKPO<>") + main;
        second = QStringLiteral(" and AccountOKPO<>") + main + QStringLiteral(" and AgentOKPO=") + main;
    } else {
        first = QStringLiteral(" and AccountOKPO=") + num(branchOkpo) + QStringLiteral(" and AgentOKPO=") + main;
        second = QStringLiteral(" and AccountOKPO=") + main + QStringLiteral(" and AgentOKPO=") + num(branchOkpo);
    }
    return QStringLiteral("insert into bankpay_calc") + NL
           + QStringLiteral("(UserName, CalcStep, PayDate, AccountOKPO, AccountNum, AgentOKPO, AgentAccount, PlusSum, MinusSum, DocNum )")
           + NL + QStringLiteral("select ") + SqlQuote(user)
           + QStringLiteral(" UserName, 1 CalcStep, PayDate, AccountOKPO, AccountNum, AgentOKPO, AgentAccount, PlusSum, MinusSum, DocNum")
           + NL + QStringLiteral("from bankpayreg") + NL + range + first + NL + QStringLiteral("union select ")
           + SqlQuote(user)
           + QStringLiteral(" UserName, 1 CalcStep,  PayDate, AgentOKPO, AgentAccount, AccountOKPO, AccountNum, MinusSum, PlusSum, DocNum")
           + NL + QStringLiteral("from bankpayreg") + NL + range + second + NL;
}

QString BudMonthCalc::dedupeSql(const QString &user)
{
    // Copies the step-1 rows, grouped on all their columns, as step 2, so each distinct line
    // appears once.
    return QStringLiteral("insert into bankpay_calc") + NL
           + QStringLiteral("(UserName, CalcStep, PayDate, AccountOKPO, AccountNum, AgentOKPO, AgentAccount, PlusSum, MinusSum, DocNum )")
           + NL + QStringLiteral("select ") + SqlQuote(user)
           + QStringLiteral(" UserName, 2 CalcStep, PayDate, AccountOKPO, AccountNum, AgentOKPO, AgentAccount, PlusSum, MinusSum, DocNum")
           + NL + QStringLiteral("from bankpay_calc") + NL + QStringLiteral("where UserName=") + SqlQuote(user)
           + QStringLiteral(" and CalcStep=1") + NL
           + QStringLiteral("group by PayDate, AccountOKPO, AccountNum, AgentOKPO, AgentAccount, DocNum, PlusSum, MinusSum") + NL;
}

QString BudMonthCalc::dropRawSql(const QString &user)
{
    // Removes every step below 2, leaving only the grouped rows that the bank queries read.
    return QStringLiteral("delete from bankpay_calc where UserName=") + SqlQuote(user)
           + QStringLiteral(" and CalcStep < 2");
}

QString BudMonthCalc::planSql(const QString &P, int Y, int M, int endDay)
{
    // Plan sums from budcalendar between the 1st and endDay, one row per level path; an empty P
    // sums all plants.
    return QStringLiteral("select Level1, Level2, Level3, Level4, Level5, Sum(DaySum) ItogSum") + NL
           + QStringLiteral("from budcalendar") + NL + QStringLiteral("where ChkDay >= ") + SqlQuote(dateText(Y, M, 1))
           + QStringLiteral(" and ChkDay <= ") + SqlQuote(dateText(Y, M, endDay)) + NL
           + (P.isEmpty() ? QString() : QStringLiteral("and PlantPrefix=") + SqlQuote(P) + NL)
           + QStringLiteral("group by ") + groupLevels() + NL + QStringLiteral("order by ") + groupLevels() + NL;
}

QString BudMonthCalc::faktSql(const QString &P, int Y, int M, int endDay)
{
    // Fact sums from daydata rows with Flags 0, using the same range and grouping as the plan.
    return QStringLiteral("select Level1, Level2, Level3, Level4, Level5, Sum(PAY_SUM) ItogSum") + NL
           + QStringLiteral("from daydata") + NL + QStringLiteral("where Flags=0 and PAY_DATA >= ")
           + SqlQuote(dateText(Y, M, 1)) + QStringLiteral(" and PAY_DATA <= ") + SqlQuote(dateText(Y, M, endDay)) + NL
           + (P.isEmpty() ? QString() : QStringLiteral("and PlantPrefix=") + SqlQuote(P) + NL)
           + QStringLiteral("group by ") + groupLevels() + NL + QStringLiteral("order by ") + groupLevels() + NL;
}

QString BudMonthCalc::bankPeriodSql(const QString &user, const QString &P, int Y, int M, int endDay)
{
    // The company view joins PlantList on the agent's OKPO, so only lines whose counterpart is a
    // listed plant count; the other form sums all of the login's staged rows. Both give one row
    // per AccountOKPO.
    const QString range = QStringLiteral("PayDate >= ") + dateQ(Y, M, 1) + QStringLiteral(" and PayDate <= ")
                          + dateQ(Y, M, endDay);
    if (isCompanyView(P))
        return QStringLiteral("select PlantList.ShortName,") + NL
               + QStringLiteral("bankpay_calc.AccountOKPO, bankpay_calc.AgentOKPO,") + NL
               + QStringLiteral("sum(bankpay_calc.PlusSum) PlusSum, sum(bankpay_calc.MinusSum) MinusSum") + NL
               + QStringLiteral("from PlantList") + NL + QStringLiteral("join bankpay_calc") + NL
               + QStringLiteral("on bankpay_calc.AgentOKPO=PlantList.OKPO") + NL
               + QStringLiteral("and bankpay_calc.UserName=") + SqlQuote(user) + NL
               + QStringLiteral("where OKPO IS NOT NULL and  ") + range + QStringLiteral(" group by AccountOKPO");
    return QStringLiteral("SELECT AccountOKPO, sum(PlusSum) PlusSum, sum(MinusSum) MinusSum") + NL
           + QStringLiteral("from bankpay_calc") + NL + QStringLiteral("where UserName=") + SqlQuote(user) + NL
           + QStringLiteral(" and ") + range + QStringLiteral("group by AccountOKPO") + NL;
}

QString BudMonthCalc::branchListText(const QVector<qint64> &branchCodes)
{
    // Example: codes 11 and 22 give " IN( 11, 22 ) ". outsideMoneySql skips this call for an empty
    // list.
    QStringList codes;
    for (qint64 code : branchCodes)
        codes.append(num(code));
    return QStringLiteral(" IN( ") + codes.join(QStringLiteral(", ")) + QStringLiteral(" ) ");
}

QString BudMonthCalc::outsideMoneySql(int Y, int M, int endDay, qint64 mainOkpo, const QVector<qint64> &branchCodes,
                                      bool daily)
{
    // daily adds PayDate to the select and the grouping, giving one row per day and account
    // instead of one per period.
    const QString head = daily ? QStringLiteral("PayDate, ") : QString();
    const QString range = QStringLiteral("where PayDate >= ") + dateQ(Y, M, 1) + QStringLiteral(" and PayDate <= ")
                          + dateQ(Y, M, endDay);
    const QString main = num(mainOkpo);
    // Without other branches every counter-party is an outside party.
    const QString notBranch = branchCodes.isEmpty() ? QString() : QStringLiteral(" NOT") + branchListText(branchCodes);
    // Branch OKPOs are excluded on the counterpart side of each select, so transfers between the
    // head company and its own branches are not counted as outside money.
    const QString agentNot = branchCodes.isEmpty() ? QString() : QStringLiteral(" and AgentOKPO ") + notBranch;
    const QString accountNot = branchCodes.isEmpty() ? QString() : QStringLiteral(" and AccountOKPO ") + notBranch;
    // A receipt the head company's and the payer's statements both show is one line: the lines of
    // both sides, seen from the head company, lose their duplicates one by one before they are
    // summed, so the period totals and the day columns count the same lines.
    return QStringLiteral("select ") + head
           + QStringLiteral("AgentOKPO, AccountNum, sum(PlusSum) MoneyPlus, sum(MinusSum) MoneyMinus") + NL
           + QStringLiteral("from (") + NL
           + QStringLiteral("select PayDate, AccountOKPO, AccountNum, AgentOKPO, AgentAccount, DocNum, PlusSum, MinusSum")
           + NL + QStringLiteral("from bankpayreg") + NL + range + QStringLiteral(" and AccountOKPO = ") + main
           + QStringLiteral(" and AgentOKPO <> AccountOKPO") + agentNot + NL
           // The payer's statement: the head company's receiving account is AgentAccount there;
           // 'ПУМБ' is read from the head company's own statements only.
           + QStringLiteral("union select PayDate, AgentOKPO, AgentAccount, AccountOKPO, AccountNum, DocNum, MinusSum, PlusSum")
           + NL + QStringLiteral("from bankpayreg") + NL + range
           + QStringLiteral(" and BankName <> 'ПУМБ' and AgentOKPO = ") + main
           + QStringLiteral(" and AgentOKPO <> AccountOKPO") + accountNot + NL + QStringLiteral(") money_lines") + NL
           + QStringLiteral("group by ") + head + QStringLiteral("AgentOKPO, AccountNum") + (daily ? QString() : NL);
}

// Adds onto the column rather than setting it, so the amount lands on top of any fact the period
// loop already wrote to row 1.7.<level3> with Level4 0; Level5 is not filtered.
QString BudMonthCalc::outsidePeriodUpdateSql(const QString &P, int Y, int M, const QString &column, int level3, double sum)
{
    return QStringLiteral("UPDATE bud_month ") + NL + QStringLiteral("SET ") + column + QStringLiteral(" = ") + column
           + QStringLiteral(" + ") + FloatToSql(sum) + monthHead(Y, M) + QStringLiteral(" and PlantPrefix = ")
           + SqlQuote(P) + QStringLiteral(" and Level1=1 and Level2=7 and Level3=") + num(level3)
           + QStringLiteral(" and Level4=0");
}

QString BudMonthCalc::dailyFaktSql(const QString &P, int Y, int M)
{
    // Covers the whole month, grouped per payment date, so each result row fills one day column.
    return QStringLiteral("select PAY_DATA, Level1, Level2, Level3, Level4, Level5, Sum(PAY_SUM) ItogSum") + NL
           + QStringLiteral("from daydata") + NL + QStringLiteral("where Flags = 0 and PAY_DATA >= ")
           + SqlQuote(dateText(Y, M, 1)) + QStringLiteral(" and PAY_DATA <= ")
           + SqlQuote(dateText(Y, M, lastDay(Y, M))) + NL
           + (P.isEmpty() ? QString() : QStringLiteral("and PlantPrefix=") + SqlQuote(P) + NL)
           + QStringLiteral(" group by PAY_DATA, ") + groupLevels() + QStringLiteral(" order by PAY_DATA, ")
           + groupLevels();
}

QString BudMonthCalc::dailyBankSql(const QString &user, const QString &P, int Y, int M)
{
    // Same split as bankPeriodSql but per PayDate. The branch form has no date filter because
    // staging already holds only this month.
    if (isCompanyView(P))
        return QStringLiteral("select PlantList.ShortName,  bankpay_calc.PayDate,") + NL
               + QStringLiteral("bankpay_calc.AccountOKPO, bankpay_calc.AgentOKPO,") + NL
               + QStringLiteral("sum(bankpay_calc.PlusSum) PlusSum, sum(bankpay_calc.MinusSum) MinusSum") + NL
               + QStringLiteral("from PlantList") + NL + QStringLiteral("join bankpay_calc") + NL
               + QStringLiteral("on bankpay_calc.AgentOKPO=PlantList.OKPO") + NL
               + QStringLiteral("and bankpay_calc.UserName=") + SqlQuote(user) + NL
               + QStringLiteral("where OKPO IS NOT NULL and  PayDate >= ") + dateQ(Y, M, 1)
               + QStringLiteral(" and PayDate <= ") + dateQ(Y, M, lastDay(Y, M))
               + QStringLiteral(" group by PayDate, AccountOKPO");
    return QStringLiteral("SELECT PayDate, AccountOKPO, sum(PlusSum) PlusSum, sum(MinusSum) MinusSum") + NL
           + QStringLiteral("from bankpay_calc") + NL + QStringLiteral("where UserName=") + SqlQuote(user) + NL
           + QStringLiteral("group by PayDate, AccountOKPO") + NL;
}

QString BudMonthCalc::outsideDailyUpdateSql(const QString &P, int Y, int M, int day, int level3, double sum)
{
    // The payment's day picks the column; for example, the 7th adds to D07.
    const QString column = dayColumn(day);
    return QStringLiteral("UPDATE bud_month ") + NL + QStringLiteral("SET ") + column + QStringLiteral(" = ") + column
           + QStringLiteral(" + ") + FloatToSql(sum) + monthHead(Y, M) + QStringLiteral(" and PlantPrefix = ")
           + SqlQuote(P) + QStringLiteral(" and Level1=1 and Level2=7 and Level3=") + num(level3)
           + QStringLiteral(" and Level4=0 ");
}

QString BudMonthCalc::rowCondition(const QString &P, int Y, int M, const QVector<qint64> &levels)
{
    // Matches exactly one item row of the month and prefix. A level missing from levels reads as 0
    // through value().
    QString text = monthHead(Y, M) + QStringLiteral(" and PlantPrefix =") + SqlQuote(P);
    for (int i = 0; i < 5; ++i)
        text += QStringLiteral(" and Level") + num(i + 1) + QLatin1Char('=') + num(levels.value(i));
    return text;
}

QString BudMonthCalc::setRowSql(const QString &P, int Y, int M, const QString &column, double value,
                                const QVector<qint64> &levels)
{
    // Overwrites the column, unlike the bank, outside and roll-up updates, which add to it.
    return QStringLiteral("UPDATE bud_month SET ") + column + QStringLiteral(" = ") + FloatToSql(value)
           + rowCondition(P, Y, M, levels);
}

// For level K, reads the sums of rows whose deepest non-zero level is K, grouped by their parent
// levels 1..K-1 and returned with levels K..5 as 0, so each result row names its parent item.
// Example with K=3: all rows a.b.c.0.0 with c≠0 are summed per (Level1, Level2) into parent
// a.b.0.0.0.
QString BudMonthCalc::rollUpReadSql(const QString &P, int Y, int M, int K)
{
    QStringList parent;
    // run calls this with K from 5 down to 2, so the key list always holds at least Level1.
    for (int m = 1; m < K; ++m)
        parent.append(QStringLiteral("Level") + num(m));
    const QString keys = parent.join(QStringLiteral(", "));
    QString text = QStringLiteral("select ") + keys + QStringLiteral(", ");
    for (int m = K; m <= 5; ++m)
        text += QStringLiteral("0 Level") + num(m) + QStringLiteral(", ");
    for (int d = 1; d <= 31; ++d)
        text += QStringLiteral(" sum(") + dayColumn(d) + QStringLiteral(") ") + dayColumn(d) + QStringLiteral(", ");
    text += QStringLiteral("sum(Fakt01_10) Fakt01_10, sum(Fakt01_20) Fakt01_20, sum(MonthFakt) MonthFakt, "
                           "sum(Plan01_10) Plan01_10, sum(Plan01_20) Plan01_20, sum(MonthPlan) MonthPlan  from bud_month where ");
    text += QStringLiteral("Level") + num(K) + QStringLiteral(" <> 0 ");
    for (int m = K + 1; m <= 5; ++m)
        text += QStringLiteral(" and Level") + num(m) + QStringLiteral(" = 0 ");
    text += QStringLiteral(" and BudYear = ") + num(Y) + QStringLiteral(" and BudMonth = ") + num(M)
            + QStringLiteral(" and PlantPrefix =") + SqlQuote(P) + QStringLiteral(" group by ") + keys
            + QStringLiteral(" order by ") + keys;
    return text;
}

// The fact totals are added to the parent, but the plan totals replace it. A parent's own plan
// from the period step is therefore overwritten by its children's sum, while its own fact is kept
// and increased. A parent with no children returns no group and is left untouched.
QString BudMonthCalc::rollUpTotalsSql(const QString &P, int Y, int M, const QVector<double> &sums,
                                      const QVector<qint64> &levels)
{
    // sums: Fakt01_10, Fakt01_20, MonthFakt, Plan01_10, Plan01_20, MonthPlan
    return QStringLiteral("UPDATE bud_month ") + NL + QStringLiteral(" SET Fakt01_10 = Fakt01_10 + ")
           + FloatToSql(sums.value(0)) + QStringLiteral(", Fakt01_20 = Fakt01_20 + ") + FloatToSql(sums.value(1))
           + QStringLiteral(", MonthFakt = MonthFakt + ") + FloatToSql(sums.value(2)) + QStringLiteral(", Plan01_10=")
           + FloatToSql(sums.value(3)) + QStringLiteral(", Plan01_20=") + FloatToSql(sums.value(4))
           + QStringLiteral(", MonthPlan=") + FloatToSql(sums.value(5)) + rowCondition(P, Y, M, levels);
}

QString BudMonthCalc::rollUpDaysSql(const QString &P, int Y, int M, const QVector<double> &days,
                                    const QVector<qint64> &levels)
{
    // Adds to all 31 day columns whatever the month's length; a day missing from days reads as 0
    // through value().
    QStringList sets;
    for (int d = 1; d <= 31; ++d)
        sets.append(dayColumn(d) + QStringLiteral(" = ") + dayColumn(d) + QStringLiteral(" + ")
                    + FloatToSql(days.value(d - 1)));
    return QStringLiteral("UPDATE bud_month ") + NL + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
           + QLatin1Char(' ') + rowCondition(P, Y, M, levels);
}

QString BudMonthCalc::deltaSql(const QString &P, int Y, int M)
{
    // Runs last, after the roll-up, so parent rows get their deltas from the summed plan and fact.
    return QStringLiteral("UPDATE bud_month ") + NL
           + QStringLiteral("SET Delta10 = Plan01_10 - Fakt01_10,  Delta20 = Plan01_20 - Fakt01_20,  MonthDelta = MonthPlan - MonthFakt")
           + NL + monthHead(Y, M) + QStringLiteral(" and PlantPrefix = ") + SqlQuote(P);
}

QString BudMonthCalc::bankSumSql(const QString &P, int Y, int M, const QString &column, double sum, bool paid)
{
    // Adds to the column of fixed item rows, with Level4 and Level5 unfiltered. The paid form
    // matches both 1.1.0 and 2.14.0, so the sum goes to each. Otherwise an empty P goes to 1.1.0,
    // and P "AP" goes to 1.8.0 when fromJune2006 holds, else to 1.9.0. Any other prefix goes to
    // 1.6.0 or 1.7.0 on the same test.
    QString text = QStringLiteral("UPDATE bud_month ") + NL + QStringLiteral("SET ") + column + QStringLiteral(" = ")
                   + column + QStringLiteral(" + ") + FloatToSql(sum) + monthHead(Y, M)
                   + QStringLiteral(" and PlantPrefix = ") + SqlQuote(P);
    const bool june = fromJune2006(Y, M);
    if (paid)
        return text + QStringLiteral(" and (        (Level1=1 and Level2=1  and Level3=0)       or(Level1=2 and Level2=14 and Level3=0)  ) ");
    if (P.isEmpty())
        return text + QStringLiteral(" and Level1=1 and Level2=1 and Level3=0");
    if (P == QLatin1String("AP"))
        return text + (june ? QStringLiteral(" and Level1=1 and Level2=8 and Level3=0")
                            : QStringLiteral(" and Level1=1 and Level2=9 and Level3=0"));
    return text + (june ? QStringLiteral(" and Level1=1 and Level2=6 and Level3=0")
                        : QStringLiteral(" and Level1=1 and Level2=7 and Level3=0"));
}

void BudMonthCalc::AddBankSumToBudMonth(const QString &P, int Y, int M, const QString &column, double R, double S)
{
    // R is the plus side and S the minus side. A zero amount sends no statement, and the minus
    // side is never sent in the company view.
    if (R != 0)
        execute(bankSumSql(P, Y, M, column, R, false));
    if (S != 0 && !isCompanyView(P))
        execute(bankSumSql(P, Y, M, column, S, true));
}

void BudMonthCalc::execute(const QString &sql)
{
    // Reads count as well as updates, and the counter is reset at each CalcBudMonth; the hook sees
    // each text before it is sent.
    ++m_statements;
    if (m_hook)
        m_hook(sql);
    m_connection.execute(sql);
}

DataSet &BudMonthCalc::read(const QString &sql)
{
    ++m_statements;
    if (m_hook)
        m_hook(sql);
    // A single DataSet serves every read: each call reopens it, so the rows behind a reference
    // returned earlier are replaced by the next read.
    m_read->reopen(sql);
    return *m_read;
}

void BudMonthCalc::pump()
{
    if (m_pump)
        m_pump();
}

QVector<qint64> BudMonthCalc::readBranchCodes()
{
    QVector<qint64> codes;
    // The head company's own OKPO is left out even when it is flagged, so it is never excluded as
    // an outside party.
    DataSet &set = read(QStringLiteral("select * from plantlist where FILIAL=1"));
    for (int row = 0; row < set.rowCount(); ++row) {
        const qint64 code = set.value(row, QStringLiteral("OKPO")).toLongLong();
        if (code != m_mainOkpo)
            codes.append(code);
    }
    return codes;
}

qint64 BudMonthCalc::readBranchOkpo(const QString &P)
{
    DataSet &set = read(QStringLiteral("select * from plantlist where SENDPREFIX=") + SqlQuote(P));
    // Returns -1 when the prefix has no plantlist row or its OKPO is NULL; run then stages nothing
    // for it.
    if (set.isEmpty() || set.value(0, QStringLiteral("OKPO")).isNull())
        return -1;
    return set.value(0, QStringLiteral("OKPO")).toLongLong();
}

void BudMonthCalc::lockMonth(const QString &lock)
{
    // Short attempts: one statement never waits longer than the connection's read timeout,
    // however long the other computation takes, and the window learns who holds the month.
    for (int waited = 0;; waited += lockAttemptSeconds) {
        // Each attempt waits at most one second on the server. 1 means taken and 0 a timeout;
        // NULL, or an empty result read through value() defaults, ends the wait at once.
        const Connection::Result got = m_connection.fetch(QStringLiteral("select GET_LOCK(") + lock
                                                          + QStringLiteral(", ") + num(lockAttemptSeconds)
                                                          + QLatin1Char(')'));
        const QVariant answer = got.rows.value(0).value(0);
        if (!answer.isNull() && answer.toInt() == 1)
            return;
        // With waited starting at 0, the last attempt runs at 299, so about 300 one-second
        // attempts are made before the timeout error.
        if (answer.isNull() || waited + lockAttemptSeconds >= lockWaitSeconds)
            throw SqlError(QStringLiteral("Lock wait timeout exceeded"));
        // Reports the holder and the seconds waited so far, then lets the pump callback run before
        // the next attempt.
        if (m_lockWait)
            m_lockWait(lockHolder(lock), waited + lockAttemptSeconds);
        pump();
    }
}

QString BudMonthCalc::holderLockName(const QString &lock, const QString &userSql)
{
    // The month's name, a point and the MD5 of the login: at most 64 characters, as a lock name must.
    return QStringLiteral("CONCAT(") + lock + QStringLiteral(", '.', MD5(") + userSql + QStringLiteral("))");
}

QString BudMonthCalc::lockHolder(const QString &lock)
{
    // The holder also holds a lock named after its login, which any user can test for every
    // login of LevelList; the server's process list (another user's threads are visible only
    // with the PROCESS privilege) and the connection number are the fallbacks.
    try {
        // One query returns three candidates: the connection holding the month, the LevelList
        // login whose own lock is held by that same connection, and that connection's process-list
        // user. The first non-empty of the last two wins; otherwise the connection number is
        // shown.
        const Connection::Result holder = m_connection.fetch(
            QStringLiteral("select IS_USED_LOCK(") + lock + QStringLiteral("), (select UserName from LevelList where IS_USED_LOCK(")
            + holderLockName(lock, QStringLiteral("UserName")) + QStringLiteral(") = IS_USED_LOCK(") + lock
            + QStringLiteral(") limit 1), (select USER from information_schema.PROCESSLIST where ID = IS_USED_LOCK(")
            + lock + QStringLiteral("))"));
        const QVector<QVariant> row = holder.rows.value(0);
        for (int column : {1, 2})
            if (!row.value(column).isNull() && !row.value(column).toString().isEmpty())
                return row.value(column).toString();
        if (!row.value(0).isNull())
            return QStringLiteral("соединение ") + row.value(0).toString();
    } catch (const SqlError &) {
        // Who holds it is only shown; the wait goes on without it.
    }
    return QString();
}

void BudMonthCalc::releaseLocks(const QString &lock)
{
    // Releases the month lock and this login's lock in a single statement. RELEASE_LOCK on a lock
    // this connection does not hold returns 0 or NULL rather than raising an error.
    m_connection.execute(QStringLiteral("do RELEASE_LOCK(") + lock + QStringLiteral("), RELEASE_LOCK(")
                         + holderLockName(lock, SqlQuote(m_user)) + QLatin1Char(')'));
}

QString BudMonthCalc::monthRowSql(const QString &lock, const QString &user)
{
    // When the insert hits an existing key, it replaces the holder and the time instead of adding
    // a row.
    return QStringLiteral("insert into month_lock (LockName, Holder, TakenAt) values (") + lock + QStringLiteral(", ")
           + SqlQuote(user) + QStringLiteral(", NOW()) on duplicate key update Holder=values(Holder), TakenAt=values(TakenAt)");
}

void BudMonthCalc::takeMonthRow(const QString &lock)
{
    // GET_LOCK holds on one server only. The month's row, written first in the transaction, holds
    // across a cluster's nodes: the second writer waits here on the same node, and on another node
    // loses certification (a deadlock) and runs again after the first one's commit.
    const QString sql = monthRowSql(lock, m_user);
    try {
        m_connection.execute(sql);
    } catch (const SqlError &e) {
        // A database made before the table (1146), or a login not granted it (1142): the server
        // lock alone, as before.
        if (e.nativeCode() != 1146 && e.nativeCode() != 1142)
            throw;
    }
}

void BudMonthCalc::CalcBudMonth(const QString &P, int Y, int M)
{
    // Reset for each month, so the count covers only this computation.
    m_statements = 0;
    // Two users computing the same month: the second waits until the first has committed.
    const QString lock = SqlQuote(lockName(P, Y, M));
    // Taken before anything else and outside the transaction; a timeout throws before any lock
    // needs releasing.
    lockMonth(lock);
    try {
        // The login's own lock is tried with a 0-second wait, and its result is not checked. While
        // it is held, lockHolder on another connection can name this login.
        m_connection.execute(QStringLiteral("do GET_LOCK(") + holderLockName(lock, SqlQuote(m_user))
                             + QStringLiteral(", 0)"));
        // A conflict with a computation on another node of a cluster runs the month again.
        RetriedTransaction::run(m_connection, [&] {
            takeMonthRow(lock);
            run(P, Y, M);
        });
    } catch (...) {
        // Runs on any failure, including one from the retried transaction. An error while
        // releasing is swallowed, so the original error is the one that propagates.
        try {
            releaseLocks(lock);
        } catch (const SqlError &) {
        }
        throw;
    }
    // Released only after the retried run has returned, so a user waiting in lockMonth starts on
    // the finished month.
    releaseLocks(lock);
}

void BudMonthCalc::run(const QString &P, int Y, int M)
{
    const bool company = isCompanyView(P);
    QVector<qint64> levels;

    pump();
    // The month's rows are deleted and then rebuilt from KindList before any update, because every
    // later step only updates existing rows and never inserts.
    execute(deleteMonthSql(P, Y, M));                                   // 1
    const QVector<qint64> branchCodes = readBranchCodes();              // 2
    execute(insertRowsSql(P, Y, M));                                    // 3
    // An empty P gets -1 without a query.
    const qint64 branchOkpo = P.isEmpty() ? -1 : readBranchOkpo(P);     // 4
    execute(clearStagingSql(m_user));                                   // 5
    // 6: a branch without a registration code has no transfers to stage.
    if (company || branchOkpo >= 0)
        execute(stageSql(m_user, P, Y, M, m_mainOkpo, branchOkpo));
    // Runs even when nothing was staged; it then copies nothing.
    execute(dedupeSql(m_user));                                         // 7
    execute(dropRawSql(m_user));

    // The periods all start on the 1st, so the 1–10 and 1–20 columns overlap the month column
    // rather than splitting it.
    for (const Period &period : periods(Y, M)) {                        // 8
        pump();
        // Plan and fact: one update per cost item found.
        const struct {
            QString sql;
            QString column;
        } sums[] = {{planSql(P, Y, M, period.endDay), period.planColumn},
                    {faktSql(P, Y, M, period.endDay), period.faktColumn}};
        for (const auto &sum : sums) {
            DataSet &set = read(sum.sql);
            QStringList updates;
            for (int row = 0; row < set.rowCount(); ++row) {
                // Zero sums and rows with a NULL level are skipped, so their item keeps the value
                // it was inserted with.
                const double value = numberOf(set.value(row, QStringLiteral("ItogSum")));
                if (value != 0 && levelsOf(set, row, levels))
                    updates.append(setRowSql(P, Y, M, sum.column, value, levels));
            }
            for (const QString &update : updates)
                execute(update);
        }
        // Bank transfers between the head company and the units.
        {
            DataSet &set = read(bankPeriodSql(m_user, P, Y, M, period.endDay));
            // One row per AccountOKPO. The plus side goes to the item chosen by the prefix;
            // outside the company view, the minus side goes to the paid items.
            QVector<QPair<double, double>> amounts;
            for (int row = 0; row < set.rowCount(); ++row)
                amounts.append({numberOf(set.value(row, QStringLiteral("PlusSum"))),
                                numberOf(set.value(row, QStringLiteral("MinusSum")))});
            for (const auto &amount : amounts)
                AddBankSumToBudMonth(P, Y, M, period.faktColumn, amount.first, amount.second);
        }
        // Money from outside parties, split by the receiving account.
        if (company) {
            DataSet &set = read(outsideMoneySql(Y, M, period.endDay, m_mainOkpo, branchCodes, false));
            // Receiving accounts whose number starts with 9 count toward row 1.7.2 and all others
            // toward 1.7.4. Both updates are sent even when a total is 0.
            double total4 = 0, total9 = 0;
            for (int row = 0; row < set.rowCount(); ++row) {
                const double plus = numberOf(set.value(row, QStringLiteral("MoneyPlus")));
                if (set.value(row, QStringLiteral("AccountNum")).toString().startsWith(QLatin1Char('9')))
                    total9 += plus;
                else
                    total4 += plus;
            }
            execute(outsidePeriodUpdateSql(P, Y, M, period.faktColumn, 4, total4));
            execute(outsidePeriodUpdateSql(P, Y, M, period.faktColumn, 2, total9));
        }
    }

    {                                                                   // 9
        // Day columns are set from that date's payments, so this step must come before the bank
        // and outside amounts, which are added onto the same columns.
        DataSet &set = read(dailyFaktSql(P, Y, M));
        QStringList updates;
        for (int row = 0; row < set.rowCount(); ++row) {
            const double value = numberOf(set.value(row, QStringLiteral("ItogSum")));
            if (value != 0 && levelsOf(set, row, levels))
                updates.append(setRowSql(P, Y, M, dayColumn(set.value(row, QStringLiteral("PAY_DATA")).toDate().day()),
                                         value, levels));
        }
        for (const QString &update : updates)
            execute(update);
    }
    {                                                                   // 10
        // Adds the day's bank sums after step 9 has set that day's fact.
        DataSet &set = read(dailyBankSql(m_user, P, Y, M));
        struct DayAmount {
            int day;
            double plus, minus;
        };
        QVector<DayAmount> amounts;
        for (int row = 0; row < set.rowCount(); ++row)
            amounts.append({set.value(row, QStringLiteral("PayDate")).toDate().day(),
                            numberOf(set.value(row, QStringLiteral("PlusSum"))),
                            numberOf(set.value(row, QStringLiteral("MinusSum")))});
        for (const DayAmount &amount : amounts)
            AddBankSumToBudMonth(P, Y, M, dayColumn(amount.day), amount.plus, amount.minus);
    }
    if (company) {                                                      // 11
        DataSet &set = read(outsideMoneySql(Y, M, lastDay(Y, M), m_mainOkpo, branchCodes, true));
        QStringList updates;
        for (int row = 0; row < set.rowCount(); ++row) {
            const double plus = numberOf(set.value(row, QStringLiteral("MoneyPlus")));
            // Unlike the period totals, a day with no incoming money sends no update.
            if (plus == 0)
                continue;
            const int level3 = set.value(row, QStringLiteral("AccountNum")).toString().startsWith(QLatin1Char('9')) ? 2 : 4;
            updates.append(outsideDailyUpdateSql(P, Y, M, set.value(row, QStringLiteral("PayDate")).toDate().day(),
                                                 level3, plus));
        }
        for (const QString &update : updates)
            execute(update);
    }

    static const char *const totals[] = {"Fakt01_10", "Fakt01_20", "MonthFakt", "Plan01_10", "Plan01_20", "MonthPlan"};
    // Deepest level first: level-5 rows are summed into their level-4 parents before level 4 is
    // read, so sums climb one level per pass up to the Level1 rows.
    for (int K = 5; K >= 2; --K) {                                      // 12
        pump();
        DataSet &set = read(rollUpReadSql(P, Y, M, K));
        QStringList updates;
        for (int row = 0; row < set.rowCount(); ++row) {
            // A group whose parent level is NULL matches no item row and is skipped.
            if (!levelsOf(set, row, levels))
                continue;
            QVector<double> sums, days;
            for (const char *name : totals)
                sums.append(numberOf(set.value(row, QLatin1String(name))));
            for (int d = 1; d <= 31; ++d)
                days.append(numberOf(set.value(row, dayColumn(d))));
            updates.append(rollUpTotalsSql(P, Y, M, sums, levels));
            updates.append(rollUpDaysSql(P, Y, M, days, levels));
        }
        for (const QString &update : updates)
            execute(update);
    }
    pump();
    execute(deltaSql(P, Y, M));                                         // 13
}
