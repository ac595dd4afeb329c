/*
 * Checks the cash report model and its tab against a freshly created database seeded with two
 * branches, their start balances and cash orders. init gives every case a new CashReport reset to
 * the single day 2006-06-05 and all branches, so a case sees only its own interval, branch index
 * and sort marks. A case sets the interval and branch index, calls ReloadCashReport, and then
 * reads the data set, the generated SQL, the column flags, the caption and the balance texts. The
 * tab cases wrap the same report in a CashReportTab and read its widgets instead. The fixture's
 * sums are chosen so each expected balance can be added up by hand.
 */
#include "TestDb.h"
#include "cash/CashReport.h"
#include "cash/ui/CashReportTab.h"
#include "components/ui/DataGrid.h"
#include "shell/ui/LinkLabel.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "shell/DayViewState.h"
#include "shell/Session.h"

#include <QComboBox>
#include <QLabel>
#include <QtTest>

// The cash report against the real server: interval, branch, balances and sort marks.
class TestCashReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void balances_data();
    void balances();
    void columnsFollowIntervalAndBranch();
    void sortMarksInGridOrder();
    void hiddenColumnLosesMark();
    void tabShowsMarksAndSums();
    void comboRefilledAtLoginIsTheBranchChoice();
    void failedReloadBlanksBalances();

private:
    // Trimmed DocNumber of each report row, in the order the report's SQL returned them, so the
    // list shows the effect of the sort marks.
    QStringList docNumbers() const;

    QString m_db;
    Connection m_c;
    Session m_session;
    DayViewState m_views;
    // Parented to the test object and also deleted by init before the next one is built, so each
    // case works on a new report.
    CashReport *m_report = nullptr;
};

void TestCashReport::initTestCase()
{
    // The start rows for 06-06 and 06-10 and the orders on 06-06, 06-07 and 06-10 exist to be
    // taken in or left out by the interval and branch cases.
    m_db = TestDb::createFresh("qt_cashreport");
    TestDb::exec(m_db, {
        "INSERT INTO plantlist (SENDPREFIX, PLANT_NAME, ShortName, XLEB) VALUES "
        "('AL', 'Хлебокомбинат Алчевск', 'Алчевск', 1), ('KD', 'Хлебокомбинат Краснодон', 'Краснодон', 1)",
        "INSERT INTO cashstartsum (PAY_DATE, SumPlus, PlantPrefix) VALUES "
        "('2006-06-05', 1000, 'AL'), ('2006-06-05', 500.5, 'KD'), ('2006-06-06', 9999, 'AL'), "
        "('2006-06-10', 300, 'AL')",
        "INSERT INTO cashorderlist (PlantPrefix, PAY_DATE, PostMoment, DocNumber, SKO, AgentName, AccountNum, "
        "PlusSum, MinusSum) VALUES "
        "('AL', '2006-06-05', '2006-06-05 10:00:00', '3', '01', 'Иванов', '301', 200, 0), "
        "('AL', '2006-06-05', '2006-06-05 11:00:00', '1', '02', 'Петров', '301', 0, 50), "
        "('KD', '2006-06-05', '2006-06-05 12:00:00', '2', '01', 'Сидоров', '302', 100.25, 0), "
        "('KD', '2006-06-06', '2006-06-06 09:00:00', '1', '02', 'Кузнецов', '302', 0, 75), "
        "('AL', '2006-06-07', '2006-06-07 09:00:00', '4', '02', 'Петров', '301', 0, 50), "
        // receipts only, the expense column empty
        "('AL', '2006-06-10', '2006-06-10 09:00:00', '5', '01', 'Орлов', '301', 120, NULL), "
        "('AL', '2006-06-10', '2006-06-10 10:00:00', '6', '01', 'Орлов', '301', 30, NULL)",
    });
    TestDb::connect(m_c, m_db);
    m_session.AllUnitsCaption = "Все подразделения";
    // The position in this list is the branch index. Index 0, the empty prefix, means all
    // branches, 1 is AL and 2 is KD, matching the three combo items the tab cases add.
    m_session.PlantPrefixList = {"", "AL", "KD"};
}

void TestCashReport::init()
{
    // On the first run this deletes null, which does nothing. After that it removes the previous
    // case's report before a new one is bound to the reset views.
    delete m_report;
    m_views = DayViewState();
    // Cases that reload without setting an interval, and all the tab cases, rely on this single
    // day.
    m_views.CashPeriodStart = m_views.CashPeriodEnd = QDate(2006, 6, 5);
    m_report = new CashReport(&m_c, m_session, m_views, this);
}

QStringList TestCashReport::docNumbers() const
{
    QStringList out;
    const DataSet *ds = m_report->SQLClientDataSetCashReport();
    for (int r = 0; r < ds->rowCount(); ++r)
        out << ds->value(r, "DocNumber").toString().trimmed();
    return out;
}

void TestCashReport::balances_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("plant");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("startText");
    QTest::addColumn<QString>("finishText");
    QTest::addColumn<QString>("caption");

    const QDate d5(2006, 6, 5), d7(2006, 6, 7), d8(2006, 6, 8), d9(2006, 6, 9), d10(2006, 6, 10);
    // One day, both branches: the start is 1000 + 500.50 = 1500.50, and the finish is 1500.50 +
    // 200 − 50 + 100.25 = 1750.75 over three orders.
    QTest::newRow("one day, all") << d5 << d5 << 0 << 3 << "1 500.50" << "1 750.75" << "Отчет по кассе за 05.06.2006";
    // Branch index 1 is AL: 1000 + 200 − 50 = 1150.00 over its two orders.
    QTest::newRow("one day, one branch") << d5 << d5 << 1 << 2 << "1 000.00" << "1 150.00"
                                         << "Отчет по кассе за 05.06.2006";
    // Only the first day's start balance counts; the orders of the whole interval move it.
    QTest::newRow("interval") << d5 << d7 << 0 << 5 << "1 500.50" << "1 625.75"
                              << "Отчет по кассе за период с 05.06.2006 по 07.06.2006";
    // AL has no start row on 06-07, so the start text is empty while the finish still counts the
    // one order: 0 − 50 = −50.00.
    QTest::newRow("no start balance") << d7 << d9 << 1 << 1 << "" << "-50.00"
                                      << "Отчет по кассе за период с 07.06.2006 по 09.06.2006";
    // A NULL expense has to count as zero: 300 + 120 + 30 = 450.00.
    QTest::newRow("receipts only") << d10 << d10 << 1 << 2 << "300.00" << "450.00" << "Отчет по кассе за 10.06.2006";
    // With no orders and no start row there are no rows and the start text is empty, yet the
    // finish reads 0.00 rather than empty.
    QTest::newRow("no orders") << d8 << d8 << 0 << 0 << "" << "0.00" << "Отчет по кассе за 08.06.2006";
}

void TestCashReport::balances()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(int, plant);
    m_report->setInterval(start, end);
    m_report->setPlantIndex(plant);
    m_report->ReloadCashReport();
    QTEST(m_report->SQLClientDataSetCashReport()->rowCount(), "rows");
    QTEST(m_report->startSumText(), "startText");
    QTEST(m_report->finishSumText(), "finishText");
    QTEST(m_report->caption(), "caption");
    // For a single branch every returned row must carry that branch's prefix. Index 0 has the
    // empty prefix, so it is not checked this way.
    if (plant > 0) {
        const DataSet *ds = m_report->SQLClientDataSetCashReport();
        for (int r = 0; r < ds->rowCount(); ++r)
            QCOMPARE(ds->value(r, "PlantPrefix").toString(), m_session.PlantPrefixList.at(plant));
    }
}

void TestCashReport::columnsFollowIntervalAndBranch()
{
    // Reads a column's visible flag by field name, through the report's own name-to-index lookup.
    auto visible = [this](const char *field) { return m_report->columns().at(m_report->columnIndex(field)).visible; };
    m_report->ReloadCashReport();
    // A single day hides the date, and all branches shows the branch name. The first row is AL
    // because the default order is by date, then prefix.
    QVERIFY(!visible("PAY_DATE"));
    QVERIFY(visible("PlantName"));
    QCOMPARE(m_report->SQLClientDataSetCashReport()->value(0, "PlantName").toString(), QString("Алчевск"));

    m_report->setInterval(QDate(2006, 6, 5), QDate(2006, 6, 6));
    m_report->setPlantIndex(2);
    m_report->ReloadCashReport();
    // An interval shows the date and one branch hides its name. The filter names KD, the prefix at
    // index 2.
    QVERIFY(visible("PAY_DATE"));
    QVERIFY(!visible("PlantName"));
    QVERIFY(m_report->branchFilter().contains("PlantPrefix='KD'"));
}

void TestCashReport::sortMarksInGridOrder()
{
    m_report->ReloadCashReport();
    QVERIFY(m_report->SQLClientDataSetCashReport()->commandText().endsWith(
        "order by cashorderlist.PAY_DATE, cashorderlist.PlantPrefix"));

    // Clicked "Расход" first, "№ док-та" second: the grid's order decides.
    m_report->toggleMark("MinusSum");
    m_report->toggleMark("DocNumber");
    m_report->ReloadCashReport();
    // The order clause follows a \n\r break and lists DocNumber before MinusSum, even though
    // MinusSum was marked first. On 06-05 the documents then read 1, 2, 3.
    QVERIFY(m_report->SQLClientDataSetCashReport()->commandText().endsWith("\n\rorder by DocNumber, MinusSum"));
    QCOMPARE(docNumbers(), QStringList({"1", "2", "3"}));

    // Toggling MinusSum again removes its mark, so only DocNumber stays in the order. Column index
    // 0 stays marked and index 4 does not.
    m_report->toggleMark("MinusSum");
    m_report->ReloadCashReport();
    QVERIFY(m_report->SQLClientDataSetCashReport()->commandText().endsWith("\n\rorder by DocNumber"));
    QVERIFY(m_report->columns().at(0).marked);
    QVERIFY(!m_report->columns().at(4).marked);
}

void TestCashReport::hiddenColumnLosesMark()
{
    // PlantName, column index 5, is marked, and then one branch is chosen, which hides that
    // column.
    m_report->toggleMark("PlantName");
    m_report->setPlantIndex(1);
    m_report->ReloadCashReport(); // still sorts by it, then hides it
    QVERIFY(m_report->SQLClientDataSetCashReport()->commandText().endsWith("order by PlantName"));
    QVERIFY(!m_report->columns().at(5).visible);

    m_report->ReloadCashReport(); // the hidden column loses its mark
    QVERIFY(m_report->SQLClientDataSetCashReport()->commandText().endsWith("order by cashorderlist.PAY_DATE, "
                                                                             "cashorderlist.PlantPrefix"));
    // Back on all branches the column shows again, but without the mark it lost while hidden.
    m_report->setPlantIndex(0);
    m_report->ReloadCashReport();
    QVERIFY(m_report->columns().at(5).visible);
    QVERIFY(!m_report->columns().at(5).marked);
}

void TestCashReport::tabShowsMarksAndSums()
{
    // The tab works on the report by reference. Its combo is filled by hand with the same three
    // choices the branch index uses.
    CashReportTab tab(*m_report);
    tab.ComboBoxCashTarget()->addItems({"Все подразделения", "Алчевск", "Краснодон"});
    tab.resize(1100, 420);
    m_report->ReloadCashReport();
    // A title click marks the column, giving it tag 1 and a grey background, while unmarked
    // columns stay white.
    tab.DBGridEhCashReportTitleClick("AgentName");
    DataGrid *grid = tab.DBGridEhCashReport();
    QCOMPARE(grid->column("AgentName")->tag, 1);
    QCOMPARE(grid->column("AgentName")->background, QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(grid->column("DocNumber")->background, QColor(Qt::white));
    QVERIFY(!grid->column("PAY_DATE")->visible);
    QCOMPARE(tab.LabelCashCaption()->text(), QString("Отчет по кассе за 05.06.2006"));
    QCOMPARE(tab.DBText1()->text(), QString("1 500.50"));
    QCOMPARE(tab.DBText2()->text(), QString("1 750.75"));
    // The receipt footer sums the day's orders: 200 + 0 + 100.25 = 300.25.
    QCOMPARE(grid->footerText("PlusSum"), QString("300.25"));
    QCOMPARE(grid->footerText("AgentName"), QString("ИТОГО:"));

    // The change handler is called directly, as the signal would call it. Index 1 narrows the
    // report to AL's two rows and hides the branch name.
    tab.ComboBoxCashTarget()->setCurrentIndex(1);
    tab.ComboBoxCashTargetChange();
    QVERIFY(!grid->column("PlantName")->visible);
    QCOMPARE(grid->dataSet()->rowCount(), 2);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    // Leaves a picture of the tab in the temp directory.
    tab.grab().save(QDir::temp().filePath("quillary_cashreport.png"));
}

// A second login refills the combo at "all branches" without a change signal: the next reload
// must follow what the combo shows, not the branch chosen before.
void TestCashReport::comboRefilledAtLoginIsTheBranchChoice()
{
    CashReportTab tab(*m_report);
    QComboBox *combo = tab.ComboBoxCashTarget();
    combo->addItems({"Все подразделения", "Алчевск", "Краснодон"});
    // KD alone: the start balance is 500.50.
    combo->setCurrentIndex(2);
    tab.ComboBoxCashTargetChange();
    QCOMPARE(tab.DBText1()->text(), QString("500.50"));
    {
        // The blocker keeps the combo's signals from reaching the tab while it is refilled and set
        // back to index 0.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems({"Все подразделения", "Алчевск", "Краснодон"});
        combo->setCurrentIndex(0);
    }
    // No change handler ran, yet the reload must take index 0 from the combo: both branches, three
    // rows and a start of 1 500.50.
    m_report->ReloadCashReport();
    QCOMPARE(m_report->plantIndex(), 0);
    QVERIFY(m_report->branchFilter().isEmpty());
    QVERIFY(tab.DBGridEhCashReport()->column("PlantName")->visible);
    QCOMPARE(tab.DBGridEhCashReport()->dataSet()->rowCount(), 3);
    QCOMPARE(tab.DBText1()->text(), QString("1 500.50"));
}

void TestCashReport::failedReloadBlanksBalances()
{
    CashReportTab tab(*m_report);
    tab.ComboBoxCashTarget()->addItems({"Все подразделения", "Алчевск", "Краснодон"});
    m_report->ReloadCashReport();
    QCOMPARE(tab.DBText1()->text(), QString("1 500.50"));
    QVERIFY(!tab.DBText2()->text().isEmpty());

    // Renaming the start-balance table makes the next reload's query fail on the server.
    TestDb::exec(m_db, {"RENAME TABLE cashstartsum TO cashstartsum_away"});
    // The guard renames the table back when the case ends, also when a failed check returns early,
    // so later cases still find it.
    const auto restore = qScopeGuard([this] { TestDb::exec(m_db, {"RENAME TABLE cashstartsum_away TO cashstartsum"}); });
    m_report->setInterval(QDate(2006, 6, 10), QDate(2006, 6, 10));
    // The reload throws, yet the caption already names the new day and both balance labels are
    // cleared instead of keeping the old 1 500.50.
    QVERIFY_THROWS_EXCEPTION(std::exception, m_report->ReloadCashReport());
    QCOMPARE(tab.LabelCashCaption()->text(), QString("Отчет по кассе за 10.06.2006"));
    QCOMPARE(tab.DBText1()->text(), QString());
    QCOMPARE(tab.DBText2()->text(), QString());
}

QTEST_MAIN(TestCashReport)
#include "tst_cashreport.moc"
