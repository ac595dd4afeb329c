/*
 * Tests the cash-flow pieces on a fresh database: the head company 305012, branches 111 and 222, a
 * closed plant 333, and bank statement rows for March and April 2006. ExpertSource turns a choice
 * from the source dialog into an SQL filter, a description or an error. CashFlowAnalysis::movement
 * applies that filter to produce daily credit, debit and difference. incomeChart and incomeGraph
 * compute each branch's income through work tables named after the login. GraphIntervalSetup and
 * IncomeGraphPlan are pure functions and are checked case by case. Results from the server are
 * compared as text.
 */
#include "TestDb.h"
#include "analysis/CashFlowAnalysis.h"
#include "analysis/ExpertSource.h"
#include "components/NamedColors.h"
#include "data/Connection.h"
#include "data/SqlText.h"

#include <QtTest>

namespace {
const QString Main = QStringLiteral("305012");
QDate day(int d) { return QDate(2006, 3, d); }

// One "day:kredit/debit/delta" entry per day; for example, a credit of 100 and a debit of 40 on
// day 1 give "1:100/40/60".
QString movementText(const QVector<CashFlowAnalysis::MovementDay> &days)
{
    QStringList out;
    for (const auto &d : days)
        out << QStringLiteral("%1:%2/%3/%4").arg(d.day.day()).arg(d.kredit).arg(d.debit).arg(d.delta);
    return out.join(QLatin1Char(' '));
}
} // namespace

// The cash-flow analysis on a small fixture: the head company 305012 and branches 111 and 222.
class TestCashFlow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void interval_data();
    void interval();
    void source_data();
    void source();
    void sourceFromTheDialogsItems();
    void dialogLeavesOutOnlyTheHead();
    void movement_data();
    void movement();
    void branchList();
    void incomePie();
    void incomeGraphRunningTotals();
    void incomeCountsEachTransferOnce_data();
    void incomeCountsEachTransferOnce();
    void longLoginsGetTablesOfTheirOwn_data();
    void longLoginsGetTablesOfTheirOwn();
    void graphPlan_data();
    void graphPlan();

private:
    QString m_db = QStringLiteral("qt_an_cashflow");
    Connection m_connection;
};

void TestCashFlow::initTestCase()
{
    TestDb::createFresh(m_db);
    // Rows without the counterparty account and document number, for the March movement.
    const QString bank = "INSERT INTO BankPayReg (BankName, PayDate, AccountOKPO, AccountNum, PlusSum, MinusSum, AgentOKPO) VALUES ";
    // Rows with the counterparty account and document number, so the same transfer can be seen on
    // both statements.
    const QString transfers = "INSERT INTO BankPayReg (BankName, PayDate, AccountOKPO, AccountNum, PlusSum, MinusSum, "
                              "AgentOKPO, AgentAccount, DocNum) VALUES ";
    TestDb::exec(m_db, {
        "INSERT INTO plantlist (SENDPREFIX, PLANT_NAME, ShortName, OKPO, OFF_FLAG) VALUES "
        "('AP','Head','Head',305012,'False'),('AA','Alpha plant','Alpha',111,'False'),"
        "('BB','Beta plant','Beta (south)',222,'False'),('CC','Closed plant','Closed',333,'True')",
        // The head company's statements.
        bank + "('ВПКБ','2006-03-01',305012,26001,100,NULL,111),('ВПКБ','2006-03-01',305012,26001,NULL,40,222),"
               "('ВПКБ','2006-03-02',305012,26001,NULL,30,111),('ВПКБ','2006-03-03',305012,25001,50,NULL,222),"
               "('ВПКБ','2006-03-03',305012,26001,999,NULL,305012)",
        // Alpha pays the head company equal amounts through two banks.
        bank + "('ВПКБ','2006-03-01',111,26002,NULL,70,305012),('Укргазбанк','2006-03-02',111,26003,NULL,70,305012),"
               "('Другой','2006-03-02',111,26004,NULL,5,305012)",
        // April: Alpha's payments to the head company as the two statements show them. One
        // transfer is a debit line of Alpha's account and a credit line of the head company's.
        transfers + "('ВПКБ','2006-04-03',111,26002,NULL,500,305012,26001,'7'),"
                    "('ВПКБ','2006-04-03',305012,26001,500,NULL,111,26002,'7'),"
                    "('Укргазбанк','2006-04-04',111,26003,NULL,300,305012,26001,'8'),"
                    "('ВПКБ','2006-04-05',305012,26001,200,NULL,111,26002,'9'),"
                    "('ВПКБ','2006-04-06',111,26002,NULL,50,305012,26001,'10'),"
                    "('ВПКБ','2006-04-06',111,26002,NULL,50,305012,26001,'10'),"
                    "('ВПКБ','2006-04-06',305012,26001,50,NULL,111,26002,'10'),"
                    "('ВПКБ','2006-04-06',305012,26001,50,NULL,111,26002,'10'),"
                    "('ВПКБ','2006-04-07',111,26002,NULL,40,305012,26001,'11'),"
                    "('ВПКБ','2006-04-07',111,26002,NULL,40,305012,26001,'11'),"
                    "('ВПКБ','2006-04-07',305012,26001,40,NULL,111,26002,'11'),"
                    // Beta pays through the other bank; both statements show it.
                    "('Укргазбанк','2006-04-07',222,26005,NULL,70,305012,26001,'1'),"
                    "('ВПКБ','2006-04-07',305012,26001,70,NULL,222,26005,'1')",
    });
    TestDb::connect(m_connection, m_db);
}

void TestCashFlow::interval_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("bucketDays");
    QTest::addColumn<int>("labelDays");
    // A span of 30 days gives a label every 5 days. 104 days is the longest span accepted, and a
    // span of 0 days is refused with no bucket.
    QTest::newRow("30 days") << 30 << true << 1 << 5;
    QTest::newRow("6 days") << 6 << true << 1 << 1;
    QTest::newRow("104 days") << 104 << true << 1 << 15;
    QTest::newRow("105 days") << 105 << false << 1 << 0;
    QTest::newRow("single day") << 0 << false << 0 << 0;
}

void TestCashFlow::interval()
{
    QFETCH(int, days);
    QFETCH(bool, ok);
    QFETCH(int, bucketDays);
    QFETCH(int, labelDays);
    const double start = 38777; // 01.03.2006
    const GraphIntervalSetup setup = GraphIntervalSetup::compute(start, start + days);
    QCOMPARE(setup.ok, ok);
    QCOMPARE(setup.bucketSeconds, bucketDays * 86400);
    // The label step and format are checked only when the span is accepted.
    if (ok) {
        QCOMPARE(setup.labelSeconds, labelDays * 86400);
        QCOMPARE(setup.format, QString("dd.mm"));
    }
}

void TestCashFlow::source_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("error");
    QTest::newRow("all") << 0 << QStringList() << "where AccountOKPO = '305012' and AgentOKPO <> '305012'\n\r"
                         << "все контрагенты" << "";
    // An item without " ( " and a code, such as "NoCode", adds nothing to the filter or the
    // description.
    QTest::newRow("branches") << 1 << QStringList{"Alpha ( 111 ) ", "NoCode", "Beta ( 222 ) "}
                              << "where AccountOKPO = '305012' and (AgentOKPO = '111' OR AgentOKPO = '222' )\n\r"
                              << "филиалы: Alpha, Beta" << "";
    // The code stands after the last " ( " of the item: brackets in a short name stay in the name.
    QTest::newRow("brackets in names") << 1 << QStringList{"Склад (север) ( 1351822 ) ", "Цех ( 2 ) ( 44 ) "}
                                       << "where AccountOKPO = '305012' and (AgentOKPO = '1351822' OR AgentOKPO = '44' )\n\r"
                                       << "филиалы: Склад (север), Цех ( 2 )" << "";
    QTest::newRow("no branch") << 1 << QStringList() << "" << "" << ExpertSource::NoBranchText;
    QTest::newRow("only items without a code") << 1 << QStringList{"NoCode"} << "" << "" << ExpertSource::NoBranchText;
    // Leading zeros and spaces are stripped, so " 000111 " becomes 111.
    QTest::newRow("leading zeros") << 2 << QStringList{" 000111 "} << "where AccountOKPO = '305012' and AgentOKPO = '111'\n\r"
                                   << " контрагент с ОКПО '111'" << "";
    QTest::newRow("zeros only") << 2 << QStringList{"0000"} << "" << "" << ExpertSource::NoOkpoText;
    QTest::newRow("empty code") << 2 << QStringList{"  "} << "" << "" << ExpertSource::NoOkpoText;
    // In the filter the quote is escaped with a backslash; the description keeps it as it is.
    QTest::newRow("quote in a code") << 2 << QStringList{"1'2"} << "where AccountOKPO = '305012' and AgentOKPO = '1\\'2'\n\r"
                                     << " контрагент с ОКПО '1'2'" << "";
}

void TestCashFlow::source()
{
    QFETCH(int, kind);
    QFETCH(QStringList, input);
    QFETCH(QString, filter);
    QFETCH(QString, description);
    QFETCH(QString, error);
    const ExpertSource::Choice choice = kind == 0   ? ExpertSource::allCounterparties(Main)
                                        : kind == 1 ? ExpertSource::branches(Main, input)
                                                    : ExpertSource::oneCounterparty(Main, input.value(0));
    QCOMPARE(choice.error, error);
    QCOMPARE(choice.filter, filter);
    QCOMPARE(choice.description, description);
    // The filter ends with a line break, so "and ..." can follow it directly; running the query
    // checks that the text parses.
    if (!filter.isEmpty()) // the filter is valid SQL on the server
        m_connection.fetch("select count(*) from bankpayreg " + filter + "and PayDate >= '2006-03-01'");
}

void TestCashFlow::sourceFromTheDialogsItems()
{
    // The dialog's items as the server writes them; Beta's short name has a bracket.
    QStringList rows;
    for (const auto &row : m_connection.fetch(ExpertSource::plantItemsStatement()).rows)
        rows << row.value(0).toString();
    // Only Alpha and Beta are left: the head company's item is dropped and the closed plant does
    // not appear.
    const QStringList items = ExpertSource::plantItems(rows, Main);
    QCOMPARE(items, (QStringList{"Alpha ( 111 ) ", "Beta (south) ( 222 ) "}));
    const ExpertSource::Choice choice = ExpertSource::branches(Main, items);
    QCOMPARE(choice.description, QString("филиалы: Alpha, Beta (south)"));
    // Beta's debit of day 1 is there.
    CashFlowAnalysis analysis(m_connection, "qt_an_cf", Main);
    // Day 1 has 100 in from 111 and 40 out to 222, which is Beta's debit. Day 2 has 30 out to 111.
    QCOMPARE(movementText(analysis.movement(choice.filter, day(1), day(2), false)), QString("1:100/40/60 2:0/30/-30"));
}

void TestCashFlow::dialogLeavesOutOnlyTheHead()
{
    // Only the item whose code equals the head company's is dropped; the head company's code
    // inside a longer code or a name does not count.
    const QStringList rows{"Head ( 305012 ) ", "Far ( 1305012 ) ", "Near 305012 ( 44 ) ", "Other ( 3050 ) "};
    QCOMPARE(ExpertSource::plantItems(rows, Main),
             (QStringList{"Far ( 1305012 ) ", "Near 305012 ( 44 ) ", "Other ( 3050 ) "}));
}

void TestCashFlow::movement_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("integral");
    QTest::addColumn<QString>("expected");
    const QString all = ExpertSource::allCounterpartiesFilter(Main);
    // Day 2 has only a debit: the difference is -30, not empty.
    QTest::newRow("daily") << all << false << "1:100/40/60 2:0/30/-30 3:0/0/0 4:0/0/0";
    // Day 3 adds the 50 received from 222 on account 25001: the credit 100 + 50 = 150 and the
    // debit 40 + 30 = 70 give 80. The 999 from the head company itself never counts.
    QTest::newRow("running totals, every account") << all << true << "1:100/40/60 2:100/70/30 3:150/70/80 4:150/70/80";
    // "0111" becomes 111, so day 1 loses the 40 paid to 222.
    QTest::newRow("one counterparty") << ExpertSource::oneCounterparty(Main, "0111").filter << false
                                      << "1:100/0/100 2:0/30/-30 3:0/0/0 4:0/0/0";
}

void TestCashFlow::movement()
{
    QFETCH(QString, filter);
    QFETCH(bool, integral);
    QFETCH(QString, expected);
    CashFlowAnalysis analysis(m_connection, "qt_an_cf", Main);
    QCOMPARE(movementText(analysis.movement(filter, day(1), day(4), integral)), expected);
}

void TestCashFlow::branchList()
{
    CashFlowAnalysis analysis(m_connection, "qt_an_cf", Main);
    const auto branches = analysis.loadBranchList();
    QVERIFY(branches);
    // Two branches: the head company and the closed plant are not listed, and Alpha comes before
    // 222.
    QCOMPARE(branches->size(), 2);
    QCOMPARE(branches->at(0).shortName, QString("Alpha"));
    QCOMPARE(branches->at(1).okpo, QString("222"));
}

void TestCashFlow::incomePie()
{
    // A login with a quote and a backtick names the table; a leftover of an aborted run is there.
    const QString user = QStringLiteral("o'b`r");
    CashFlowAnalysis analysis(m_connection, user, Main);
    // Inside the backtick quoting the backtick is doubled, while the quote stays as it is.
    QCOMPARE(analysis.chartTable(), QString("`Tmpo'b``rChart`"));
    // A table left over from an aborted run; incomeChart must cope with it and drop its tables at
    // the end.
    m_connection.execute("CREATE TABLE " + analysis.chartTable() + " (x INT) ENGINE=MEMORY");
    const auto slices = analysis.incomeChart({"111", "222"}, day(1), day(3));
    QVERIFY(!analysis.dropFailed());
    QCOMPARE(slices.size(), 2);
    QCOMPARE(slices.at(0).plantName, QString("Alpha"));
    // The 5 paid through a third bank is not counted.
    QCOMPARE(slices.at(0).incSum, 240.0); // 70 + 70 through two banks + 100 received
    QCOMPARE(slices.at(1).incSum, 50.0);
    QVERIFY(m_connection.fetch("SHOW TABLES LIKE 'tmpo%'").rows.isEmpty());
    // The total is grouped in threes with spaces and has two decimals: 1234567.5 gives 1 234
    // 567.50.
    QCOMPARE(CashFlowAnalysis::chartTitle(day(1), day(3), 1234567.5),
             QString("Распределение поступлений от филиалов за период с 01.03.2006 по 03.03.2006\n"
                     "Общая сумма поступлений составляет 1 234 567.50"));
}

void TestCashFlow::incomeGraphRunningTotals()
{
    CashFlowAnalysis analysis(m_connection, "qt_an_cf`x", Main);
    // A leftover graph table for a login with a backtick.
    m_connection.execute("CREATE TABLE " + analysis.graphTable() + " (x INT) ENGINE=MEMORY");
    const auto days = analysis.incomeGraph(day(1), day(4));
    QCOMPARE(days.size(), 4);
    // Day 1: 100 + 70 = 170; day 2 adds the second 70, giving 240. Day 3 adds Beta's 50, so the
    // total is 290, which stays the same on day 4.
    QCOMPARE(days.at(0).byOkpo.value("111"), 170.0);
    QCOMPARE(days.at(1).byOkpo.value("111"), 240.0);
    QCOMPARE(days.at(2).byOkpo.value("222"), 50.0);
    QCOMPARE(days.at(2).total, 290.0);
    QCOMPARE(days.at(3).total, 290.0);
    QVERIFY(m_connection.fetch("SHOW TABLES LIKE 'tmp_%'").rows.isEmpty());
}

void TestCashFlow::incomeCountsEachTransferOnce_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<double>("alpha");
    // Transfer 7 appears on both statements and counts once: 500.
    QTest::newRow("on both statements") << 3 << 500.0;
    QTest::newRow("on the branch's only") << 4 << 300.0;
    QTest::newRow("on the head company's only") << 5 << 200.0;
    // Two equal transfers of 50 under document 10, each on both statements: 100.
    QTest::newRow("two equal ones, both on both statements") << 6 << 100.0;
    // Two debit lines of 40 on the branch's statement and one credit line on the head company's:
    // 80.
    QTest::newRow("two on the branch's, one on the head company's") << 7 << 80.0;
}

void TestCashFlow::incomeCountsEachTransferOnce()
{
    QFETCH(int, day);
    QFETCH(double, alpha);
    const QDate d(2006, 4, day);
    CashFlowAnalysis analysis(m_connection, "qt_an_cf", Main);
    const auto slices = analysis.incomeChart({"111", "222"}, d, d);
    QVERIFY(!slices.isEmpty());
    QCOMPARE(slices.at(0).okpo, QString("111"));
    QCOMPARE(slices.at(0).incSum, alpha);
    QCOMPARE(analysis.incomeGraph(d, d).at(0).byOkpo.value("111"), alpha);

    // The whole month: the pie and the last running total of the graph agree.
    const QDate first(2006, 4, 1);
    const QDate last(2006, 4, 30);
    const auto month = analysis.incomeChart({"111", "222"}, first, last);
    QCOMPARE(month.size(), 2);
    // 500 + 300 + 200 + 100 + 80 = 1180 for Alpha. Adding Beta's 70 gives the graph's last total
    // of 1250.
    QCOMPARE(month.at(0).incSum, 1180.0);
    QCOMPARE(month.at(1).incSum, 70.0);
    QCOMPARE(analysis.incomeGraph(first, last).last().total, 1250.0);
}

void TestCashFlow::longLoginsGetTablesOfTheirOwn_data()
{
    QTest::addColumn<QString>("login");
    QTest::newRow("60 latin letters") << QString(60, QLatin1Char('u'));
    QTest::newRow("60 cyrillic letters") << QString(60, QChar(0x0436));
    // 54 letters, a character outside the basic plane, then a backtick and a quote.
    QTest::newRow("a character beyond the plane") << QString(54, QLatin1Char('u')) + QString::fromUtf8("\U0001F600") + "`'";
    QTest::newRow("short") << QStringLiteral("qt_an_cf_short");
}

void TestCashFlow::longLoginsGetTablesOfTheirOwn()
{
    QFETCH(QString, login);
    CashFlowAnalysis analysis(m_connection, login, Main);
    // A long login gives the same figures as a short one.
    const auto slices = analysis.incomeChart({"111", "222"}, day(1), day(3));
    QCOMPARE(slices.size(), 2);
    QCOMPARE(slices.at(0).incSum, 240.0);
    QCOMPARE(analysis.incomeGraph(day(1), day(4)).at(2).total, 290.0);

    // A login that differs only at its end has tables of its own.
    CashFlowAnalysis other(m_connection, login.chopped(1) + "x", Main);
    QVERIFY(other.chartTable() != analysis.chartTable());
    QVERIFY(other.graphTable() != analysis.graphTable());
    // The server keeps names in lower case: a login that differs only in case has its own too.
    CashFlowAnalysis upper(m_connection, login.toUpper(), Main);
    QVERIFY(upper.chartTable().toLower() != analysis.chartTable().toLower());
    // Creating and dropping each table shows that every name is a valid, quoted identifier.
    for (const QString &table : {analysis.chartTable(), analysis.graphTable(), other.chartTable()}) {
        m_connection.execute("CREATE TABLE " + table + " (x INT) ENGINE=MEMORY");
        m_connection.execute("DROP TABLE " + table);
    }
}

void TestCashFlow::graphPlan_data()
{
    QTest::addColumn<bool>("allTicked");
    QTest::addColumn<int>("graphOf2");
    QTest::addColumn<int>("graphOf5");
    QTest::newRow("items 2 and 5") << false << 0 << 1;
    QTest::newRow("with item 0") << true << 1 << 2;
}

void TestCashFlow::graphPlan()
{
    QFETCH(bool, allTicked);
    QFETCH(int, graphOf2);
    QFETCH(int, graphOf5);
    // Seven list items; item 0 adds the total graph.
    QVector<bool> ticked(7, false);
    ticked[0] = allTicked;
    ticked[2] = ticked[5] = true;
    // Graph indexes follow the ticked items in list order, and item 0 takes graph 0 when ticked.
    // An unticked item gives -1.
    QCOMPARE(IncomeGraphPlan::graphOf(ticked, 2), graphOf2);
    QCOMPARE(IncomeGraphPlan::graphOf(ticked, 5), graphOf5);
    QCOMPARE(IncomeGraphPlan::graphOf(ticked, 3), -1);
    QCOMPARE(IncomeGraphPlan::graphCount(ticked), allTicked ? 3 : 2);
    // The colour depends only on the graph index: 0 red, 1 navy, 2 green, and black for an index
    // such as 13.
    QCOMPARE(IncomeGraphPlan::color(graphOf2), allTicked ? clNavy : clRed);
    QCOMPARE(IncomeGraphPlan::color(graphOf5), allTicked ? clGreen : clNavy);
    QCOMPARE(IncomeGraphPlan::color(13), clBlack);
}

QTEST_MAIN(TestCashFlow)
#include "tst_cashflow.moc"
