#include "TestDb.h"
#include "analysis/BalanceDynamics.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/SqlText.h"

#include <QtTest>

namespace {
const QString User = QStringLiteral("qt_an_dyn");
QDate day(int d) { return QDate(2006, 3, d); }

QString row(const DataSet &set, int r)
{
    QStringList out;
    for (const char *field : {"CheckDate", "PlantPrefix", "FaktStart", "IncomeSum", "TotalMinus", "CalcStart", "Delta", "WorkRez"}) {
        const QVariant v = set.value(r, QString::fromLatin1(field));
        out << (v.isNull() ? QStringLiteral("-") : v.typeId() == QMetaType::QDate ? QString::number(v.toDate().day()) : v.toString());
    }
    return out.join(QLatin1Char(' '));
}
} // namespace

// The balance dynamics on a small fixture: two branches over a few days of March 2006.
class TestBalanceDynamics : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void amount_data();
    void amount();
    void compute_data();
    void compute();
    void anotherLoginsRowsStay();
    void refusedDeleteChangesNothing();

private:
    QStringList rows(BalanceDynamics &dynamics);

    QString m_db = QStringLiteral("qt_an_dynamics");
    Connection m_connection;
};

void TestBalanceDynamics::initTestCase()
{
    TestDb::createFresh(m_db);
    const QString sm = "INSERT INTO startmoney (PlantPrefix, PAY_DATA, BANK_NAME, START_SUM, PostMoment) VALUES ";
    const QString dd = "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, PAY_SUM, Flags) VALUES ";
    TestDb::exec(m_db, {
        // AA: days 1, 2 and 5 with balances 1000, 1300 (two banks) and 900; day 3 income only.
        sm + "('AA','2006-03-01','Bank1',1000,NOW()),('AA','2006-03-01','<Income>',500,NOW()),"
             "('AA','2006-03-02','Bank1',1000,NOW()),('AA','2006-03-02','Bank2',300,NOW()),"
             "('AA','2006-03-02','<Income>',0,NOW()),('AA','2006-03-03','<Income>',70,NOW()),"
             "('AA','2006-03-05','Bank1',900,NOW())",
        // Day 1: 150 allowed and 50 forbidden; day 2: 300; day 4 has payments but no balance.
        dd + "('AA','2006-03-01',1,'x',150,0),('AA','2006-03-01',2,'y',50,1),('AA','2006-03-02',1,'x',300,0),"
             "('AA','2006-03-04',1,'x',999,0)",
        // BB: one day of 1234.6 and one of 1234.4.
        sm + "('BB','2006-03-01','Bank1',1234.6,NOW()),('BB','2006-03-02','Bank1',1234.4,NOW())",
    });
    TestDb::connect(m_connection, m_db);
}

void TestBalanceDynamics::amount_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("up") << 1234.6 << "1235";
    QTest::newRow("down") << 1234.4 << "1234";
    QTest::newRow("half away from zero") << 2.5 << "3";
    QTest::newRow("negative half") << -2.5 << "-3";
    QTest::newRow("negative") << -100.4 << "-100";
    QTest::newRow("large") << 12345678901.2 << "12345678901";
    QTest::newRow("zero") << 0.0 << "0";
}

void TestBalanceDynamics::amount()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(BalanceDynamics::SqlAmount(value), text);
}

QStringList TestBalanceDynamics::rows(BalanceDynamics &dynamics)
{
    DataSet graph(&m_connection);
    dynamics.openGraph(graph);
    QStringList out;
    for (int r = 0; r < graph.rowCount(); ++r)
        out << row(graph, r);
    return out;
}

void TestBalanceDynamics::compute_data()
{
    QTest::addColumn<QString>("plant");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("expected");
    // Columns: day plant FaktStart IncomeSum TotalMinus CalcStart Delta WorkRez.
    QTest::newRow("previous listed row") << "AA" << 1 << 31
        << QStringList{"1 AA 1000 500 200 - - 300", "2 AA 1300 0 300 1300 0 -300", "5 AA 900 - - 1000 -100 0"};
    QTest::newRow("rounding, single day") << "BB" << 1 << 1 << QStringList{"1 BB 1235 - - - - 0"};
    QTest::newRow("rounding down") << "BB" << 2 << 2 << QStringList{"2 BB 1234 - - - - 0"};
    QTest::newRow("all branches") << "" << 1 << 2
        << QStringList{"1  2235 500 200 - - 300", "2  2534 0 300 2535 -1 -300"};
    QTest::newRow("income-only day") << "AA" << 3 << 4 << QStringList();
}

void TestBalanceDynamics::compute()
{
    QFETCH(QString, plant);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, expected);
    BalanceDynamics dynamics(m_connection, User);
    int pumps = 0;
    dynamics.setPump([&pumps] { ++pumps; });
    QCOMPARE(dynamics.compute(plant, day(from), day(to)), BalanceDynamics::Result::Done);
    QCOMPARE(rows(dynamics), expected);
    QVERIFY(pumps > 0);
    QVERIFY(!m_connection.inTransaction());
}

void TestBalanceDynamics::anotherLoginsRowsStay()
{
    BalanceDynamics other(m_connection, "qt_an_other");
    other.compute("BB", day(1), day(1));
    BalanceDynamics mine(m_connection, User);
    mine.compute("AA", day(1), day(2));
    QCOMPARE(rows(mine).size(), 2);
    QCOMPARE(rows(other), QStringList{"1 BB 1235 - - - - 0"});
}

void TestBalanceDynamics::refusedDeleteChangesNothing()
{
    BalanceDynamics before(m_connection, User);
    before.compute("AA", day(1), day(5));
    const QStringList kept = rows(before);

    const QString ro = QStringLiteral("qt_an_ro");
    QStringList grants;
    for (const char *host : {"127.0.0.1", "localhost"}) {
        const QString account = SqlQuote(ro) + "@" + SqlQuote(QString::fromLatin1(host));
        grants << "DROP USER IF EXISTS " + account << "CREATE USER " + account + " IDENTIFIED BY 'ro'"
               << "GRANT SELECT ON " + SqlIdent(m_db) + ".* TO " + account;
    }
    TestDb::exec(QString(), grants);
    Connection readOnly;
    readOnly.SetConnectionParam("HostName", TestDb::host());
    readOnly.SetConnectionParam("Port", QString::number(TestDb::port()));
    readOnly.SetConnectionParam("Database", m_db);
    readOnly.SetConnectionParam("User_Name", ro);
    readOnly.SetConnectionParam("Password", "ro");
    readOnly.open();
    BalanceDynamics refused(readOnly, User);
    QCOMPARE(refused.compute("BB", day(1), day(2)), BalanceDynamics::Result::AccessDenied);
    QVERIFY(!readOnly.inTransaction());
    QCOMPARE(rows(before), kept);
}

QTEST_MAIN(TestBalanceDynamics)
#include "tst_balancedynamics.moc"
