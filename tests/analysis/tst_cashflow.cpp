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
    void movement_data();
    void movement();
    void branchList();
    void incomePie();
    void incomeGraphRunningTotals();
    void graphPlan_data();
    void graphPlan();

private:
    QString m_db = QStringLiteral("qt_an_cashflow");
    Connection m_connection;
};

void TestCashFlow::initTestCase()
{
    TestDb::createFresh(m_db);
    const QString bank = "INSERT INTO BankPayReg (BankName, PayDate, AccountOKPO, AccountNum, PlusSum, MinusSum, AgentOKPO) VALUES ";
    TestDb::exec(m_db, {
        "INSERT INTO plantlist (SENDPREFIX, PLANT_NAME, ShortName, OKPO, OFF_FLAG) VALUES "
        "('AP','Head','Head',305012,'False'),('AA','Alpha plant','Alpha',111,'False'),"
        "('BB','Beta plant','Beta',222,'False'),('CC','Closed plant','Closed',333,'True')",
        // The head company's statements.
        bank + "('ВПКБ','2006-03-01',305012,26001,100,NULL,111),('ВПКБ','2006-03-01',305012,26001,NULL,40,222),"
               "('ВПКБ','2006-03-02',305012,26001,NULL,30,111),('ВПКБ','2006-03-03',305012,25001,50,NULL,222),"
               "('ВПКБ','2006-03-03',305012,26001,999,NULL,305012)",
        // Alpha pays the head company equal amounts through two banks.
        bank + "('ВПКБ','2006-03-01',111,26002,NULL,70,305012),('Укргазбанк','2006-03-02',111,26003,NULL,70,305012),"
               "('Другой','2006-03-02',111,26004,NULL,5,305012)",
    });
    TestDb::connect(m_connection, m_db);
}

void TestCashFlow::interval_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("bucketDays");
    QTest::addColumn<int>("labelDays");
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
    QTest::newRow("branches") << 1 << QStringList{"Alpha ( 111 ) ", "NoCode", "Beta ( 222 ) "}
                              << "where AccountOKPO = '305012' and (AgentOKPO = '111' OR AgentOKPO = '222' )\n\r"
                              << "филиалы: Alpha, Beta" << "";
    QTest::newRow("no branch") << 1 << QStringList() << "" << "" << ExpertSource::NoBranchText;
    QTest::newRow("only items without a code") << 1 << QStringList{"NoCode"} << "" << "" << ExpertSource::NoBranchText;
    QTest::newRow("leading zeros") << 2 << QStringList{" 000111 "} << "where AccountOKPO = '305012' and AgentOKPO = '111'\n\r"
                                   << " контрагент с ОКПО '111'" << "";
    QTest::newRow("zeros only") << 2 << QStringList{"0000"} << "" << "" << ExpertSource::NoOkpoText;
    QTest::newRow("empty code") << 2 << QStringList{"  "} << "" << "" << ExpertSource::NoOkpoText;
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
    if (!filter.isEmpty()) // the filter is valid SQL on the server
        m_connection.fetch("select count(*) from bankpayreg " + filter + "and PayDate >= '2006-03-01'");
}

void TestCashFlow::movement_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("integral");
    QTest::addColumn<QString>("expected");
    const QString all = ExpertSource::allCounterpartiesFilter(Main);
    // Day 2 has only a debit: the difference is -30, not empty.
    QTest::newRow("daily") << all << false << "1:100/40/60 2:0/30/-30 3:0/0/0 4:0/0/0";
    QTest::newRow("running totals, every account") << all << true << "1:100/40/60 2:100/70/30 3:150/70/80 4:150/70/80";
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
    QCOMPARE(branches->size(), 2);
    QCOMPARE(branches->at(0).shortName, QString("Alpha"));
    QCOMPARE(branches->at(1).okpo, QString("222"));
}

void TestCashFlow::incomePie()
{
    // A login with a quote and a backtick names the table; a leftover of an aborted run is there.
    const QString user = QStringLiteral("o'b`r");
    CashFlowAnalysis analysis(m_connection, user, Main);
    QCOMPARE(analysis.chartTable(), QString("`Tmpo'b``rChart`"));
    m_connection.execute("CREATE TABLE " + analysis.chartTable() + " (x INT) ENGINE=MEMORY");
    const auto slices = analysis.incomeChart({"111", "222"}, day(1), day(3));
    QVERIFY(!analysis.dropFailed());
    QCOMPARE(slices.size(), 2);
    QCOMPARE(slices.at(0).plantName, QString("Alpha"));
    QCOMPARE(slices.at(0).incSum, 240.0); // 70 + 70 through two banks + 100 received
    QCOMPARE(slices.at(1).incSum, 50.0);
    QVERIFY(m_connection.fetch("SHOW TABLES LIKE 'tmpo%'").rows.isEmpty());
    QCOMPARE(CashFlowAnalysis::chartTitle(day(1), day(3), 1234567.5),
             QString("Распределение поступлений от филиалов за период с 01.03.2006 по 03.03.2006\n"
                     "Общая сумма поступлений составляет 1 234 567.50"));
}

void TestCashFlow::incomeGraphRunningTotals()
{
    CashFlowAnalysis analysis(m_connection, "qt_an_cf`x", Main);
    m_connection.execute("CREATE TABLE " + analysis.graphTable() + " (x INT) ENGINE=MEMORY");
    const auto days = analysis.incomeGraph(day(1), day(4));
    QCOMPARE(days.size(), 4);
    QCOMPARE(days.at(0).byOkpo.value("111"), 170.0);
    QCOMPARE(days.at(1).byOkpo.value("111"), 240.0);
    QCOMPARE(days.at(2).byOkpo.value("222"), 50.0);
    QCOMPARE(days.at(2).total, 290.0);
    QCOMPARE(days.at(3).total, 290.0);
    QVERIFY(m_connection.fetch("SHOW TABLES LIKE 'tmp_%'").rows.isEmpty());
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
    QVector<bool> ticked(7, false);
    ticked[0] = allTicked;
    ticked[2] = ticked[5] = true;
    QCOMPARE(IncomeGraphPlan::graphOf(ticked, 2), graphOf2);
    QCOMPARE(IncomeGraphPlan::graphOf(ticked, 5), graphOf5);
    QCOMPARE(IncomeGraphPlan::graphOf(ticked, 3), -1);
    QCOMPARE(IncomeGraphPlan::graphCount(ticked), allTicked ? 3 : 2);
    QCOMPARE(IncomeGraphPlan::color(graphOf2), allTicked ? clNavy : clRed);
    QCOMPARE(IncomeGraphPlan::color(graphOf5), allTicked ? clGreen : clNavy);
    QCOMPARE(IncomeGraphPlan::color(13), clBlack);
}

QTEST_MAIN(TestCashFlow)
#include "tst_cashflow.moc"
