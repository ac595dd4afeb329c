/*
 * Tests the budget view and the payment calendar view without widgets, on a freshly created
 * database. Static SQL builders and text formatters are compared with exact strings. ReloadBudget
 * and LoadBudMonthView run against a small fixture that init re-inserts before each test. The
 * session, built once, supplies the all-branches caption and index-aligned prefix and OKPO lists,
 * whose indexes the tests pass to ReloadBudget. Calendar rows come from fillMonth, which each
 * calendar test calls after init has emptied bud_month.
 */
#include "TestDb.h"
#include "budget/BudMonthView.h"
#include "budget/BudgetView.h"
#include "data/Connection.h"
#include "data/SqlError.h"
#include "data/DataSet.h"
#include "shell/Session.h"

#include <QtTest>

// The budget of an interval (plan, fact, bank income, calculated fields) and the payment calendar
// view of a month (filters, percentages, colour rule, edits) against a small fixture.
class TestBudgetView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void statementTexts_data();
    void statementTexts();
    void bankTotalText_data();
    void bankTotalText();
    void codeText();
    void interval();
    void budgetRows_data();
    void budgetRows();
    void bankTotalByBranch_data();
    void bankTotalByBranch();
    void percentRoundsToOneDecimal_data();
    void percentRoundsToOneDecimal();

    void monthViewFilters_data();
    void monthViewFilters();
    void monthViewPercentAndColour();
    void monthViewEdit();
    void monthViewEditOfVanishedRow();
    void years();

private:
    // Row of `set` whose KindCode is `code`; -1 when none.
    static int rowOf(const DataSet &set, const QString &code);

    QString m_db;
    Connection m_c;
    // Shared by every view the tests build; budgetRows changes its ServerVersion, so later tests
    // see the last value set.
    Session m_session;
};

void TestBudgetView::initTestCase()
{
    m_db = TestDb::createFresh("qt_budgetview");
    TestDb::connect(m_c, m_db);
    m_session.settings.MainOKPO = "100";
    m_session.settings.AllPlantsStr = "Все хлебокомбинаты";
    // Index-aligned lists: 1 is AL with the OKPO that plantlist also holds, 2 has an empty OKPO, 3
    // a short one.
    m_session.PlantPrefixList = {"", "AL", "XX", "SH"};
    m_session.PlantOkpoList = {"", "200000", "", "123"};
}

void TestBudgetView::init()
{
    // Every test table is emptied and refilled, so the deletions, inserts and edits made by one
    // test cannot reach the next.
    TestDb::exec(m_db, {
        "delete from plantlist", "delete from KindList", "delete from daydata", "delete from BudCalendar",
        "delete from BankPayReg", "delete from bud_month",
        "insert into plantlist (SENDPREFIX, PLANT_NAME, OKPO, FILIAL) values ('AL','Алчевский',200000,1),"
        " ('KD','Краснодонский',300000,1)",
        "insert into KindList values (1,0,0,0,0,'Поступления',NULL,NULL,NULL,NULL,'2000-01-01','2099-12-31'),"
        " (1,1,0,0,0,'Поступления','Выручка',NULL,NULL,NULL,'2000-01-01','2099-12-31'),"
        " (2,0,0,0,0,'Расходы',NULL,NULL,NULL,NULL,'2000-01-01','2099-12-31'),"
        " (2,1,0,0,0,'Расходы','Сырье',NULL,NULL,NULL,'2000-01-01','2099-12-31'),"
        " (2,1,10,0,0,'Расходы','Сырье','Мука',NULL,NULL,'2000-01-01','2099-12-31'),"
        " (2,2,0,0,0,'Расходы','Энергия',NULL,NULL,NULL,'2000-01-01','2099-12-31'),"
        " (2,3,0,0,0,'Расходы','Новая',NULL,NULL,NULL,'2006-06-10','2099-12-31')",
        // Fact: allowed and forbidden payments.
        "insert into daydata (PlantPrefix, PAY_DATA, NPP, PAY_SUM, Level1, Level2, Level3, Level4, Level5, Flags) values"
        " ('AL','2006-06-05',1,150,2,1,10,0,0,0), ('AL','2006-06-05',2,999,2,1,10,0,0,1),"
        " ('KD','2006-06-06',1,40,2,2,0,0,0,0), ('AL','2006-06-06',3,77,1,0,0,0,0,0),"
        " ('AL','2006-06-12',4,5,2,3,0,0,0,0), ('AL','2006-06-06',5,60,1,1,0,0,0,0)",
        // Plan: 100 on flour (fact above plan), 40 on energy (fact equal to plan).
        "insert into BudCalendar values (2,1,10,0,0,'2006-06-05',100,'AL'), (2,2,0,0,0,'2006-06-06',40,'KD'),"
        " (1,1,0,0,0,'2006-06-06',80,'AL')",
        // Money received from outside parties, the head company's own transfer left out.
        "insert into BankPayReg (PayDate, AccountOKPO, AgentOKPO, PlusSum, MinusSum) values"
        " ('2006-06-05',200000,555,1000.5,0), ('2006-06-06',300000,556,500,0), ('2006-06-06',200000,100,7000,0),"
        " ('2006-06-06',100,557,3000,0)",
    });
}

// Linear scan for the first match; codes take the padded form that codeText produces, such as " 2.
// 1.10. 0. 0".
int TestBudgetView::rowOf(const DataSet &set, const QString &code)
{
    for (int row = 0; row < set.rowCount(); ++row)
        if (set.value(row, "KindCode").toString() == code)
            return row;
    return -1;
}

void TestBudgetView::statementTexts_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("planLevel");
    QTest::addColumn<QString>("dataLevel");
    const QString concat = "CONCAT(KindList.Level1, '.', KindList.Level2, '.', KindList.Level3, '.', KindList.Level4, "
                           "'.', KindList.Level5)";
    // The two data rows expect different SQL for the level column: version 4 uses Left with length
    // 15, version 5 uses RPAD with the passed width 17. The data variant has extra spaces inside
    // the parentheses.
    QTest::newRow("4") << 4 << "Left(" + concat + ", 15) Level,\n\r" << "Left( " + concat + ", 15) Level,\n\r";
    QTest::newRow("5") << 5 << "RPAD(" + concat + ", 17, ' ') Level,\n\r" << "RPAD( " + concat + ", 17, ' ' ) Level,\n\r";
}

void TestBudgetView::statementTexts()
{
    QFETCH(int, version);
    QFETCH(QString, planLevel);
    QFETCH(QString, dataLevel);
    // The builders are compared character by character, including the "\n\r" separators, so any
    // whitespace change fails these checks.
    QCOMPARE(BudgetView::planLevelExpr(version, 17), planLevel);
    QCOMPARE(BudgetView::dataLevelExpr(version, 17), dataLevel);

    const QDate a(2006, 6, 1), b(2006, 6, 30);
    QCOMPARE(BudgetView::planSql(planLevel, "AL", a, b),
             "select \n\rKindList.Level1, KindList.Level2, KindList.Level3, KindList.Level4, KindList.Level5,\n\r"
                 + planLevel
                 + "SUM(BudCalendar.DaySum) PlanSum\n\rfrom KindList\n\rleft outer join BudCalendar on\n\r"
                   "BudCalendar.Level1 = KindList.Level1 and\n\rBudCalendar.Level2 = KindList.Level2 and\n\r"
                   "BudCalendar.Level3 = KindList.Level3 and\n\rBudCalendar.Level4 = KindList.Level4 and\n\r"
                   "BudCalendar.Level5 = KindList.Level5 and\n\rBudCalendar.ChkDay >= '2006-06-01' and\n\r"
                   "BudCalendar.ChkDay <= '2006-06-30'\n\r and BudCalendar.PlantPrefix='AL'\n\r"
                   " where KindList.StartDate <= '2006-06-01' and KindList.StopDate >= '2006-06-30' group by "
                   "KindList.Level1, KindList.Level2, KindList.Level3, KindList.Level4, KindList.Level5");
    // Branch index 0 puts the given caption in as a literal PlantName; index 1 takes the name from
    // plantlist, as the following check shows.
    const QString data = BudgetView::dataSql(BudgetView::branchPart(0, "Все"), dataLevel, "NULL", "", a, b, false);
    QVERIFY(data.startsWith("SELECT 'Все' PlantName,\n\rKindList.Level1, KindList.Level2, KindList.Level3, "
                            "KindList.Level4, KindList.Level5,\n\r" + dataLevel + "Left( CONCAT(\n\r"));
    QVERIFY(data.contains(") ), 200 ) Name,\n\rIF(KindList.Name2 IS NULL AND KindList.Level1 = 1, NULL, "
                          "SUM(daydata.PAY_SUM)) PaySum\n\rfrom KindList\n\rleft outer join daydata on\n\r"
                          "daydata.PAY_DATA >= '2006-06-01' and\n\rdaydata.PAY_DATA <= '2006-06-30' and\n\r"));
    QVERIFY(data.endsWith("daydata.Level5 = KindList.Level5 and\n\r daydata.Flags = 0 \n\r"
                          "left outer join plantlist on daydata.PlantPrefix = plantlist.SENDPREFIX\n\r"
                          " where KindList.StartDate <= '2006-06-01' and KindList.StopDate >= '2006-06-30' \n\r"
                          " AND KindList.Level1 <> 1 group by KindList.Level1, KindList.Level2, KindList.Level3, "
                          "KindList.Level4, KindList.Level5\n\r"));
    QCOMPARE(BudgetView::branchPart(1, "Все"), QString("daydata.PlantPrefix, plantlist.Plant_Name PlantName,\n\r"));
    // A non-numeric account argument gives an "AccountOKPO <>" condition, while a numeric one
    // gives "AccountOKPO =" with that number.
    QCOMPARE(BudgetView::bankTotalSql("X", "305012", a, b),
             QString("select sum(PlusSum) TotalPlus from bankpayreg\rwhere AgentOKPO <> 305012\r and AccountOKPO <> "
                     "305012\rand PayDate >= '2006-06-01' and PayDate <= '2006-06-30'"));
    QVERIFY(BudgetView::bankTotalSql("382150", "305012", a, b).contains("\r and AccountOKPO = 382150\r"));
}

void TestBudgetView::bankTotalText_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("text");
    // Both zero and 0.4 are written as NULL; the larger cases show ties going to the even
    // neighbour and a fixed two decimals.
    QTest::newRow("zero") << 0.0 << "NULL";
    QTest::newRow("small") << 0.4 << "NULL";
    QTest::newRow("tie down to even") << 1234.5 << "1234.00";
    QTest::newRow("tie up to even") << 1235.5 << "1236.00";
    QTest::newRow("above tie") << 1234.51 << "1235.00";
    QTest::newRow("large") << 123456789.0 << "123456789.00";
}

void TestBudgetView::bankTotalText()
{
    QFETCH(double, total);
    QFETCH(QString, text);
    QCOMPARE(BudgetView::bankTotalText(total), text);
}

void TestBudgetView::codeText()
{
    // Each level is right-aligned in two characters and joined by dots; in the second case the
    // null third level ends the code, so the 4 after it is dropped.
    QVariant l[5] = {1, 2, 10, 0, 0};
    QCOMPARE(BudgetView::codeText(l), QString(" 1. 2.10. 0. 0"));
    QVariant m[5] = {2, 1, QVariant(), 4, 0};
    QCOMPARE(BudgetView::codeText(m), QString(" 2. 1."));
}

void TestBudgetView::interval()
{
    BudgetView view(&m_c, m_session);
    view.BudgetPeriodStart = view.BudgetPeriodEnd = QDate(2006, 6, 5);
    QCOMPARE(view.intervalText(), QString("за 05.06.2006"));
    view.BudgetPeriodEnd = QDate(2006, 6, 30);
    QCOMPARE(view.intervalText(), QString("за период с 05.06.2006 по 30.06.2006"));
}

void TestBudgetView::budgetRows_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("server 4") << 4;
    QTest::newRow("server 5") << 5;
}

void TestBudgetView::budgetRows()
{
    QFETCH(int, version);
    // Sets the version before building the view, so the view reads the level-column form from the
    // session.
    m_session.ServerVersion = version;
    BudgetView view(&m_c, m_session);
    view.BudgetPeriodStart = QDate(2006, 6, 1);
    view.BudgetPeriodEnd = QDate(2006, 6, 30);
    view.ReloadBudget(0);
    const DataSet &exp = *view.SQLClientDataSetBudget();
    const DataSet &inc = *view.SQLClientDataSetBudgetPlus();

    // An item valid from the 10th is not in the interval's budget.
    QCOMPARE(exp.rowCount(), 4);
    QCOMPARE(rowOf(exp, " 2. 3. 0. 0. 0"), -1);
    QCOMPARE(view.SQLClientDataSetBudPlan()->rowCount(), 6);
    // Flour: the forbidden payment does not count; fact above plan.
    int row = rowOf(exp, " 2. 1.10. 0. 0");
    QVERIFY(row >= 0);
    QCOMPARE(exp.value(row, "PaySum").toDouble(), 150.0);
    QCOMPARE(exp.value(row, "PlanSum").toDouble(), 100.0);
    // The difference is plan minus fact (100 − 150 = −50) and the percentage is fact over plan
    // (150 / 100 → 150).
    QCOMPARE(exp.value(row, "DeltaSum").toDouble(), -50.0);
    QCOMPARE(exp.value(row, "BudPercent").toDouble(), 150.0);
    QVERIFY(BudgetView::factAbovePlan(exp, row));
    const QString pad(3, QChar(0x00A0));
    // The name is the deepest level's own name, wrapped in runs of three non-breaking spaces.
    QCOMPARE(exp.value(row, "Name").toString(), pad + pad + "Мука" + pad);
    QCOMPARE(exp.value(row, "PlantName").toString(), QString("Все хлебокомбинаты"));
    if (version > 4)
        QCOMPARE(exp.value(row, "Level").toString(), QString("2.1.10.0.0     "));
    // Energy: fact equal to plan shows no difference.
    row = rowOf(exp, " 2. 2. 0. 0. 0");
    QCOMPARE(exp.value(row, "PaySum").toDouble(), 40.0);
    // An equal plan and fact leave the difference null rather than zero.
    QVERIFY(exp.value(row, "DeltaSum").isNull());
    QCOMPARE(exp.value(row, "BudPercent").toDouble(), 100.0);
    QVERIFY(!BudgetView::factAbovePlan(exp, row));
    // No plan: empty plan and percentage, the difference is minus the fact; red.
    row = rowOf(exp, " 2. 1. 0. 0. 0");
    QVERIFY(exp.value(row, "PlanSum").isNull());
    QVERIFY(exp.value(row, "BudPercent").isNull());
    QVERIFY(exp.value(row, "PaySum").isNull());
    QVERIFY(exp.value(row, "DeltaSum").isNull());
    row = rowOf(exp, " 2. 0. 0. 0. 0");
    QVERIFY(exp.value(row, "PaySum").isNull());

    // Income: the root row shows the rounded bank total of the branches' accounts, whatever the
    // register holds (1000.5 + 500 = 1500.5 rounds to 1500); the head company's money is left out.
    QCOMPARE(inc.rowCount(), 2);
    row = rowOf(inc, " 1. 0. 0. 0. 0");
    QCOMPARE(inc.value(row, "PaySum").toDouble(), 1500.0);
    row = rowOf(inc, " 1. 1. 0. 0. 0");
    QCOMPARE(inc.value(row, "PaySum").toDouble(), 60.0);
    QCOMPARE(inc.value(row, "PlanSum").toDouble(), 80.0);
    QCOMPARE(inc.value(row, "BudPercent").toDouble(), 75.0);
    // 80 − 60 = 20 and 60 / 80 → 75 percent.
    QCOMPARE(inc.value(row, "DeltaSum").toDouble(), 20.0);
}

void TestBudgetView::bankTotalByBranch_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("statement");
    QTest::addColumn<QVariant>("rootFact");
    QTest::newRow("branch") << 1 << true << QVariant(1000.0);        // 1000.5 ties to even
    QTest::newRow("empty code") << 2 << false << QVariant();         // no bank total
    QTest::newRow("short code") << 3 << true << QVariant(1500.0);    // the all-branches total
}

void TestBudgetView::bankTotalByBranch()
{
    QFETCH(int, index);
    QFETCH(bool, statement);
    QFETCH(QVariant, rootFact);
    BudgetView view(&m_c, m_session);
    view.BudgetPeriodStart = QDate(2006, 6, 1);
    view.BudgetPeriodEnd = QDate(2006, 6, 30);
    view.ReloadBudget(index);
    // A non-empty lastBankSql shows that a bank query ran; with the empty OKPO at index 2 none
    // runs, and the root fact stays null.
    QCOMPARE(!view.lastBankSql().isEmpty(), statement);
    const DataSet &inc = *view.SQLClientDataSetBudgetPlus();
    const QVariant fact = inc.value(rowOf(inc, " 1. 0. 0. 0. 0"), "PaySum");
    QCOMPARE(fact.isNull(), rootFact.isNull());
    if (!fact.isNull())
        QCOMPARE(fact.toDouble(), rootFact.toDouble());
    if (index == 1) {
        const DataSet &exp = *view.SQLClientDataSetBudget();
        const int row = rowOf(exp, " 2. 1.10. 0. 0");
        QCOMPARE(exp.value(row, "PaySum").toDouble(), 150.0);
        QCOMPARE(exp.value(row, "PlantName").toString(), QString("Алчевский"));
        QVERIFY(exp.value(rowOf(exp, " 2. 2. 0. 0. 0"), "PaySum").isNull()); // KD's payment
        QVERIFY(exp.value(rowOf(exp, " 2. 2. 0. 0. 0"), "PlanSum").isNull());
    }
}

namespace {
// Declared here so that percentRoundsToOneDecimal can use fillMonth, which is defined further down
// in the same file.
void fillMonth(const QString &db);
} // namespace

void TestBudgetView::percentRoundsToOneDecimal_data()
{
    QTest::addColumn<double>("fact");
    QTest::addColumn<double>("percent");
    QTest::newRow("up") << 90.26 << 90.3; // truncation would give 90.2
    QTest::newRow("down") << 90.24 << 90.2;
    QTest::newRow("two thirds") << 200.0 / 3 << 66.7;
}

void TestBudgetView::percentRoundsToOneDecimal()
{
    QFETCH(double, fact);
    QFETCH(double, percent);
    // Energy: a plan of 100 and the fact of the case, in the budget and in the payment calendar.
    TestDb::exec(m_db, {"delete from daydata where Level2 = 2", "delete from BudCalendar where Level2 = 2",
                        "insert into daydata (PlantPrefix, PAY_DATA, NPP, PAY_SUM, Level1, Level2, Level3, Level4, Level5,"
                        " Flags) values ('KD','2006-06-06',1," + QString::number(fact, 'g', 17) + ",2,2,0,0,0,0)",
                        "insert into BudCalendar values (2,2,0,0,0,'2006-06-06',100,'KD')"});
    BudgetView view(&m_c, m_session);
    view.BudgetPeriodStart = QDate(2006, 6, 1);
    view.BudgetPeriodEnd = QDate(2006, 6, 30);
    view.ReloadBudget(0);
    const DataSet &exp = *view.SQLClientDataSetBudget();
    QCOMPARE(exp.value(rowOf(exp, " 2. 2. 0. 0. 0"), "BudPercent").toDouble(), percent);

    fillMonth(m_db);
    // Row 2.1.3 gets the same plan and fact; it is row 5 because the six codes come back in the
    // order that monthViewFilters shows.
    TestDb::exec(m_db, {"update bud_month set MonthPlan=100, MonthFakt=" + QString::number(fact, 'g', 17)
                        + " where LevelCode='2.1.3.0.0'"});
    BudMonthView month(&m_c);
    month.LoadBudMonthView("AL", 2006, 6, 5, true, true);
    QCOMPARE(month.dataSet()->value(5, "PercentMonth").toDouble(), percent);
}

void TestBudgetView::monthViewFilters_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("income");
    QTest::addColumn<bool>("expense");
    QTest::addColumn<QString>("codes");
    // Depth drops rows whose levels beyond it are non-zero. Income keeps Level1 = 1; expenses keep
    // the rest, including the 0.0.0.0.0 root. With nothing checked, both kinds are shown.
    QTest::newRow("all") << 5 << true << true << "0.0.0.0.0 1.0.0.0.0 1.1.0.0.0 2.0.0.0.0 2.1.0.0.0 2.1.3.0.0";
    QTest::newRow("none checked") << 5 << false << false << "0.0.0.0.0 1.0.0.0.0 1.1.0.0.0 2.0.0.0.0 2.1.0.0.0 2.1.3.0.0";
    QTest::newRow("depth 2") << 2 << true << true << "0.0.0.0.0 1.0.0.0.0 1.1.0.0.0 2.0.0.0.0 2.1.0.0.0";
    QTest::newRow("income") << 5 << true << false << "1.0.0.0.0 1.1.0.0.0";
    QTest::newRow("expenses") << 5 << false << true << "0.0.0.0.0 2.0.0.0.0 2.1.0.0.0 2.1.3.0.0";
    QTest::newRow("depth 1 expenses") << 1 << false << true << "0.0.0.0.0 2.0.0.0.0";
}

namespace {
void fillMonth(const QString &db)
{
    // Six rows of branch AL for the test month, plus one row for the next month that every load
    // must leave out.
    QStringList rows;
    for (const QString &code : QStringList{"0.0.0.0.0", "1.0.0.0.0", "1.1.0.0.0", "2.0.0.0.0", "2.1.0.0.0", "2.1.3.0.0"}) {
        const QStringList l = code.split('.');
        rows.append("insert into bud_month (BudYear, BudMonth, PlantPrefix, Level1, Level2, Level3, Level4, Level5,"
                    " LevelCode) values (2006, 6, 'AL', " + l.join(',') + ", '" + code + "')");
    }
    rows.append("insert into bud_month (BudYear, BudMonth, PlantPrefix, Level1, LevelCode) values (2006, 7, 'AL', 2, 'x')");
    // Row 2.1.3 is within plan in the first decade (50 of 100) but above it over two decades (120
    // of 100); its month is 150 of 300.
    rows.append("update bud_month set Plan01_10=100, Fakt01_10=50, Plan01_20=100, Fakt01_20=120, MonthPlan=300,"
                " MonthFakt=150 where LevelCode='2.1.3.0.0'");
    // A fact of 5 on a zero plan tests the no-plan case.
    rows.append("update bud_month set Plan01_10=0, Fakt01_10=5 where LevelCode='1.1.0.0.0'");
    TestDb::exec(db, rows);
}
} // namespace

void TestBudgetView::monthViewFilters()
{
    QFETCH(int, depth);
    QFETCH(bool, income);
    QFETCH(bool, expense);
    QFETCH(QString, codes);
    fillMonth(m_db);
    BudMonthView view(&m_c);
    view.LoadBudMonthView("AL", 2006, 6, depth, income, expense);
    QStringList got;
    for (int row = 0; row < view.dataSet()->rowCount(); ++row)
        got.append(view.dataSet()->value(row, "LevelCode").toString().trimmed());
    QCOMPARE(got.join(' '), codes);
}

void TestBudgetView::monthViewPercentAndColour()
{
    fillMonth(m_db);
    BudMonthView view(&m_c);
    view.LoadBudMonthView("AL", 2006, 6, 5, true, true);
    const DataSet &set = *view.dataSet();
    // 50/100 → 50, 120/100 → 120, 150/300 → 50; one period above plan is enough for factAbovePlan.
    int row = 5; // 2.1.3: first decade within plan, two decades above it
    QCOMPARE(set.value(row, "Percent10").toDouble(), 50.0);
    QCOMPARE(set.value(row, "Percent20").toDouble(), 120.0);
    QCOMPARE(set.value(row, "PercentMonth").toDouble(), 50.0);
    QVERIFY(BudMonthView::factAbovePlan(set, row));
    row = 2; // 1.1: fact without plan
    // A zero plan gives a null percentage, yet a positive fact still counts as above plan.
    QVERIFY(set.value(row, "Percent10").isNull());
    QVERIFY(BudMonthView::factAbovePlan(set, row));
    QVERIFY(!BudMonthView::factAbovePlan(set, 0));
}

void TestBudgetView::monthViewEdit()
{
    fillMonth(m_db);
    BudMonthView view(&m_c);
    view.LoadBudMonthView("AL", 2006, 6, 5, true, true);
    // The edit goes to the server by the row's code and also updates the local percentage: 90.24 /
    // 100 → 90.2.
    view.writeValue(5, "Fakt01_10", 90.24);
    QCOMPARE(view.dataSet()->value(5, "Percent10").toDouble(), 90.2);
    const auto r = m_c.fetch("select LevelCode, Fakt01_10 from bud_month where Fakt01_10 = 90.24");
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0][0].toString(), QString("2.1.3.0.0"));
    // Row 1 is the income root 1.0.0.0.0, so the day edit must land on that code.
    view.writeValue(1, "D07", 12);
    QCOMPARE(m_c.fetch("select D07 from bud_month where LevelCode='1.0.0.0.0'").rows[0][0].toDouble(), 12.0);
    QVERIFY(!BudMonthView::isEditable("LevelName"));
    // Day columns are editable only up to D31, and the name is never editable.
    QVERIFY(!BudMonthView::isEditable("D32"));
    QVERIFY(BudMonthView::isEditable("D31"));
}

void TestBudgetView::monthViewEditOfVanishedRow()
{
    fillMonth(m_db);
    BudMonthView view(&m_c);
    view.LoadBudMonthView("AL", 2006, 6, 5, true, true);
    // The month is recomputed (or deleted) by someone else after the view was loaded.
    TestDb::exec(m_db, {"delete from bud_month where LevelCode='2.1.3.0.0'"});
    try {
        view.writeValue(5, "Fakt01_10", 77);
        QFAIL("the edit of a vanished row was reported as saved");
    } catch (const SqlError &e) {
        QCOMPARE(e.message(), BudMonthView::vanishedRowText());
    }
    // The failed edit leaves the local value at the loaded 50 and writes nothing to the server.
    QCOMPARE(view.dataSet()->value(5, "Fakt01_10").toDouble(), 50.0);
    QCOMPARE(m_c.fetch("select count(*) from bud_month where Fakt01_10 = 77").rows[0][0].toInt(), 0);
    // Writing a value a row already holds still counts as found.
    view.writeValue(1, "D07", 0);
}

void TestBudgetView::years()
{
    // The list starts at a fixed first year and runs one past the given year with no gaps, so a
    // year's index is the year minus the first; here 2026 sits at index 21.
    const QStringList years = BudMonthView::yearItems(2026);
    QCOMPARE(years.first(), QString("2005"));
    QCOMPARE(years.last(), QString("2027"));
    QCOMPARE(years.indexOf("2026"), 2026 - 2005);
}

// No widgets are needed here, so no GUI application is created.
QTEST_GUILESS_MAIN(TestBudgetView)
#include "tst_budgetview.moc"
