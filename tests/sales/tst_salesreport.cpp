/*
 * Tests SalesReport against a fixture database on the server. Before each test, init builds a
 * fresh report over the shared session and DayViewState and sets the June 2006 interval.
 * setInterval stores the dates and the server-side day count in that state, and the report reads
 * the state when it computes. CalcSalesReport writes per-customer rows to sales_report, and
 * LoadSalesMonth writes the per-day rows, stored with CalcStep 9. rows() reads the per-customer
 * rows back through the same connection, so each test can compare them by key.
 */
#include "SalesFixture.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/SqlError.h"
#include "sales/SalesReport.h"
#include "shell/DayViewState.h"
#include "shell/Session.h"

#include <QProcess>
#include <QtTest>

// The sales computations on the server: day count, the report per customer and the per-day view.
class TestSalesReport : public QObject
{
    Q_OBJECT
private slots:
    // Creates the fixture database once and connects to it; stored rows are filed under the user
    // name "tester".
    void initTestCase();
    // Gives each test a new report over a reset view state and the default June interval.
    void init();
    void countSalesDays_data();
    void countSalesDays();
    void reportRows();
    void monthOfIntervalStart();
    void noSalesAtAll();
    void failureKeepsPreviousRows();
    void monthFailureKeepsPreviousRows();
    void countSalesDaysOverSummerTime();
    void otherUserUntouched();
    void perDay_data();
    void perDay();

private:
    // Values are kept as QVariant so a test can tell an SQL NULL apart from 0.
    struct Row {
        QVariant debet, kredit, shipSum, paySum, avShipSum, moneyRez, outDebet, outKredit;
        QString name;
    };
    // Maps "Prefix/OKPO" to that customer's row; any row whose CalcStep is not 4 also adds a
    // "stepN" marker key.
    QMap<QString, Row> rows(const QString &user = "tester");
    void setInterval(const QDate &from, const QDate &to);

    // Statements run through TestDb::exec on this database do not go through m_c, for example the
    // renames that break a computation.
    QString m_db;
    Connection m_c;
    Session m_session;
    // Tests change the interval here after the report is built and expect the report to use the
    // new values.
    DayViewState m_views;
    // Parented to the test object, so the last report is freed with it.
    SalesReport *m_report = nullptr;
};

void TestSalesReport::initTestCase()
{
    m_db = createSalesFixture("qt_salesreport");
    TestDb::connect(m_c, m_db);
    m_session.UserName = "tester";
}

void TestSalesReport::init()
{
    // Frees the previous test's report; on the first call the pointer is null and delete does
    // nothing.
    delete m_report;
    // Drops any interval and day count left by the previous test.
    m_views = DayViewState();
    m_report = new SalesReport(&m_c, m_session, m_views, this);
    // June 2006, whose day count of 26 reportRows checks.
    setInterval(QDate(2006, 6, 1), QDate(2006, 6, 30));
}

void TestSalesReport::setInterval(const QDate &from, const QDate &to)
{
    m_views.SalesIntervalStart = from;
    m_views.SalesIntervalStop = to;
    // The count comes from the server: it is the span from the first to the last sales day inside
    // the interval, inclusive, not the number of calendar days.
    m_views.SalesDayCount = m_report->CountSalesDays(from, to);
}

QMap<QString, TestSalesReport::Row> TestSalesReport::rows(const QString &user)
{
    // CalcStep<9 leaves out the per-day rows that LoadSalesMonth stores with CalcStep 9.
    const auto result = m_c.fetch("select PlantPrefix, CustomerOKPO, CustomerName, Debet, Kredit, ShipSum, PaySum, "
                                  "AvShipSum, MoneyRez, OutDebet, OutKredit, CalcStep from sales_report where UserName='"
                                  + user + "' and CalcStep<9");
    QMap<QString, Row> out;
    for (const auto &r : result.rows) {
        // Rows of any other step are marked, so reportRows can assert that steps 1 to 3 left
        // nothing behind.
        if (r.at(11).toInt() != 4)
            out.insert("step" + r.at(11).toString(), Row());
        // The key is the plant prefix and the customer code, for example "AL/200".
        const QString key = r.at(0).toString() + "/" + r.at(1).toString();
        // The name is trimmed so comparisons ignore padding spaces.
        out.insert(key, {r.at(3), r.at(4), r.at(5), r.at(6), r.at(7), r.at(8), r.at(9), r.at(10), r.at(2).toString().trimmed()});
    }
    return out;
}

void TestSalesReport::countSalesDays_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("days");
    // Sales on the 3rd and the 28th: 28 − 3 + 1 = 26 days.
    QTest::newRow("rows on the 3rd and 28th") << QDate(2006, 6, 1) << QDate(2006, 6, 30) << 26;
    QTest::newRow("one day") << QDate(2006, 6, 10) << QDate(2006, 6, 10) << 1;
    // Sales on the 10th and the 15th inside 10–20: 15 − 10 + 1 = 6.
    QTest::newRow("middle of the month") << QDate(2006, 6, 10) << QDate(2006, 6, 20) << 6;
    // The span runs from June 28 to the last sale in July.
    QTest::newRow("over a month end") << QDate(2006, 6, 20) << QDate(2006, 7, 31) << 5;
    QTest::newRow("no rows") << QDate(2006, 8, 1) << QDate(2006, 8, 31) << 0;
}

void TestSalesReport::countSalesDays()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QTEST(m_report->CountSalesDays(from, to), "days");
}

void TestSalesReport::reportRows()
{
    // This is the count that init's June interval set.
    QCOMPARE(m_views.SalesDayCount, 26);
    m_report->CalcSalesReport();
    const auto result = rows();
    QVERIFY(!result.contains("step1") && !result.contains("step2") && !result.contains("step3"));
    // QMap orders its keys, so this is the sorted set of every customer with a balance or sales.
    QCOMPARE(result.keys(), QStringList({"AL/100", "AL/200", "AL/300", "NB/900", "SV/400", "ZZ/500"}));

    // Opening balance without sales: Kredit - Debet.
    const Row only = result.value("AL/100");
    QVERIFY(only.shipSum.isNull() && only.paySum.isNull() && only.avShipSum.isNull());
    // With Kredit − Debet = −1000, the negative result goes to OutDebet as 1000 and OutKredit
    // stays 0.
    QCOMPARE(only.moneyRez.toDouble(), -1000.0);
    QCOMPARE(only.outDebet.toDouble(), 1000.0);
    QCOMPARE(only.outKredit.toDouble(), 0.0);
    QCOMPARE(only.name, QString("Только сальдо"));

    // Both: Kredit - Debet + PaySum - ShipSum, averages over the 26 sales days.
    const Row both = result.value("AL/200");
    QCOMPARE(both.shipSum.toDouble(), 500.0);
    QCOMPARE(both.paySum.toDouble(), 1100.0);
    // 500 shipped over the 26 days of the interval, about 19.23 a day.
    QCOMPARE(both.avShipSum.toDouble(), 500.0 / 26);
    // Kredit − Debet is −400, so −400 + 1100 − 500 = 200, which lands in OutKredit.
    QCOMPARE(both.moneyRez.toDouble(), 200.0);
    QCOMPARE(both.outDebet.toDouble(), 0.0);
    QCOMPARE(both.outKredit.toDouble(), 200.0);

    // Sales without a balance of the month (May's is not used): PaySum - ShipSum.
    const Row sales = result.value("AL/300");
    QVERIFY(sales.debet.isNull() && sales.kredit.isNull());
    // 20 paid − 50 shipped = −30, so OutDebet is 30.
    QCOMPARE(sales.moneyRez.toDouble(), -30.0);
    QCOMPARE(sales.outDebet.toDouble(), 30.0);
    QCOMPARE(sales.outKredit.toDouble(), 0.0);

    // A closing balance of exactly 0.
    const Row zero = result.value("SV/400");
    // A zero result is stored as 0, not NULL.
    QVERIFY(!zero.moneyRez.isNull());
    QCOMPARE(zero.outDebet.toDouble(), 0.0);
    QCOMPARE(zero.outKredit.toDouble(), 0.0);

    // A second run replaces the rows.
    m_report->CalcSalesReport();
    // Still six rows with no step markers: the old rows were removed before the new ones were
    // written.
    QCOMPARE(rows().size(), 6);
}

void TestSalesReport::monthOfIntervalStart()
{
    setInterval(QDate(2006, 6, 10), QDate(2006, 6, 20));
    QCOMPARE(m_views.SalesDayCount, 6);
    m_report->CalcSalesReport();
    const auto result = rows();
    // June's balances although the movements start on the 10th.
    const Row both = result.value("AL/200");
    // The June balance applies even though the interval starts on the 10th; with no shipments
    // moneyRez = Kredit − Debet = −400.
    QCOMPARE(both.debet.toDouble(), 500.0);
    QVERIFY(both.shipSum.isNull());
    QCOMPARE(both.moneyRez.toDouble(), -400.0);
    // AL/300's 50 shipped between the 10th and the 20th, averaged over the 6 days.
    QCOMPARE(result.value("AL/300").avShipSum.toDouble(), 50.0 / 6);
    // KD/600 has sales only in July and no June balance.
    QVERIFY(!result.contains("KD/600"));

    // An interval running into July still takes June's balances and July's sales.
    setInterval(QDate(2006, 6, 20), QDate(2006, 7, 31));
    m_report->CalcSalesReport();
    const auto later = rows();
    QVERIFY(later.contains("KD/600"));
    // AL/100 keeps June's −1000 balance.
    QCOMPARE(later.value("AL/100").moneyRez.toDouble(), -1000.0);
}

void TestSalesReport::noSalesAtAll()
{
    setInterval(QDate(2006, 6, 1), QDate(2006, 6, 2));
    // There are no sales on the 1st or 2nd, so the day count is 0.
    QCOMPARE(m_views.SalesDayCount, 0);
    m_report->CalcSalesReport();
    const auto result = rows();
    // Only customers with a June balance remain.
    QCOMPARE(result.keys(), QStringList({"AL/100", "AL/200", "NB/900"}));
    for (const Row &row : result)
        QVERIFY(row.avShipSum.isNull());
    m_report->LoadSalesMonth();
    QCOMPARE(m_report->SQLClientDataSetSalesMonth()->rowCount(), 0);
}

void TestSalesReport::failureKeepsPreviousRows()
{
    m_report->CalcSalesReport();
    const auto before = rows();
    // Without the balance table the computation fails partway through.
    TestDb::exec(m_db, {"RENAME TABLE sales_saldo TO sales_saldo_away"});
    setInterval(QDate(2006, 6, 10), QDate(2006, 6, 20));
    bool failed = false;
    try {
        m_report->CalcSalesReport();
    } catch (const std::exception &) {
        failed = true;
    }
    // The table is renamed back before any check, so a failing QVERIFY cannot leave the database
    // broken for later tests.
    TestDb::exec(m_db, {"RENAME TABLE sales_saldo_away TO sales_saldo"});
    QVERIFY(failed);
    // A failure must not leave the connection inside a transaction.
    QVERIFY(!m_c.inTransaction());
    const auto after = rows();
    // The earlier June rows survive: AL/200 still shows 200, not the −400 of the 10–20 interval.
    QCOMPARE(after.keys(), before.keys());
    QCOMPARE(after.value("AL/200").moneyRez.toDouble(), 200.0);
}

void TestSalesReport::monthFailureKeepsPreviousRows()
{
    m_report->CalcSalesReport();
    m_report->LoadSalesMonth();
    const DataSet *ds = m_report->SQLClientDataSetSalesMonth();
    const int shown = ds->rowCount();
    // Counts the stored per-day rows (CalcStep 9) for "tester".
    const auto stored = [this] {
        return m_c.fetch("select count(*) from sales_report where UserName='tester' and CalcStep=9").rows.at(0).at(0).toInt();
    };
    const int before = stored();
    QVERIFY(shown > 0 && before > 0);
    // The per-branch statements fail after the day list was rewritten: the transaction takes it back.
    TestDb::exec(m_db, {"ALTER TABLE sales CHANGE ShipCount ShipCountAway DOUBLE"});
    setInterval(QDate(2006, 6, 10), QDate(2006, 6, 10));
    bool failed = false;
    try {
        m_report->LoadSalesMonth();
    } catch (const std::exception &) {
        failed = true;
    }
    TestDb::exec(m_db, {"ALTER TABLE sales CHANGE ShipCountAway ShipCount DOUBLE"});
    QVERIFY(failed);
    QVERIFY(!m_c.inTransaction());
    QCOMPARE(stored(), before);
    // The data set already shown stays open with its earlier rows.
    QVERIFY(ds->isOpen());
    QCOMPARE(ds->rowCount(), shown);
}

// A day of summer time is 23 hours long: the count of days over it must not lose one.
void TestSalesReport::countSalesDaysOverSummerTime()
{
    const QString zone = "Europe/Berlin";
    // Loads the zone only when the server does not know it yet.
    if (m_c.fetch("select count(*) from mysql.time_zone_name where Name='" + zone + "'").rows.at(0).at(0).toInt() == 0) {
        // The server's zone tables start empty: load this one zone through the client.
        QProcess load;
        load.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Arguments after the script fill $0 ("tz") through $6, so paths and credentials reach the
        // commands as quoted words.
        load.start("bash", {"-c", "mariadb-tzinfo-to-sql \"$1\" \"$2\" | mariadb --no-defaults -h \"$3\" -P \"$4\" "
                                  "-u \"$5\" --password=\"$6\" mysql",
                            "tz", "/usr/share/zoneinfo/" + zone, zone, TestDb::host(), QString::number(TestDb::port()),
                            TestDb::user(), TestDb::password()});
        // Waits up to 60 seconds for the load to finish.
        QVERIFY(load.waitForFinished(60000));
        QCOMPARE(load.exitCode(), 0);
    }
    // Sales fall on the days before and after the switch on the 26th.
    TestDb::exec(m_db, {"INSERT INTO sales (PlantPrefix, PAY_DATE, CustomerOKPO, CustomerName, ShipCount, ShipSum, PaySum) "
                        "VALUES ('AL', '2006-03-25', 1, 'Весна', 1, 1, 1), ('AL', '2006-03-27', 1, 'Весна', 1, 1, 1)"});
    // Restores the session zone and removes the added rows even when a later QCOMPARE returns
    // early.
    const auto restore = qScopeGuard([this] {
        m_c.execute("SET time_zone = 'SYSTEM'");
        TestDb::exec(m_db, {"DELETE FROM sales WHERE CustomerName='Весна'"});
    });
    m_c.execute("SET time_zone = '" + zone + "'");
    // Summer time began there on 26.03.2006, as everywhere in the EU.
    QCOMPARE(m_c.fetch("select UNIX_TIMESTAMP('2006-03-27') - UNIX_TIMESTAMP('2006-03-26')").rows.at(0).at(0).toInt(), 82800);
    // The 25th to the 27th inclusive is 3 days; the seconds between the two midnights, 169200, are
    // less than two 86400-second days.
    QCOMPARE(m_report->CountSalesDays(QDate(2006, 3, 1), QDate(2006, 3, 31)), 3);
}

void TestSalesReport::otherUserUntouched()
{
    Session other = m_session;
    other.UserName = "other";
    // A second report under another user name, built over the same connection and view state.
    SalesReport second(&m_c, other, m_views);
    second.CalcSalesReport();
    second.LoadSalesMonth();
    // Only tester's interval and rows change after this point.
    setInterval(QDate(2006, 6, 10), QDate(2006, 6, 10));
    m_report->CalcSalesReport();
    m_report->LoadSalesMonth();
    // The other user's six June rows are untouched.
    QCOMPARE(rows("other").size(), 6);
    QCOMPARE(m_c.fetch("select count(*) from sales_report where UserName='other' and CalcStep=9").rows.at(0).at(0).toInt(),
             8); // XX on 3, 10, 15, 28; AL on 3, 10, 28; SV on 10
}

void TestSalesReport::perDay_data()
{
    QTest::addColumn<int>("measure");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QVariantList>("day10"); // AL, SV, KD, Total
    // Each row sets the measure and the expected values for the 10th in the AL, SV, KD and Total
    // columns; KD has no sales that day.
    QTest::newRow("weight") << int(SalesReport::ShipCount)
                            << "Объем отгрузки в тоннах за период с 01.06.2006 по 30.06.2006"
                            << QVariantList{5.0, 1.5, QVariant(), 6.5};
    QTest::newRow("shipped") << int(SalesReport::ShipSum) << "Сумма отгрузки (грн.) за период с 01.06.2006 по 30.06.2006"
                             << QVariantList{50.0, 10.0, QVariant(), 60.0};
    QTest::newRow("paid") << int(SalesReport::PaySum) << "Сумма оплаты (грн.) за период с 01.06.2006 по 30.06.2006"
                          << QVariantList{20.0, 10.0, QVariant(), 30.0};
}

void TestSalesReport::perDay()
{
    QFETCH(int, measure);
    QFETCH(QVariantList, day10);
    m_report->CalcSalesReport();
    const int reportCount = rows().size();
    // The measure chooses which sales value the per-day columns show and which caption is used.
    m_report->setMeasure(SalesReport::Measure(measure));
    m_report->LoadSalesMonth();
    QTEST(m_report->salesTargetCaption(), "caption");
    const DataSet *ds = m_report->SQLClientDataSetSalesMonth();
    QStringList days;
    for (int r = 0; r < ds->rowCount(); ++r)
        days << ds->value(r, "PAY_DATE").toDate().toString("dd");
    // The 15th has only a branch outside the nine: listed, but in no column and not in Total.
    QCOMPARE(days, QStringList({"03", "10", "15", "28"}));
    // Row 1 is the 10th.
    QCOMPARE(ds->value(1, "AL").toDouble(), day10.at(0).toDouble());
    QCOMPARE(ds->value(1, "SV").toDouble(), day10.at(1).toDouble());
    // Branches with no sales on the 10th stay NULL.
    for (const char *code : {"AN", "KD", "KL", "LU", "RO", "SD", "ST"})
        QVERIFY2(ds->value(1, code).isNull(), code);
    QCOMPARE(ds->value(1, "Total").toDouble(), day10.at(3).toDouble());
    // Row 2 is the 15th: all nine branch columns are NULL and Total is 0.
    for (const char *code : {"AL", "AN", "KD", "KL", "LU", "RO", "SD", "ST", "SV"})
        QVERIFY(ds->value(2, code).isNull());
    QCOMPARE(ds->value(2, "Total").toDouble(), 0.0);
    // The report rows stay.
    QCOMPARE(rows().size(), reportCount);
}

QTEST_MAIN(TestSalesReport)
#include "tst_salesreport.moc"
