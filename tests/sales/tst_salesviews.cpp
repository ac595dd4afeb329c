/*
 * Tests SalesViews and the SalesTab widget over a fixture database. init builds a new SalesViews
 * with the June 2006 interval, sorting by PLANT_NAME and ShipCount in DESC order; cleanup deletes
 * it. The tab tests replace the beep, openGraph and bindPrintAction callbacks with lambdas that
 * record calls, then drive the tab through its click handlers and inspect the data sets and grids.
 * row() finds a record by its trimmed text, so the checks do not depend on row order.
 */
#include "SalesFixture.h"
#include "components/ui/DataGrid.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "sales/SalesReport.h"
#include "sales/SalesViews.h"
#include "sales/ui/SalesTab.h"
#include "shell/DayViewState.h"
#include "shell/Session.h"
#include "shell/ui/LinkLabel.h"
#include "shell/ui/TFormWait.h"
#include "sales/SalesGraph.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// The sales tab: summary, customers of a branch, per-day view, sorting, colouring and modes.
class TestSalesViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Each test gets a new SalesViews; cleanup frees it.
    void init();
    void cleanup();
    void intervalLabel_data();
    void intervalLabel();
    void summaryListsEveryBreadPlant();
    void sortFlips();
    void debtLevel_data();
    void debtLevel();
    void modesAndViews();
    void failedRecomputeBeeps();
    void customerCodeBeyond64Bits();
    void secondClickDuringComputationIsIgnored_data();
    void secondClickDuringComputationIsIgnored();

private:
    // Returns the first row whose trimmed value matches, or −1 if none does.
    int row(const DataSet *ds, const QString &field, const QString &value) const;

    QString m_db;
    Connection m_c;
    Session m_session;
    DayViewState m_views;
    SalesViews *m_sales = nullptr;
};

void TestSalesViews::initTestCase()
{
    m_db = createSalesFixture("qt_salesviews");
    TestDb::connect(m_c, m_db);
    m_session.UserName = "tester";
}

void TestSalesViews::init()
{
    m_views = DayViewState();
    m_views.SalesIntervalStart = QDate(2006, 6, 1);
    m_views.SalesIntervalStop = QDate(2006, 6, 30);
    m_views.SvodSortField = "PLANT_NAME";
    m_views.PlantSortField = "ShipCount";
    // One direction shared by the summary and the customer view; sortFlips shows a change in one
    // reaching the other.
    m_views.SalesSortOrder = "DESC";
    m_sales = new SalesViews(&m_c, m_session, m_views, this);
}

void TestSalesViews::cleanup()
{
    delete m_sales;
    m_sales = nullptr;
}

int TestSalesViews::row(const DataSet *ds, const QString &field, const QString &value) const
{
    for (int r = 0; r < ds->rowCount(); ++r)
        if (ds->value(r, field).toString().trimmed() == value)
            return r;
    return -1;
}

void TestSalesViews::intervalLabel_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("stop");
    QTest::addColumn<QString>("label");
    // A single day uses "за" with the date; a longer interval uses "за период с … по …".
    QTest::newRow("one day") << QDate(2006, 6, 5) << QDate(2006, 6, 5) << "за 05.06.2006";
    QTest::newRow("month") << QDate(2006, 6, 1) << QDate(2006, 6, 30) << "за период с 01.06.2006 по 30.06.2006";
}

void TestSalesViews::intervalLabel()
{
    QFETCH(QDate, start);
    QFETCH(QDate, stop);
    m_sales->setInterval(start, stop);
    QTEST(m_sales->intervalLabel(), "label");
}

void TestSalesViews::summaryListsEveryBreadPlant()
{
    // Recompute fills the summary and also sets the day count in the shared state.
    m_sales->recompute();
    const DataSet *svod = m_sales->SQLClientDataSetSalesSvod();
    QStringList codes;
    for (int r = 0; r < svod->rowCount(); ++r)
        codes << svod->value(r, "SENDPREFIX").toString();
    // PLANT_NAME DESC; NB is no bread plant, XB has no rows at all.
    QCOMPARE(codes, QStringList({"ZZ", "SV", "XB", "KD", "AL"}));
    // XB is listed even though it has no rows.
    const int empty = row(svod, "SENDPREFIX", "XB");
    QCOMPARE(svod->value(empty, "Филиал").toString(), QString("Пустой хлебокомбинат"));
    for (const char *f : {"Debet", "ShipSum", "AvShipSum", "OutDebet", "OutKredit"})
        QVERIFY(svod->value(empty, f).isNull());
    const int al = row(svod, "SENDPREFIX", "AL");
    // AL's customers: 1000 + 0 + 30 = 1030 OutDebet, and 500 + 50 = 550 shipped.
    QCOMPARE(svod->value(al, "OutDebet").toDouble(), 1030.0);
    QCOMPARE(svod->value(al, "ShipSum").toDouble(), 550.0);
    QCOMPARE(m_views.SalesDayCount, 26);
}

void TestSalesViews::sortFlips()
{
    m_sales->recompute();
    // The statement still carries init's field and direction.
    QVERIFY(m_sales->svodStatement().endsWith("order by PLANT_NAME DESC"));
    QVERIFY(m_sales->svodTitleClick("Филиал")); // the alias of the same value: direction kept
    QCOMPARE(m_views.SvodSortField, QString("Филиал"));
    QCOMPARE(m_views.SalesSortOrder, QString("DESC"));
    // A second click on the same field reverses the direction.
    QVERIFY(m_sales->svodTitleClick("Филиал"));
    QCOMPARE(m_views.SalesSortOrder, QString("ASC"));
    m_sales->LoadSalesSvod();
    // Ascending by branch name, AL comes first.
    QCOMPARE(m_sales->SQLClientDataSetSalesSvod()->value(0, "SENDPREFIX").toString(), QString("AL"));

    // The branch is set directly instead of through a summary click.
    m_sales->SalesPlantPrefix = "AL";
    QVERIFY(m_sales->plantTitleClick("Debet")); // the current direction
    QCOMPARE(m_views.SalesSortOrder, QString("ASC"));
    // A repeated click on Debet flips the shared order to DESC.
    QVERIFY(m_sales->plantTitleClick("Debet"));
    QCOMPARE(m_views.SalesSortOrder, QString("DESC"));
    m_sales->LoadSalesPlant();
    QCOMPARE(m_sales->ClientDataSetSalesPlant()->value(0, "CustomerName").toString().trimmed(), QString("Только сальдо"));
    QVERIFY(m_sales->plantStatement().endsWith(" order by Debet DESC"));
    // The shared direction reaches the summary's next reload.
    QVERIFY(m_sales->svodStatement().endsWith("order by Филиал DESC"));
    // An empty field is refused and leaves the order as it was.
    QVERIFY(!m_sales->plantTitleClick(QString()));
    QCOMPARE(m_views.SalesSortOrder, QString("DESC"));
}

void TestSalesViews::debtLevel_data()
{
    QTest::addColumn<QVariant>("outDebet");
    QTest::addColumn<QVariant>("average");
    QTest::addColumn<int>("level");
    const int normal = int(SalesViews::DebtLevel::Normal), orange = int(SalesViews::DebtLevel::Orange),
              red = int(SalesViews::DebtLevel::Red);
    // The ratio of debt to the average daily shipment decides the level: 50000/10000 = 5 days is
    // orange, above 5 is red, 4 to 5 is orange, below 4 is normal.
    QTest::newRow("5 days") << QVariant(50000.0) << QVariant(10000.0) << orange;
    QTest::newRow("above 5") << QVariant(50001.0) << QVariant(10000.0) << red;
    QTest::newRow("4 days") << QVariant(40000.0) << QVariant(10000.0) << orange;
    QTest::newRow("below 4") << QVariant(39999.0) << QVariant(10000.0) << normal;
    // A zero or NULL average, or no debt, always gives Normal.
    QTest::newRow("average 0") << QVariant(50000.0) << QVariant(0.0) << normal;
    QTest::newRow("average NULL") << QVariant(50000.0) << QVariant() << normal;
    QTest::newRow("no debt") << QVariant(0.0) << QVariant(100.0) << normal;
    QTest::newRow("debt NULL") << QVariant() << QVariant(100.0) << normal;
}

void TestSalesViews::debtLevel()
{
    QFETCH(QVariant, outDebet);
    QFETCH(QVariant, average);
    QTEST(int(SalesViews::debtLevel(outDebet, average)), "level");
}

void TestSalesViews::modesAndViews()
{
    SalesTab tab(*m_sales);
    QStringList printActions;
    // Records each print action the tab binds, so tests can see which view is active.
    tab.bindPrintAction = [&printActions](const QString &name) { printActions << name; };
    QList<SalesGraphInputs> graphs;
    tab.openGraph = [&graphs](const SalesGraphInputs &in) { graphs << in; };
    int beeps = 0;
    // Counts beeps, which the tab gives when a recomputation fails.
    tab.beep = [&beeps] { ++beeps; };
    tab.resize(1200, 500);

    // applyInterval recomputes; a success gives no beep.
    tab.applyInterval(QDate(2006, 6, 1), QDate(2006, 6, 30));
    QCOMPARE(beeps, 0);
    QCOMPARE(tab.LabelSaleInterval()->text(), QString("за период с 01.06.2006 по 30.06.2006"));
    DataGrid *svod = tab.DBGridEhSalesSvod();
    // The footer formats with a space as thousands separator and two decimals.
    QCOMPARE(svod->footerText("OutDebet"), QString("1 030.00"));

    // A click outside the branch column does nothing.
    const DataSet *svodRows = m_sales->SQLClientDataSetSalesSvod();
    tab.DBGridEhSalesSvodCellClick(row(svodRows, "SENDPREFIX", "XB"), "Debet");
    QCOMPARE(m_sales->SalesViewMode, int(SalesViews::Svod));

    // The branch without rows: an empty customer view with zero footers.
    tab.DBGridEhSalesSvodCellClick(row(svodRows, "SENDPREFIX", "XB"), "Филиал");
    QCOMPARE(m_sales->SalesViewMode, int(SalesViews::Plant));
    QVERIFY(tab.PanelSaleslPlant()->isVisibleTo(&tab) && !tab.PanelSalesSvod()->isVisibleTo(&tab));
    QCOMPARE(tab.DBGridEhSalesPlant()->dataSet()->rowCount(), 0);
    QCOMPARE(tab.DBGridEhSalesPlant()->footerText("ShipSum"), QString("0.00"));
    // Opening the customer view binds its print action.
    QCOMPARE(printActions.last(), QString("ActionPrintSalesPlant"));

    tab.ButReturnToSvodSalesClick();
    const int al = row(svodRows, "SENDPREFIX", "AL");
    tab.DBGridEhSalesSvodCellClick(al, "Филиал");
    QCOMPARE(tab.Label_hk_name()->text(), QString("Алчевский хлебокомбинат"));
    const DataSet *customers = m_sales->ClientDataSetSalesPlant();
    // AL has three customers in June.
    QCOMPARE(customers->rowCount(), 3);
    // 30 of debt against 50/26 a day: red; no shipments or no debt: navy.
    QCOMPARE(tab.plantRowColor(row(customers, "CustomerName", "Без сальдо")), QColor(Qt::red));
    QCOMPARE(tab.plantRowColor(row(customers, "CustomerName", "Только сальдо")), QColor(0, 0, 0x80));
    QCOMPARE(tab.plantRowColor(row(customers, "CustomerName", "Сальдо и продажи")), QColor(0, 0, 0x80));
    // The same colour reaches the grid's model as the foreground of column 0.
    QCOMPARE(tab.DBGridEhSalesPlant()->model()->data(tab.DBGridEhSalesPlant()->model()->index(
                 row(customers, "CustomerName", "Без сальдо"), 0), Qt::ForegroundRole).value<QColor>(),
             QColor(Qt::red));

    // The graph inputs: the summary's branch, the customer's name and number.
    svod->setCurrentRow(al);
    const_cast<DataSet *>(customers)->setRecNo(row(customers, "CustomerName", "Без сальдо"));
    tab.CmdPlantSalesGraphClick();
    // The first call opens the customer graph, the second the branch graph.
    tab.CmdShowSvodGraphClick();
    QCOMPARE(graphs.size(), 2);
    QCOMPARE(graphs[0].GraphPlantPrefix, QString("AL"));
    QCOMPARE(graphs[0].GraphObjectName, QString("Без сальдо"));
    // The customer code is passed as text.
    QCOMPARE(graphs[0].GraphCustomerOKPO, QString("300"));
    QCOMPARE(graphs[0].GraphDateStart, QDate(2006, 6, 1));
    QVERIFY(!graphs[1].forCustomer());
    QCOMPARE(graphs[1].GraphObjectName, QString("Алчевский хлебокомбинат"));
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    // The rendered tab is saved to the temp directory for a visual check.
    tab.grab().save(QDir::temp().filePath("quillary_salesplant.png"));

    // Per day, recomputed at once; a radio button recomputes with its measure.
    tab.LabelGoSalesMonthModeClick();
    QCOMPARE(printActions.last(), QString("ActionPrintSalesMonth"));
    QVERIFY(tab.PanelSalesMonth()->isVisibleTo(&tab));
    // The four sales days: the 3rd, 10th, 15th and 28th.
    QCOMPARE(tab.DBGridEh3()->dataSet()->rowCount(), 4);
    QCOMPARE(tab.LabelSalesTarget()->text(), QString("Объем отгрузки в тоннах за период с 01.06.2006 по 30.06.2006"));
    QCOMPARE(tab.DBGridEh3()->footerText("Total"), QString("9.50"));
    // Branch columns of the per-day grid use vertical titles.
    QVERIFY(tab.DBGridEh3()->column("AL")->verticalTitle);
    tab.RadioButtonPaySum()->click();
    QCOMPARE(tab.LabelSalesTarget()->text(), QString("Сумма оплаты (грн.) за период с 01.06.2006 по 30.06.2006"));
    QCOMPARE(tab.DBGridEh3()->footerText("Total"), QString("1 130.00"));
    tab.grab().save(QDir::temp().filePath("quillary_salesmonth.png"));

    // A new interval in the per-day view: the interval label keeps its caption, and the summary
    // shows its earlier rows on return.
    tab.applyInterval(QDate(2006, 6, 10), QDate(2006, 6, 10));
    QCOMPARE(tab.LabelSaleInterval()->text(), QString("за период с 01.06.2006 по 30.06.2006"));
    // Only the per-day caption follows the new one-day interval.
    QCOMPARE(tab.LabelSalesTarget()->text(), QString("Сумма оплаты (грн.) за 10.06.2006"));
    tab.ButReturnToSvodSalesClick();
    QCOMPARE(printActions.last(), QString("ActionPrintSalesSvod"));
    // Returning to the summary closes the customer data set.
    QVERIFY(!m_sales->ClientDataSetSalesPlant()->isOpen());
    QCOMPARE(svod->footerText("OutDebet"), QString("1 030.00"));
    QTest::qWait(20); // the layout settles on the next round of events
    tab.grab().save(QDir::temp().filePath("quillary_salessvod.png"));
}

void TestSalesViews::failedRecomputeBeeps()
{
    SalesTab tab(*m_sales);
    int beeps = 0;
    tab.beep = [&beeps] { ++beeps; };
    tab.applyInterval(QDate(2006, 6, 1), QDate(2006, 6, 30));
    // With the sales table gone the recomputation fails, and the tab beeps instead of passing on
    // the exception.
    TestDb::exec(m_db, {"RENAME TABLE sales TO sales_away"});
    tab.applyInterval(QDate(2006, 6, 10), QDate(2006, 6, 20));
    // The table is restored before the check, so a failure cannot affect later tests.
    TestDb::exec(m_db, {"RENAME TABLE sales_away TO sales"});
    QCOMPARE(beeps, 1);
}

void TestSalesViews::customerCodeBeyond64Bits()
{
    // 20 digits, above 2^64: no integer type of the client holds it.
    const QString big = "29243348510000000001";
    TestDb::exec(m_db, {
        "INSERT INTO sales (PlantPrefix, PAY_DATE, CustomerOKPO, CustomerName, ShipCount, ShipSum, PaySum) VALUES "
        "('XB', '2006-06-05', " + big + ", 'Большой код', 1, 111, 0), "
        "('XB', '2006-06-06', 7, 'Малый код', 1, 222, 0)",
    });
    // Removes the added XB rows even if a check returns early.
    const auto restore = qScopeGuard([this] { TestDb::exec(m_db, {"DELETE FROM sales WHERE PlantPrefix='XB'"}); });
    SalesTab tab(*m_sales);
    QList<SalesGraphInputs> graphs;
    tab.openGraph = [&graphs](const SalesGraphInputs &in) { graphs << in; };
    tab.applyInterval(QDate(2006, 6, 1), QDate(2006, 6, 30));
    const int xb = row(m_sales->SQLClientDataSetSalesSvod(), "SENDPREFIX", "XB");
    // The graph's branch comes from the summary's current record, so it must point at XB.
    m_sales->SQLClientDataSetSalesSvod()->setRecNo(xb);
    tab.DBGridEhSalesSvodCellClick(xb, "Филиал");
    DataSet *customers = m_sales->ClientDataSetSalesPlant();
    customers->setRecNo(row(customers, "CustomerName", "Большой код"));
    tab.CmdPlantSalesGraphClick();
    QCOMPARE(graphs.size(), 1);
    // The code is passed through as text, unchanged.
    QCOMPARE(graphs[0].GraphCustomerOKPO, big);

    SalesGraph graph(&m_c, graphs[0]);
    graph.reload("Суммы отгрузки и оплаты");
    QCOMPARE(graph.byWord(), QString(" по контрагенту "));
    // The number is written into the statement as digits, with no integer conversion.
    QVERIFY(graph.graphStatement().contains(" AND CustomerOKPO=" + big + " GROUP BY"));
    // Only the customer's day, not the whole branch.
    QCOMPARE(graph.series0().size(), 1);
    QCOMPARE(graph.series0().at(0).y(), 111.0);
}

void TestSalesViews::secondClickDuringComputationIsIgnored_data()
{
    QTest::addColumn<QString>("handler");
    QTest::newRow("per-day reload") << "reload";
    QTest::newRow("interval") << "interval";
    QTest::newRow("branch") << "branch";
}

// The wait window lets events run before the work: a second click arriving there must not start a
// second load inside the first.
void TestSalesViews::secondClickDuringComputationIsIgnored()
{
    QFETCH(QString, handler);
    SalesTab tab(*m_sales);
    tab.beep = [] {};
    tab.applyInterval(QDate(2006, 6, 1), QDate(2006, 6, 30));
    const int al = row(m_sales->SQLClientDataSetSalesSvod(), "SENDPREFIX", "AL");
    auto *reload = tab.findChild<QPushButton *>("ButReload");
    QVERIFY(reload);
    // Each variant starts the load that the matching user action would start.
    const std::function<void()> click = [&] {
        if (handler == "reload")
            tab.ButReloadClick();
        else if (handler == "interval")
            tab.applyInterval(QDate(2006, 6, 1), QDate(2006, 6, 30));
        else
            tab.DBGridEhSalesSvodCellClick(al, "Филиал");
    };
    // The data set whose reload each handler triggers.
    const DataSet *loaded = handler == "reload"      ? m_sales->report().SQLClientDataSetSalesMonth()
                            : handler == "interval" ? m_sales->SQLClientDataSetSalesSvod()
                                                     : m_sales->ClientDataSetSalesPlant();
    int loads = 0;
    // Each reset of that data set counts as one load.
    connect(loaded, &DataSet::reset, this, [&loads] { ++loads; });
    click();
    loads = 0;
    // The first click opened the view; this one measures how many resets a full run causes.
    click(); // a reload of what is open: closes and opens
    const int oneRun = loads;
    QVERIFY(oneRun > 0);
    loads = 0;

    // A wait window exists while the click runs.
    TFormWait wait;
    bool clickedInside = false;
    bool disabledInside = false;
    // The zero timer fires while the outer click is still computing; the nested click it makes
    // must be ignored.
    QTimer::singleShot(0, this, [&] {
        clickedInside = true;
        QVERIFY(tab.computing());
        // Records whether the reload button was disabled mid-computation; this is checked only for
        // the per-day reload.
        disabledInside = !reload->isEnabled();
        click();
    });
    click();
    QVERIFY(clickedInside);
    // The nested click added no loads beyond one run.
    QCOMPARE(loads, oneRun);
    // After the work ends the tab leaves the computing state and enables the button again.
    QVERIFY(!tab.computing());
    QVERIFY(reload->isEnabled());
    if (handler == "reload")
        QVERIFY(disabledInside);
}

QTEST_MAIN(TestSalesViews)
#include "tst_salesviews.moc"
