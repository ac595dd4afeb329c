/*
 * Tests the month computation of BudMonthCalc against a freshly created database. Before each
 * test, plantlist and the KindList item tree (with validity dates) are reset. A test then seeds
 * payments (daydata), plans (BudCalendar) and bank statement lines (BankPayReg) through the
 * SQL-building helpers, runs CalcBudMonth for a prefix, year and month, and reads single cells of
 * bud_month back by item code and column. Several tests install statement or lock-wait hooks on
 * the calculator, or hold the month's lock or row from a second connection or thread. These show
 * how failures roll back and how concurrent computations of one month are ordered.
 */
#include "MonthChecks.h"
#include "TestDb.h"
#include "budget/BudMonthCalc.h"
#include "data/Connection.h"
#include "data/SqlError.h"

#include <QtTest>

#include <atomic>
#include <thread>

// The payment calendar of a month computed on the server: days, periods, bank money, roll-up,
// differences, the branch and company views, and a failure half way.
class TestBudMonthCalc : public QObject
{
    Q_OBJECT
private slots:
    // Runs once: creates the database and opens m_c, which every test shares.
    void initTestCase();
    // Runs before each test, so tests do not depend on the order they run in.
    void init();

    void statementTexts();
    void choice();
    void monthLength_data();
    void monthLength();
    void paymentsPlansAndRollUp();
    void companyBankMoney_data();
    void companyBankMoney();
    void branchBankMoney_data();
    void branchBankMoney();
    void noOtherBranches();
    void branchWithoutCode_data();
    void branchWithoutCode();
    void emptyLevelLeftOut();
    void failureLeavesMonthAsBefore();
    void sameMonthIsLocked();
    void monthRowKeepsComputationsApart();
    void withoutMonthLockTable();

private:
    // Column of the row of item `code` ("1.7.2" = 1.7.2.0.0) of the computed month; NaN without row.
    double cell(const QString &P, int Y, int M, const QString &code, const QString &column);
    int rowCount(const QString &P, int Y, int M);
    // Every row of `table` as a '|'-joined string, sorted, so two snapshots compare equal whatever
    // order the server returns rows in.
    QStringList dump(const QString &table);
    // Runs one computation with no hooks and turns an SqlError into a test failure that shows the
    // message and the statement.
    void compute(const QString &P, int Y, int M);
    // Seeds the bank statement lines of month M of 2006.
    void bankMonth(int M);

    // Database name from TestDb::createFresh; used for the seeding statements sent through
    // TestDb::exec.
    QString m_db;
    // Connection the computations run on and the cells are read through.
    Connection m_c;
};

namespace {
// Matches the OKPO of the 'AP' row (FILIAL 0) that init inserts, so AP is the head company the
// calculator is built for.
const qint64 mainOkpo = 100;
// User name passed to the calculator; staged bankpay_calc rows and the month_lock row carry it.
const QString user = QStringLiteral("petrov");

// Builds an insert into KindList: five level numbers padded with zeros, five name columns, then
// the validity range. E.g. kind("2.1.1","Мука") gives levels 2,1,1,0,0 and names
// 'p1','p2','Мука',NULL,NULL.
QString kind(const QString &code, const QString &name, const QString &from = QStringLiteral("2000-01-01"),
             const QString &to = QStringLiteral("2099-12-31"))
{
    QStringList l = code.split('.');
    while (l.size() < 5)
        l.append("0");
    // Depth comes from the unpadded code: 3 for "2.1.1". Levels above it get placeholder names,
    // levels below it NULL.
    const int depth = code.split('.').size();
    QStringList names;
    for (int i = 1; i <= 5; ++i)
        names.append(i == depth ? "'" + name + "'" : (i < depth ? "'p" + QString::number(i) + "'" : "NULL"));
    return "insert into KindList values (" + l.join(',') + "," + names.join(',') + ",'" + from + "','" + to + "')";
}

// Builds one daydata payment. %5 receives all five levels joined by commas, so one placeholder
// fills five columns. A nonzero `flags` marks the payment that paymentsPlansAndRollUp expects to
// be left out.
QString pay(const QString &plant, const QString &day, int npp, const QString &code, double sum, int flags = 0)
{
    QStringList l = code.split('.');
    while (l.size() < 5)
        l.append("0");
    return QString("insert into daydata (PlantPrefix, PAY_DATA, NPP, PAY_SUM, Level1, Level2, Level3, Level4, "
                   "Level5, Flags) values ('%1','%2',%3,%4,%5,%6)")
        .arg(plant, day)
        .arg(npp)
        .arg(sum)
        .arg(l.join(','))
        .arg(flags);
}

// Builds one BudCalendar plan row by column position: five levels, day, sum, plant.
// emptyLevelLeftOut writes a raw row in the same order.
QString plan(const QString &plant, const QString &day, const QString &code, double sum)
{
    QStringList l = code.split('.');
    while (l.size() < 5)
        l.append("0");
    return QString("insert into BudCalendar values (%1,'%2',%3,'%4')").arg(l.join(','), day).arg(sum).arg(plant);
}

// Builds one BankPayReg line as seen on the statement of account `okpo`; `plus` is money in,
// `minus` money out. Account numbers go into the SQL text without quotes.
QString bank(const QString &bankName, const QString &day, qint64 okpo, const QString &account, qint64 agent,
             const QString &agentAccount, double plus, double minus, const QString &doc)
{
    return QString("insert into BankPayReg (BankName, PayDate, AccountOKPO, AccountNum, AgentOKPO, AgentAccount, "
                   "PlusSum, MinusSum, DocNum) values ('%1','%2',%3,%4,%5,%6,%7,%8,'%9')")
        .arg(bankName, day)
        .arg(okpo)
        .arg(account)
        .arg(agent)
        .arg(agentAccount)
        .arg(plus)
        .arg(minus)
        .arg(doc);
}
} // namespace

void TestBudMonthCalc::initTestCase()
{
    // Created once per run; init only empties tables, so schema changes made by a test, such as
    // dropping month_lock, last until undone.
    m_db = TestDb::createFresh("qt_budmonthcalc");
    TestDb::connect(m_c, m_db);
}

void TestBudMonthCalc::init()
{
    // Empties every table a computation reads or writes, the staging table bankpay_calc included.
    // AP is the head company and AL and KD are branches; XX is a branch with a NULL OKPO. Items
    // 1.6, 1.8 and 2.5 start in June and 1.7.1 and 1.9 end in May. These dates decide which item
    // bank money lands on in May versus June.
    TestDb::exec(m_db, {
        "delete from plantlist", "delete from KindList", "delete from daydata", "delete from BudCalendar",
        "delete from BankPayReg", "delete from bud_month", "delete from bankpay_calc",
        "insert into plantlist (SENDPREFIX, ShortName, OKPO, FILIAL) values ('AP','Аппарат',100,0),"
        " ('AL','Алчевский',200,1), ('KD','Краснодонский',300,1), ('XX','Без кода',NULL,1)",
        kind("1", "Поступления"), kind("1.1", "Выручка"),
        kind("1.6", "От аппарата", "2006-06-01"), kind("1.7", "Прочие"),
        kind("1.7.1", "Помощь до июня", "2000-01-01", "2006-05-31"),
        kind("1.7.2", "Транзит"), kind("1.7.4", "Сторонние"),
        kind("1.8", "От филиалов", "2006-06-01"), kind("1.9", "От филиалов до июня", "2000-01-01", "2006-05-31"),
        kind("2", "Расходы"), kind("2.1", "Сырье"), kind("2.1.1", "Мука"), kind("2.1.1.1", "Мука в/с"),
        kind("2.1.1.1.1", "Мука в/с мешки"), kind("2.1.2", "Вспомогательное"), kind("2.14", "Аппарату"),
        kind("2.5", "С пятого", "2006-06-05"),
    });
}

// Pads the code to five levels and reads one column of that row. A missing row gives NaN, which no
// QCOMPARE against a number accepts and which qIsNaN can test for.
double TestBudMonthCalc::cell(const QString &P, int Y, int M, const QString &code, const QString &column)
{
    QStringList l = code.split('.');
    while (l.size() < 5)
        l.append("0");
    // The last multi-argument arg() fills %5 to %9 with the five levels in one call.
    const auto r = m_c.fetch(QString("select %1 from bud_month where BudYear=%2 and BudMonth=%3 and PlantPrefix='%4' and "
                                     "Level1=%5 and Level2=%6 and Level3=%7 and Level4=%8 and Level5=%9")
                                 .arg(column)
                                 .arg(Y)
                                 .arg(M)
                                 .arg(P)
                                 .arg(l[0], l[1], l[2], l[3], l[4]));
    // Only the first matching row is read.
    return r.rows.isEmpty() ? qQNaN() : r.rows[0][0].toDouble();
}

int TestBudMonthCalc::rowCount(const QString &P, int Y, int M)
{
    return m_c.fetch(QString("select count(*) from bud_month where BudYear=%1 and BudMonth=%2 and PlantPrefix='%3'")
                         .arg(Y)
                         .arg(M)
                         .arg(P))
        .rows[0][0]
        .toInt();
}

QStringList TestBudMonthCalc::dump(const QString &table)
{
    QStringList out;
    for (const auto &row : m_c.fetch("select * from " + table).rows) {
        QStringList cells;
        // NULL is written out as "NULL", so a NULL cell and an empty string do not compare equal
        // in snapshots.
        for (const QVariant &v : row)
            cells.append(v.isNull() ? "NULL" : v.toString());
        out.append(cells.join('|'));
    }
    out.sort();
    return out;
}

void TestBudMonthCalc::compute(const QString &P, int Y, int M)
{
    // A new calculator each call, so hooks set up by one test never reach another.
    BudMonthCalc calc(m_c, user, mainOkpo);
    try {
        calc.CalcBudMonth(P, Y, M);
    } catch (const SqlError &e) {
        QFAIL(qPrintable(e.message() + "\n" + e.statement()));
    }
}

void TestBudMonthCalc::statementTexts()
{
    // Compares the exact text each static builder produces, including the "\n\r" separators and
    // doubled spaces, so any change to a builder's whitespace fails here.
    QCOMPARE(BudMonthCalc::deleteMonthSql("AL", 2006, 6),
             QString("delete from bud_month\n\rwhere BudYear = 2006 and BudMonth = 6 and PlantPrefix  = 'AL'"));
    // With an empty prefix, the first half takes 305012's own lines with other parties. The union
    // swaps account and agent, and plus and minus, for lines where 305012 is the agent. Every line
    // is thus seen from 305012's side, at CalcStep 1, with February's end at the 28th.
    QCOMPARE(BudMonthCalc::stageSql("ivanov", "", 2006, 2, 305012, -1),
             QString("insert into bankpay_calc\n\r"
                     "(UserName, CalcStep, PayDate, AccountOKPO, AccountNum, AgentOKPO, AgentAccount, PlusSum, MinusSum, DocNum )\n\r"
                     "select 'ivanov' UserName, 1 CalcStep, PayDate, AccountOKPO, AccountNum, AgentOKPO, AgentAccount, PlusSum, MinusSum, DocNum\n\r"
                     "from bankpayreg\n\r"
                     "where PayDate >= '2006-02-01' and PayDate <= '2006-02-28' and AccountOKPO=305012 and AgentOKPO<>305012\n\r"
                     "union select 'ivanov' UserName, 1 CalcStep,  PayDate, AgentOKPO, AgentAccount, AccountOKPO, AccountNum, MinusSum, PlusSum, DocNum\n\r"
                     "from bankpayreg\n\r"
                     "where PayDate >= '2006-02-01' and PayDate <= '2006-02-28' and AccountOKPO<>305012 and AgentOKPO=305012\n\r"));
    // With a branch prefix and its OKPO 382150, the mirrored half keeps only lines whose account
    // owner is that branch.
    QVERIFY(BudMonthCalc::stageSql("ivanov", "AL", 2006, 2, 305012, 382150)
                .contains("and AccountOKPO=382150 and AgentOKPO=305012\n\runion"));
    // Plans are summed from the 1st through the given day inclusive, grouped and ordered by the
    // five levels.
    QCOMPARE(BudMonthCalc::planSql("AL", 2006, 6, 10),
             QString("select Level1, Level2, Level3, Level4, Level5, Sum(DaySum) ItogSum\n\rfrom budcalendar\n\r"
                     "where ChkDay >= '2006-06-01' and ChkDay <= '2006-06-10'\n\rand PlantPrefix='AL'\n\r"
                     "group by Level1, Level2, Level3, Level4, Level5\n\rorder by Level1, Level2, Level3, Level4, Level5\n\r"));
    // The sum is printed as 1234.5, without padding zeros, and the row is picked by all five
    // levels.
    QCOMPARE(BudMonthCalc::setRowSql("AL", 2006, 6, "MonthPlan", 1234.5, {2, 1, 3, 0, 0}),
             QString("UPDATE bud_month SET MonthPlan = 1234.5 where BudYear = 2006 and BudMonth = 6 and PlantPrefix ='AL' "
                     "and Level1=2 and Level2=1 and Level3=3 and Level4=0 and Level5=0"));
    QCOMPARE(BudMonthCalc::bankPeriodSql("ivanov", "AL", 2006, 6, 20),
             QString("SELECT AccountOKPO, sum(PlusSum) PlusSum, sum(MinusSum) MinusSum\n\rfrom bankpay_calc\n\r"
                     "where UserName='ivanov'\n\r and PayDate >= '2006-06-01' and PayDate <= '2006-06-20'group by AccountOKPO\n\r"));
    // The listed branch OKPOs are excluded on both sides. The mirrored half skips bank 'ПУМБ', so
    // such lines count only from the head company's own statements, as bankMonth's lines show.
    // False groups by party and account.
    QCOMPARE(BudMonthCalc::outsideMoneySql(2006, 6, 10, 305012, {382150, 1351822}, false),
             QString("select AgentOKPO, AccountNum, sum(PlusSum) MoneyPlus, sum(MinusSum) MoneyMinus\n\r"
                     "from (\n\r"
                     "select PayDate, AccountOKPO, AccountNum, AgentOKPO, AgentAccount, DocNum, PlusSum, MinusSum\n\r"
                     "from bankpayreg\n\r"
                     "where PayDate >= '2006-06-01' and PayDate <= '2006-06-10' and AccountOKPO = 305012 "
                     "and AgentOKPO <> AccountOKPO and AgentOKPO  NOT IN( 382150, 1351822 ) \n\r"
                     "union select PayDate, AgentOKPO, AgentAccount, AccountOKPO, AccountNum, DocNum, MinusSum, PlusSum\n\r"
                     "from bankpayreg\n\r"
                     "where PayDate >= '2006-06-01' and PayDate <= '2006-06-10' and BankName <> 'ПУМБ' and AgentOKPO = 305012 "
                     "and AgentOKPO <> AccountOKPO and AccountOKPO  NOT IN( 382150, 1351822 ) \n\r"
                     ") money_lines\n\r"
                     "group by AgentOKPO, AccountNum\n\r"));
    // With no branches the NOT IN filter is left out, and true adds PayDate to the grouping, so
    // sums come per day.
    QVERIFY(BudMonthCalc::outsideMoneySql(2006, 6, 30, 305012, {}, true)
                .endsWith("and AgentOKPO <> AccountOKPO\n\r) money_lines\n\rgroup by PayDate, AgentOKPO, AccountNum"));
    // Adds to item 1.7.<level3>; here Level3 is 4 and the sum 0.
    QCOMPARE(BudMonthCalc::outsidePeriodUpdateSql("", 2006, 6, "Fakt01_10", 4, 0),
             QString("UPDATE bud_month \n\rSET Fakt01_10 = Fakt01_10 + 0 where BudYear = 2006 and BudMonth = 6 and "
                     "PlantPrefix = '' and Level1=1 and Level2=7 and Level3=4 and Level4=0"));
    // True updates the rows of both 1.1 and 2.14 in one statement, which matches branchBankMoney,
    // where one payment adds to both.
    QCOMPARE(BudMonthCalc::bankSumSql("AL", 2006, 6, "D03", 500, true),
             QString("UPDATE bud_month \n\rSET D03 = D03 + 500 where BudYear = 2006 and BudMonth = 6 and PlantPrefix = 'AL'"
                     " and (        (Level1=1 and Level2=1  and Level3=0)       or(Level1=2 and Level2=14 and Level3=0)  ) "));
    // For level 4 it reads rows with Level4 set and Level5 zero, totalled per first three levels:
    // the sums that go into their level-3 parents.
    const QString rollUp = BudMonthCalc::rollUpReadSql("", 2006, 6, 4);
    QVERIFY(rollUp.startsWith("select Level1, Level2, Level3, 0 Level4, 0 Level5,  sum(D01) D01,  sum(D02) D02, "));
    QVERIFY(rollUp.endsWith(" sum(D31) D31, sum(Fakt01_10) Fakt01_10, sum(Fakt01_20) Fakt01_20, sum(MonthFakt) MonthFakt, "
                            "sum(Plan01_10) Plan01_10, sum(Plan01_20) Plan01_20, sum(MonthPlan) MonthPlan  from bud_month "
                            "where Level4 <> 0  and Level5 = 0  and BudYear = 2006 and BudMonth = 6 and PlantPrefix ='' "
                            "group by Level1, Level2, Level3 order by Level1, Level2, Level3"));
    QCOMPARE(BudMonthCalc::deltaSql("AP", 2006, 6),
             QString("UPDATE bud_month \n\rSET Delta10 = Plan01_10 - Fakt01_10,  Delta20 = Plan01_20 - Fakt01_20,  "
                     "MonthDelta = MonthPlan - MonthFakt\n\r where BudYear = 2006 and BudMonth = 6 and PlantPrefix = 'AP'"));
    // A quote in a value cannot end its literal.
    QVERIFY(BudMonthCalc::clearStagingSql("o'neil").endsWith("UserName='o\\'neil'"));
}

void TestBudMonthCalc::choice()
{
    const QStringList prefixes{"", "AL", "AP"};
    // Index 2 picks "AP", month index 4 gives month 5, and the year is parsed from the text.
    auto c = BudMonthCalc::ReadBudMonthChoice(prefixes, 2, 4, "2006", QDate(2026, 12, 13));
    QCOMPARE(c.P, QString("AP"));
    QCOMPARE(c.M, 5);
    QCOMPARE(c.Y, 2006);
    // Index 0 gives the empty prefix (company view); month index -1 gives the month of the given
    // date, 12 here.
    c = BudMonthCalc::ReadBudMonthChoice(prefixes, 0, -1, "2026", QDate(2026, 12, 13));
    QCOMPARE(c.P, QString());
    QCOMPARE(c.M, 12);
}

void TestBudMonthCalc::monthLength_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::newRow("28") << 2006 << 2;
    // 2008 is a leap year, so February has 29 days.
    QTest::newRow("29") << 2008 << 2;
    QTest::newRow("30") << 2006 << 4;
    QTest::newRow("31") << 2006 << 5;
}

void TestBudMonthCalc::monthLength()
{
    QFETCH(int, year);
    QFETCH(int, month);
    const QDate first(year, month, 1);
    const int days = first.daysInMonth();
    QStringList rows;
    // One payment of 1 and a plan of 2 on every day, and the days around the month.
    for (QDate d = first.addDays(-1); d <= first.addDays(days); d = d.addDays(1)) {
        rows.append(pay("AL", d.toString(Qt::ISODate), 1, "2.1.2", 1));
        rows.append(plan("AL", d.toString(Qt::ISODate), "2.1.2", 2));
    }
    TestDb::exec(m_db, rows);
    compute("AL", year, month);

    // One payment of 1 per day, so the month fact equals the day count: 28 for February 2006, not
    // 30.
    QCOMPARE(cell("AL", year, month, "2.1.2", "MonthFakt"), double(days));
    QCOMPARE(cell("AL", year, month, "2.1.2", "MonthPlan"), 2.0 * days);
    // Days 1–10 give 10 × 1; Plan01_20 below is days 1–20 × 2 = 40.
    QCOMPARE(cell("AL", year, month, "2.1.2", "Fakt01_10"), 10.0);
    QCOMPARE(cell("AL", year, month, "2.1.2", "Plan01_20"), 40.0);
    // MonthDelta is plan minus fact: 2·days − days = days.
    QCOMPARE(cell("AL", year, month, "2.1.2", "MonthDelta"), double(days));
    QCOMPARE(cell("AL", year, month, "2.1.2", BudMonthCalc::dayColumn(days)), 1.0);
    // Day columns past the month's end hold 0, not NULL, e.g. D29–D31 for February 2006.
    for (int d = days + 1; d <= 31; ++d)
        QCOMPARE(cell("AL", year, month, "2.1.2", BudMonthCalc::dayColumn(d)), 0.0);
    // The leaf's sum is rolled up to the top level "2".
    QCOMPARE(cell("AL", year, month, "2", "MonthFakt"), double(days));
    CHECK_PERIODS_MATCH_DAYS(m_c, "AL", year, month);
}

void TestBudMonthCalc::paymentsPlansAndRollUp()
{
    TestDb::exec(m_db, {
        pay("AL", "2006-06-15", 1, "2.1.1.1.1", 100),
        pay("KD", "2006-06-15", 1, "2.1.1.1.1", 50, 1), // forbidden
        pay("KD", "2006-06-07", 2, "2.5", 70),           // item valid from the 5th: no row
        plan("AL", "2006-06-02", "2.1", 999),           // a parent's own plan, replaced by its children's
        plan("AL", "2006-06-05", "2.1.1.1.1", 30),
        plan("KD", "2006-06-25", "2.1.2", 20),
        pay("KD", "2006-06-25", 3, "2.1", 5),            // a parent's own fact, kept
    });
    // The empty prefix is the company view, which takes payments of every plant: AL's 100 appears
    // here.
    compute("", 2006, 6);

    QCOMPARE(cell("", 2006, 6, "2.1.1.1.1", "D15"), 100.0);
    // The 15th falls in the second ten days, so Fakt01_10 is 0 and Fakt01_20 is 100.
    QCOMPARE(cell("", 2006, 6, "2.1.1.1.1", "Fakt01_10"), 0.0);
    QCOMPARE(cell("", 2006, 6, "2.1.1.1.1", "Fakt01_20"), 100.0);
    QCOMPARE(cell("", 2006, 6, "2.1.1.1.1", "MonthFakt"), 100.0);
    QCOMPARE(cell("", 2006, 6, "2.1.1.1.1", "Plan01_10"), 30.0);
    // 30 planned minus 100 paid gives −70.
    QCOMPARE(cell("", 2006, 6, "2.1.1.1.1", "MonthDelta"), -70.0);
    // Item 2.5 starts on the 5th; it gets no row, so its payment is not counted anywhere.
    QVERIFY(qIsNaN(cell("", 2006, 6, "2.5", "MonthFakt")));
    // Roll-up: every level carries its children, the parent keeps its own fact, its plan is replaced.
    for (const QString code : {"2.1.1.1", "2.1.1"}) {
        QCOMPARE(cell("", 2006, 6, code, "MonthFakt"), 100.0);
        QCOMPARE(cell("", 2006, 6, code, "D15"), 100.0);
        QCOMPARE(cell("", 2006, 6, code, "Plan01_10"), 30.0);
    }
    // AL's 100 from the leaf plus KD's own 5 booked on 2.1 itself; the flagged 50 is left out.
    QCOMPARE(cell("", 2006, 6, "2.1", "MonthFakt"), 105.0);
    QCOMPARE(cell("", 2006, 6, "2.1", "D25"), 5.0);
    // Plans 30 (AL) + 20 (KD) from the children; 2.1's own 999 is dropped.
    QCOMPARE(cell("", 2006, 6, "2.1", "MonthPlan"), 50.0);
    QCOMPARE(cell("", 2006, 6, "2.1", "Plan01_10"), 30.0);
    QCOMPARE(cell("", 2006, 6, "2", "MonthFakt"), 105.0);
    QCOMPARE(cell("", 2006, 6, "2", "MonthPlan"), 50.0);
    // The plan on the 5th (30) falls within the first twenty days, but the 20 on the 25th does
    // not; the fact is 100, since the 5 is also on the 25th.
    QCOMPARE(cell("", 2006, 6, "2", "Delta20"), 30.0 - 100.0);
    // Differences everywhere, leaves and parents alike.
    QCOMPARE(m_c.fetch("select count(*) from bud_month where Delta10 <> Plan01_10 - Fakt01_10 or "
                       "Delta20 <> Plan01_20 - Fakt01_20 or MonthDelta <> MonthPlan - MonthFakt")
                 .rows[0][0]
                 .toInt(),
             0);
    // Codes and names of the rows.
    const auto names = m_c.fetch("select LevelCode, LevelName from bud_month where Level1=2 and Level2=1 and Level3=1 "
                                 "and Level4=0");
    // The code is always written with five parts.
    QCOMPARE(names.rows[0][0].toString(), QString("2.1.1.0.0"));
    const QString pad(3, QChar(0x00A0));
    // For this depth-3 item the name has two padding blocks of three no-break spaces before it and
    // one after.
    QCOMPARE(names.rows[0][1].toString(), pad + pad + "Мука" + pad);
    // Only the branch's own payments in the branch view.
    compute("KD", 2006, 6);
    // AL's payment is not in KD's view; KD keeps only its own 5, without the flagged 50 or the 2.5
    // payment.
    QCOMPARE(cell("KD", 2006, 6, "2.1.1.1.1", "MonthFakt"), 0.0);
    QCOMPARE(cell("KD", 2006, 6, "2", "MonthFakt"), 5.0);
    // Computing KD deletes only KD's rows. The company view keeps its 14 rows, one per item valid
    // on June 1: 1.7.1, 1.9 and 2.5 have none.
    QCOMPARE(rowCount("", 2006, 6), 14); // the company view is untouched
    CHECK_PERIODS_MATCH_DAYS(m_c, "", 2006, 6);
    CHECK_PERIODS_MATCH_DAYS(m_c, "KD", 2006, 6);
}

// The transfers of one month between the head company (100) and branch AL (200), and money from
// an outside party (999).
void TestBudMonthCalc::bankMonth(int M)
{
    // Zero-padded month, so dates read "2006-06-03".
    const QString m = QString("2006-%1-").arg(M, 2, 10, QLatin1Char('0'));
    TestDb::exec(m_db, {
        // AL pays the head company on the 3rd: on both statements, counted once.
        bank("Аваль", m + "03", 200, "26002", 100, "26001", 0, 500, "7"),
        bank("Аваль", m + "03", 100, "26001", 200, "26002", 500, 0, "7"),
        // The head company pays AL on the 12th.
        bank("Аваль", m + "12", 100, "26001", 200, "26002", 0, 300, "8"),
        // Outside party: on the head company's statements, to an ordinary and a transit account ...
        bank("Аваль", m + "04", 100, "26001", 999, "26999", 70, 0, "1"),
        bank("ПУМБ", m + "04", 100, "90011", 999, "26999", 40, 0, "2"),
        // ... on its own statement (the receiving account is the head company's transit account) ...
        bank("Аваль", m + "14", 999, "26999", 100, "90012", 0, 25, "3"),
        // ... and on its own statement with 'ПУМБ', which only the head company's statements count.
        bank("ПУМБ", m + "14", 999, "26999", 100, "90011", 0, 11, "4"),
    });
}

// Rows show that the item for branch money depends on the view and the month: 1.1 in the company
// view, and in AP's view 1.8 from June or 1.9 until May.
void TestBudMonthCalc::companyBankMoney_data()
{
    QTest::addColumn<QString>("P");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("item");
    QTest::newRow("company") << "" << 6 << "1.1";
    QTest::newRow("AP June") << "AP" << 6 << "1.8";
    QTest::newRow("AP May") << "AP" << 5 << "1.9";
}

void TestBudMonthCalc::companyBankMoney()
{
    QFETCH(QString, P);
    QFETCH(int, month);
    QFETCH(QString, item);
    bankMonth(month);
    // The head company's own register, and a branch's.
    const QString day5 = QString("2006-%1-05").arg(month, 2, 10, QLatin1Char('0'));
    TestDb::exec(m_db, {pay("AP", day5, 1, "2.1.2", 33), pay("AL", day5, 1, "2.1.2", 11)});
    compute(P, 2006, month);

    // The company view adds AP's 33 and AL's 11; AP's own view has only its 33.
    QCOMPARE(cell(P, 2006, month, "2.1.2", "D05"), P.isEmpty() ? 44.0 : 33.0);
    QCOMPARE(cell(P, 2006, month, "2", "MonthFakt"), P.isEmpty() ? 44.0 : 33.0);
    // AL's 500 paid on the 3rd appears on two statements but is booked once.
    QCOMPARE(cell(P, 2006, month, item, "D03"), 500.0);
    QCOMPARE(cell(P, 2006, month, item, "Fakt01_10"), 500.0);
    QCOMPARE(cell(P, 2006, month, item, "MonthFakt"), 500.0);
    // The 300 the head company paid AL on the 12th is not booked in the head company's view.
    QCOMPARE(cell(P, 2006, month, "2.14", "MonthFakt"), 0.0); // paid money is not booked here
    QCOMPARE(cell(P, 2006, month, "1.7.4", "D04"), 70.0);
    QCOMPARE(cell(P, 2006, month, "1.7.4", "MonthFakt"), 70.0);
    // The 40 reached the head company's 'ПУМБ' account; the 25 of the 14th is seen only on the
    // outside party's statement. The 11 on its 'ПУМБ' statement is not counted, so 1.7.2 totals
    // 65.
    QCOMPARE(cell(P, 2006, month, "1.7.2", "D04"), 40.0);
    QCOMPARE(cell(P, 2006, month, "1.7.2", "D14"), 25.0);
    QCOMPARE(cell(P, 2006, month, "1.7.2", "Fakt01_10"), 40.0);
    QCOMPARE(cell(P, 2006, month, "1.7.2", "MonthFakt"), 65.0);
    // 1.7 = 70 (1.7.4) + 65 (1.7.2) = 135; level 1 adds the 500 to reach 635.
    QCOMPARE(cell(P, 2006, month, "1.7", "MonthFakt"), 135.0);
    QCOMPARE(cell(P, 2006, month, "1", "MonthFakt"), 635.0);
    QCOMPARE(cell(P, 2006, month, "1", "D03"), 500.0);
    // The staged lines stay for the user: seven lines with the head company, one seen twice.
    QCOMPARE(m_c.fetch("select count(*) from bankpay_calc where UserName='petrov' and CalcStep=2").rows[0][0].toInt(), 6);
    // All staged rows belong to this user and step 2, so no step-1 rows are left after the
    // computation.
    QCOMPARE(m_c.fetch("select count(*) from bankpay_calc").rows[0][0].toInt(), 6);
    CHECK_PERIODS_MATCH_DAYS(m_c, P, 2006, month);
}

void TestBudMonthCalc::branchBankMoney_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("item");
    // The item for money from the head company is 1.6 once it starts in June, and 1.7 in May.
    QTest::newRow("June") << 6 << "1.6";
    QTest::newRow("May") << 5 << "1.7";
}

void TestBudMonthCalc::branchBankMoney()
{
    QFETCH(int, month);
    QFETCH(QString, item);
    bankMonth(month);
    compute("AL", 2006, month);

    // The 300 received on the 12th falls in the second ten days: 0 up to the 10th, 300 up to the
    // 20th.
    QCOMPARE(cell("AL", 2006, month, item, "D12"), 300.0);
    QCOMPARE(cell("AL", 2006, month, item, "Fakt01_10"), 0.0);
    QCOMPARE(cell("AL", 2006, month, item, "Fakt01_20"), 300.0);
    QCOMPARE(cell("AL", 2006, month, item, "MonthFakt"), 300.0);
    // A payment to the head company adds to both 1.1 and 2.14.
    for (const QString code : {"1.1", "2.14"}) {
        QCOMPARE(cell("AL", 2006, month, code, "D03"), 500.0);
        QCOMPARE(cell("AL", 2006, month, code, "Fakt01_10"), 500.0);
        QCOMPARE(cell("AL", 2006, month, code, "MonthFakt"), 500.0);
    }
    QCOMPARE(cell("AL", 2006, month, "1.7.2", "MonthFakt"), 0.0); // no outside money in a branch
    // 500 on 1.1 plus 300 received gives 800; level 2 holds only the 500 on 2.14.
    QCOMPARE(cell("AL", 2006, month, "1", "MonthFakt"), 800.0);
    QCOMPARE(cell("AL", 2006, month, "1", "D12"), 300.0);
    QCOMPARE(cell("AL", 2006, month, "2", "MonthFakt"), 500.0);
    CHECK_PERIODS_MATCH_DAYS(m_c, "AL", 2006, month);
}

void TestBudMonthCalc::noOtherBranches()
{
    bankMonth(6);
    // With FILIAL 0 everywhere there are no branches, and AL is treated as an outside party.
    TestDb::exec(m_db, {"update plantlist set FILIAL=0"});
    compute("", 2006, 6);
    QCOMPARE(cell("", 2006, 6, "1.1", "MonthFakt"), 500.0);
    // Every counter-party is an outside party now, AL too: its 500 of the 3rd is on both
    // statements and counts once, whatever else the head company's statements show with AL
    // (the 300 paid to it on the 12th).
    QCOMPARE(cell("", 2006, 6, "1.7.4", "D03"), 500.0);
    QCOMPARE(cell("", 2006, 6, "1.7.4", "D04"), 70.0);
    QCOMPARE(cell("", 2006, 6, "1.7.4", "Fakt01_10"), 570.0);
    QCOMPARE(cell("", 2006, 6, "1.7.4", "Fakt01_20"), 570.0);
    QCOMPARE(cell("", 2006, 6, "1.7.4", "MonthFakt"), 570.0);
    QCOMPARE(cell("", 2006, 6, "1.7.2", "MonthFakt"), 65.0);
    // 1.1's 500, 1.7.4's 570 and 1.7.2's 65 add up at level 1.
    QCOMPARE(cell("", 2006, 6, "1", "MonthFakt"), 500.0 + 570.0 + 65.0);
    CHECK_PERIODS_MATCH_DAYS(m_c, "", 2006, 6);
}

void TestBudMonthCalc::branchWithoutCode_data()
{
    QTest::addColumn<QString>("P");
    QTest::newRow("empty code") << "XX";
    QTest::newRow("no plantlist row") << "ZZ";
}

// XX has a NULL OKPO and ZZ has no plantlist row. The branch's own payments are counted, but no
// bank money is booked and nothing is staged.
void TestBudMonthCalc::branchWithoutCode()
{
    QFETCH(QString, P);
    bankMonth(6);
    TestDb::exec(m_db, {pay(P, "2006-06-02", 1, "2.1.2", 9)});
    compute(P, 2006, 6);
    QCOMPARE(cell(P, 2006, 6, "2", "MonthFakt"), 9.0);
    QCOMPARE(cell(P, 2006, 6, "1", "MonthFakt"), 0.0);
    QCOMPARE(m_c.fetch("select count(*) from bankpay_calc").rows[0][0].toInt(), 0);
}

void TestBudMonthCalc::emptyLevelLeftOut()
{
    // A payment with Level3 NULL and a plan with Level2 NULL are left out at every level: level 2
    // stays at 9, not 49, and its plan at 0, not 15.
    TestDb::exec(m_db, {pay("AL", "2006-06-02", 1, "2.1.2", 9),
                        "insert into daydata (PlantPrefix, PAY_DATA, NPP, PAY_SUM, Level1, Level2, Level3, Flags) "
                        "values ('AL','2006-06-02',2,40,2,1,NULL,0)",
                        "insert into BudCalendar values (2,NULL,0,0,0,'2006-06-02',15,'AL')"});
    compute("AL", 2006, 6);
    QCOMPARE(cell("AL", 2006, 6, "2", "MonthFakt"), 9.0);
    QCOMPARE(cell("AL", 2006, 6, "2", "MonthPlan"), 0.0);
}

void TestBudMonthCalc::failureLeavesMonthAsBefore()
{
    bankMonth(6);
    TestDb::exec(m_db, {pay("AL", "2006-06-15", 1, "2.1.1.1.1", 100)});
    compute("", 2006, 6);
    // Snapshots of the month and of the staging table after a successful computation.
    const QStringList month = dump("bud_month");
    const QStringList staged = dump("bankpay_calc");
    QVERIFY(!month.isEmpty());

    // New data, and a statement of the roll-up fails.
    TestDb::exec(m_db, {pay("AL", "2006-06-16", 2, "2.1.1.1.1", 40)});
    BudMonthCalc calc(m_c, user, mainOkpo);
    int sent = 0;
    // The hook sees each statement's text before it is sent; throwing from it stands in for a
    // server error on that statement.
    calc.setStatementHook([&](const QString &sql) {
        ++sent;
        // Throws on the first statement that adds to D01.
        if (sql.contains(" SET D01 = D01 + "))
            throw SqlError("injected failure", 0, sql);
    });
    QVERIFY_THROWS_EXCEPTION(SqlError, calc.CalcBudMonth("", 2006, 6));
    // More than 20 statements ran before the failure, so earlier writes existed and had to be
    // undone.
    QVERIFY(sent > 20);
    // The error left no open transaction on the connection; both tables equal their snapshots.
    QVERIFY(!m_c.inTransaction());
    QCOMPARE(dump("bud_month"), month);
    QCOMPARE(dump("bankpay_calc"), staged);
    // The connection works on, and the next computation sees the new payment.
    compute("", 2006, 6);
    // 100 + 40: the new payment of the 16th is now counted.
    QCOMPARE(cell("", 2006, 6, "2", "MonthFakt"), 140.0);
}

void TestBudMonthCalc::sameMonthIsLocked()
{
    // Another user's computation of the month holds its lock on a connection of its own.
    Connection holder;
    TestDb::connect(holder, m_db);
    // The server lock is named quillary.bud_month.<year>.<month>.<prefix>. With timeout 0, 1 means
    // the holder got it.
    QCOMPARE(holder.fetch("select GET_LOCK('quillary.bud_month.2006.6.AL', 0)").rows[0][0].toInt(), 1);
    const QString holderLogin = holder.fetch("select substring_index(user(), '@', 1)").rows[0][0].toString();
    // The waiting computation's statements may take 2 s at most; it waits longer than that.
    Connection waiting;
    // Set before connecting; a single statement that blocked for the whole 3-second wait would
    // fail.
    waiting.setIoTimeout(2);
    TestDb::connect(waiting, m_db);
    TestDb::exec(m_db, {pay("AL", "2006-06-02", 1, "2.1.2", 9)});

    BudMonthCalc calc(waiting, user, mainOkpo);
    QStringList holders;
    QList<int> waited;
    // Called with the holder's login and the seconds waited so far. On the third call the holder
    // releases, so the wait ends after about 3 s.
    calc.setLockWaitHook([&](const QString &who, int seconds) {
        holders.append(who);
        waited.append(seconds);
        QCOMPARE(rowCount("AL", 2006, 6), 0); // nothing written while it waits
        if (holders.size() == 3)
            holder.execute("do RELEASE_LOCK('quillary.bud_month.2006.6.AL')");
    });
    QList<int> seen;
    calc.setStatementHook([&](const QString &sql) {
        // Runs once, on the first delete from bud_month, when the calculator holds the lock.
        if (!sql.startsWith("delete from bud_month") || !seen.isEmpty())
            return;
        // While one computation runs, another one of the same month cannot start; another month can.
        seen.append(holder.fetch("select GET_LOCK('quillary.bud_month.2006.6.AL', 0)").rows[0][0].toInt());
        seen.append(holder.fetch("select GET_LOCK('quillary.bud_month.2006.7.AL', 0)").rows[0][0].toInt());
        holder.execute("do RELEASE_LOCK('quillary.bud_month.2006.7.AL')");
    });
    try {
        calc.CalcBudMonth("AL", 2006, 6);
    } catch (const SqlError &e) {
        QFAIL(qPrintable(e.message() + "\n" + e.statement()));
    }
    QCOMPARE(holders, QStringList(3, holderLogin));
    QCOMPARE(waited, (QList<int>{1, 2, 3}));
    QCOMPARE(seen, (QList<int>{0, 1}));
    QCOMPARE(cell("AL", 2006, 6, "2", "MonthFakt"), 9.0);
    // Released at the end.
    QCOMPARE(holder.fetch("select GET_LOCK('quillary.bud_month.2006.6.AL', 0)").rows[0][0].toInt(), 1);
    holder.execute("do RELEASE_LOCK('quillary.bud_month.2006.6.AL')");
}

void TestBudMonthCalc::monthRowKeepsComputationsApart()
{
    // A computation on another node of a cluster holds no server lock here, only the month's row
    // in its transaction: this one waits for that transaction before it writes the month.
    TestDb::exec(m_db, {pay("AL", "2006-06-02", 1, "2.1.2", 9)});
    std::atomic<bool> rowTaken{false}, committed{false};
    // Takes the month's row in month_lock inside an open transaction, without taking the server
    // lock. It then polls InnoDB lock waits every 10 ms, up to about 10 s, until the computation
    // is blocked on that row, and commits.
    std::thread other([&] {
        Connection c;
        TestDb::connect(c, m_db);
        Transaction t(c);
        // monthRowSql takes the lock name already quoted.
        c.execute(BudMonthCalc::monthRowSql("'quillary.bud_month.2006.6.AL'", "ivanov"));
        rowTaken = true;
        for (int i = 0; i < 1000; ++i) {
            if (c.fetch("select count(*) from information_schema.INNODB_LOCK_WAITS").rows[0][0].toInt() > 0)
                break;
            QThread::msleep(10);
        }
        // Set before commit: the computation stays blocked until the commit, so when it writes,
        // this flag is already true.
        committed = true;
        t.commit();
    });
    // The computation must start only after the row is held, or it would not have to wait.
    while (!rowTaken)
        QThread::msleep(5);
    BudMonthCalc calc(m_c, user, mainOkpo);
    bool writtenAfterTheOther = false;
    calc.setStatementHook([&](const QString &sql) {
        if (sql.startsWith("delete from bud_month"))
            writtenAfterTheOther = committed;
    });
    QString error;
    try {
        calc.CalcBudMonth("AL", 2006, 6);
    } catch (const SqlError &e) {
        error = e.message();
    }
    other.join();
    QCOMPARE(error, QString());
    QVERIFY(writtenAfterTheOther);
    QCOMPARE(cell("AL", 2006, 6, "2", "MonthFakt"), 9.0);
    // After the computation, the row names this user as holder.
    QCOMPARE(m_c.fetch("select Holder from month_lock where LockName='quillary.bud_month.2006.6.AL'").rows[0][0].toString(),
             user);
}

void TestBudMonthCalc::withoutMonthLockTable()
{
    // A database made before the table computes with the server lock alone.
    TestDb::exec(m_db, {pay("AL", "2006-06-02", 1, "2.1.2", 9), "drop table month_lock"});
    BudMonthCalc calc(m_c, user, mainOkpo);
    QString error;
    try {
        calc.CalcBudMonth("AL", 2006, 6);
    } catch (const SqlError &e) {
        error = e.message();
    }
    // Recreated before the checks, so a failing check does not leave later tests without the
    // table.
    TestDb::exec(m_db, {"create table month_lock (LockName VARCHAR(64) NOT NULL, Holder VARCHAR(80) NOT NULL DEFAULT '',"
                        " TakenAt DATETIME, PRIMARY KEY (LockName)) ENGINE=InnoDB"});
    QCOMPARE(error, QString());
    QCOMPARE(cell("AL", 2006, 6, "2", "MonthFakt"), 9.0);
}

// The tests run without a GUI; the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_GUILESS_MAIN(TestBudMonthCalc)
#include "tst_budmonthcalc.moc"
