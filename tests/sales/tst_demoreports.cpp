/*
 * Runs the cash report and the sales views over a clone of the demo database, with a session
 * listing every plant prefix. The cash test totals the report's plus and minus columns and checks
 * that they agree with the start and order sums. The sales test recomputes June 2006, takes the
 * branch with the highest ShipSum, loads that branch's customers and each measure of the monthly
 * report, and then builds a branch graph and a customer graph from the views' current records.
 */
#include "TestDb.h"
#include "cash/CashReport.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "sales/SalesGraph.h"
#include "sales/SalesReport.h"
#include "sales/SalesViews.h"
#include "shell/DayViewState.h"
#include "shell/Session.h"

#include <QtTest>

// The cash report, the sales views and the graphs over a copy of the demo database: what a user
// sees there is filled and adds up.
class TestDemoReports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cashReportOfAMonth();
    void salesOfAMonth();

private:
    QString m_db;
    Connection m_c;
    Session m_session;
};

void TestDemoReports::initTestCase()
{
    m_db = TestDb::cloneDemo("qt_demoreports");
    TestDb::connect(m_c, m_db);
    m_session.UserName = "demo";
    // The list begins with an empty entry, followed by each prefix in NPP order.
    m_session.PlantPrefixList = {""};
    const auto plants = m_c.fetch("select SENDPREFIX from plantlist order by NPP");
    for (const auto &row : plants.rows)
        m_session.PlantPrefixList << row.at(0).toString();
}

void TestDemoReports::cashReportOfAMonth()
{
    DayViewState views;
    views.CashPeriodStart = QDate(2006, 6, 1);
    views.CashPeriodEnd = QDate(2006, 6, 30);
    CashReport report(&m_c, m_session, views);
    report.ReloadCashReport();
    const DataSet *orders = report.SQLClientDataSetCashReport();
    QVERIFY(orders->rowCount() > 0);
    double plus = 0, minus = 0;
    for (int r = 0; r < orders->rowCount(); ++r) {
        plus += orders->value(r, "PlusSum").toDouble();
        minus += orders->value(r, "MinusSum").toDouble();
    }
    const double start = report.SQLQueryCashStart()->value(0, "StartSum").toDouble();
    QVERIFY(!report.finishSumText().isEmpty());
    // Both sides are rounded to cents: for example, 1234.567 × 100 rounds to 123457, which gives
    // 1234.57.
    QCOMPARE(report.SQLClientDataSetOrderSum()->value(0, "OrderSum").toDouble() + start,
             qRound64((start + plus - minus) * 100) / 100.0);
}

void TestDemoReports::salesOfAMonth()
{
    DayViewState views;
    views.SalesIntervalStart = QDate(2006, 6, 1);
    views.SalesIntervalStop = QDate(2006, 6, 30);
    views.SvodSortField = "PLANT_NAME";
    views.PlantSortField = "ShipCount";
    views.SalesSortOrder = "DESC";
    SalesViews sales(&m_c, m_session, views);
    sales.recompute();
    // recompute writes the day count back into views, so it is read from there after the call.
    QVERIFY(views.SalesDayCount > 20);
    const DataSet *svod = sales.SQLClientDataSetSalesSvod();
    // The summary has one row for each bread plant, that is, each plant with XLEB=1.
    QCOMPARE(svod->rowCount(), m_c.fetch("select count(*) from plantlist where XLEB=1").rows.at(0).at(0).toInt());

    // The branch with the most shipments: its customers, some of them in debt.
    int best = 0;
    // best starts at row 0, so the scan begins at row 1.
    for (int r = 1; r < svod->rowCount(); ++r)
        if (svod->value(r, "ShipSum").toDouble() > svod->value(best, "ShipSum").toDouble())
            best = r;
    sales.SalesPlantPrefix = svod->value(best, "SENDPREFIX").toString();
    sales.LoadSalesPlant();
    const DataSet *customers = sales.ClientDataSetSalesPlant();
    QVERIFY(customers->rowCount() > 1);
    int coloured = 0;
    for (int r = 0; r < customers->rowCount(); ++r)
        coloured += SalesViews::debtLevel(customers->value(r, "OutDebet"), customers->value(r, "AvShipSum"))
                    != SalesViews::DebtLevel::Normal;
    qInfo("%d of %d customers of %s coloured", coloured, int(customers->rowCount()), qPrintable(sales.SalesPlantPrefix));

    for (auto measure : {SalesReport::ShipCount, SalesReport::ShipSum, SalesReport::PaySum}) {
        sales.report().setMeasure(measure);
        sales.report().LoadSalesMonth();
        QVERIFY(sales.report().SQLClientDataSetSalesMonth()->rowCount() > 20);
    }

    // svodGraphInputs reads the current record, so the chosen branch is made current first.
    sales.SQLClientDataSetSalesSvod()->setRecNo(best);
    SalesGraph branch(&m_c, sales.svodGraphInputs());
    branch.reload("Суммы отгрузки и оплаты");
    QVERIFY(branch.series0().size() > 20);
    // The customers data set is exposed as const, but record 0 has to be made current for
    // plantGraphInputs to choose a customer.
    const_cast<DataSet *>(customers)->setRecNo(0);
    SalesGraph customer(&m_c, sales.plantGraphInputs());
    QVERIFY(customer.inputs.forCustomer());
    customer.reload("Суммы отгрузки и оплаты");
    QVERIFY(!customer.series0().isEmpty());
    // There is one balance point for each day in the first series.
    QCOMPARE(customer.balance().size(), customer.series0().size());
}

QTEST_MAIN(TestDemoReports)
#include "tst_demoreports.moc"
