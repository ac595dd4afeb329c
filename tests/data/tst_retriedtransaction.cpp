#include "TestDb.h"
#include "data/Connection.h"
#include "data/HostList.h"
#include "data/RetriedTransaction.h"
#include "data/SqlError.h"

#include <QtTest>

#include <atomic>
#include <thread>

// Transactions given up for a conflict run again; several hosts of one cluster; a lost connection
// moves to the next host and a transaction it interrupted is reported, not repeated.
class TestRetriedTransaction : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void hostList_data();
    void hostList();
    void errorsRetried_data();
    void errorsRetried();
    void deadlockRunsTheTransactionAgain();
    void openSkipsHostsThatDoNotAnswer();
    void lostConnectionMovesToTheNextHost();
    void transactionCutByTheLossIsReported();
    void idleCheckMovesToTheNextHost();

private:
    // A connection on two entries of the one test server: a move is seen as the other index.
    void connectTwice(Connection &c);
    // Ends `c`'s session on the server, as a node that goes away does.
    void killSession(Connection &c);

    QString m_db;
    Connection m_c;
};

void TestRetriedTransaction::initTestCase()
{
    m_db = TestDb::createFresh("qt_retry");
    TestDb::connect(m_c, m_db);
    m_c.execute("CREATE TABLE retry_rows (k INT PRIMARY KEY, v INT NOT NULL) ENGINE=InnoDB");
}

void TestRetriedTransaction::init()
{
    m_c.execute("DELETE FROM retry_rows");
    m_c.execute("INSERT INTO retry_rows VALUES (1, 0), (2, 0), (3, 0), (4, 0), (5, 0), (6, 0)");
}

void TestRetriedTransaction::hostList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("hosts");
    QTest::newRow("one") << "db1" << QStringList{"db1:3306"};
    QTest::newRow("three, one with a port") << "h1,h2:3307,h3" << QStringList{"h1:3306", "h2:3307", "h3:3306"};
    QTest::newRow("blanks and empty entries") << " h1 , ,h2 : 3308," << QStringList{"h1:3306", "h2:3308"};
    QTest::newRow("port out of range keeps the default") << "h1:70000,h2:x" << QStringList{"h1:3306", "h2:3306"};
    QTest::newRow("IPv6 address without port") << "::1,h2" << QStringList{"::1:3306", "h2:3306"};
    QTest::newRow("empty is the default host") << "" << QStringList{":3306"};
}

void TestRetriedTransaction::hostList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, hosts);
    QStringList got;
    for (const HostAddress &a : HostList::parse(text, 3306))
        got << a.text();
    QCOMPARE(got, hosts);
    QCOMPARE(HostList::firstHost(text), hosts.first().section(':', 0, -2));
}

void TestRetriedTransaction::errorsRetried_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("runs");
    // A conflict runs up to three times more, then is reported; anything else at once.
    QTest::newRow("deadlock, also a lost certification") << 1213 << 1 + RetriedTransaction::Retries;
    QTest::newRow("lock wait timeout") << 1205 << 1 + RetriedTransaction::Retries;
    QTest::newRow("no such table") << 1146 << 1;
    QTest::newRow("lost connection") << 2013 << 1;
    QTest::newRow("server gone") << 2006 << 1;
    QTest::newRow("cluster node cut off") << 1047 << 1;
}

void TestRetriedTransaction::errorsRetried()
{
    QFETCH(int, code);
    QFETCH(int, runs);
    int ran = 0;
    try {
        RetriedTransaction::run(m_c, [&] {
            ++ran;
            m_c.execute("UPDATE retry_rows SET v = v + 1 WHERE k = 1");
            throw SqlError("conflict", code);
        });
        QFAIL("the error was not reported");
    } catch (const SqlError &e) {
        QCOMPARE(e.nativeCode(), code);
    }
    QCOMPARE(ran, runs);
    QVERIFY(!m_c.inTransaction());
    // Every run was rolled back.
    QCOMPARE(m_c.fetch("SELECT v FROM retry_rows WHERE k = 1").rows[0][0].toInt(), 0);
}

void TestRetriedTransaction::deadlockRunsTheTransactionAgain()
{
    // The other session changes rows 2..6 and then waits for row 1, which the body holds; the body
    // then asks for row 2: a real deadlock, and the body (fewer rows changed) is the victim.
    std::atomic<bool> otherHoldsRows{false}, bodyHoldsRow{false};
    std::atomic<int> otherCode{0};
    std::thread other([&] {
        Connection c;
        TestDb::connect(c, m_db);
        try {
            Transaction t(c);
            c.execute("UPDATE retry_rows SET v = v + 10 WHERE k >= 2");
            otherHoldsRows = true;
            while (!bodyHoldsRow)
                QThread::msleep(5);
            c.execute("UPDATE retry_rows SET v = v + 10 WHERE k = 1");
            t.commit();
        } catch (const SqlError &e) {
            otherCode = e.nativeCode();
        }
    });
    while (!otherHoldsRows)
        QThread::msleep(5);
    int runs = 0, code = 0;
    try {
        RetriedTransaction::run(m_c, [&] {
            ++runs;
            m_c.execute("UPDATE retry_rows SET v = v + 1 WHERE k = 1");
            if (runs == 1) {
                bodyHoldsRow = true;
                // Until the other session waits for row 1.
                for (int i = 0; i < 1000; ++i) {
                    const auto w = m_c.fetch("SELECT COUNT(*) FROM information_schema.INNODB_LOCK_WAITS");
                    if (w.rows[0][0].toInt() > 0)
                        break;
                    QThread::msleep(10);
                }
            }
            m_c.execute("UPDATE retry_rows SET v = v + 1 WHERE k = 2");
        });
    } catch (const SqlError &e) {
        code = e.nativeCode();
        bodyHoldsRow = true;
    }
    other.join();
    QCOMPARE(code, 0);
    QCOMPARE(otherCode.load(), 0);
    QCOMPARE(runs, 2);
    const auto r = m_c.fetch("SELECT k, v FROM retry_rows WHERE k <= 2 ORDER BY k");
    QCOMPARE(r.rows[0][1].toInt(), 11);
    QCOMPARE(r.rows[1][1].toInt(), 11);
}

void TestRetriedTransaction::connectTwice(Connection &c)
{
    TestDb::connect(c, m_db);
    c.close();
    const QString host = TestDb::host() + ':' + QString::number(TestDb::port());
    c.SetConnectionParam("HostName", host + ',' + host);
    c.open();
    QCOMPARE(c.currentHost().text(), host);
}

void TestRetriedTransaction::killSession(Connection &c)
{
    const QString id = c.fetch("SELECT CONNECTION_ID()").rows[0][0].toString();
    m_c.execute("KILL CONNECTION " + id);
}

void TestRetriedTransaction::openSkipsHostsThatDoNotAnswer()
{
    Connection c;
    TestDb::connect(c, m_db);
    c.close();
    const QString host = TestDb::host() + ':' + QString::number(TestDb::port());
    // Port 1: nothing listens there on loopback, the refusal is immediate.
    c.SetConnectionParam("HostName", "127.0.0.1:1, " + host);
    c.open();
    QCOMPARE(c.currentHost().text(), host);
    QCOMPARE(c.fetch("SELECT 1").rows[0][0].toInt(), 1);

    // None answers: the first host's error.
    c.close();
    c.SetConnectionParam("HostName", "127.0.0.1:1,127.0.0.1:2");
    try {
        c.open();
        QFAIL("opened without a server");
    } catch (const SqlError &e) {
        QVERIFY2(e.message().contains("127.0.0.1"), qPrintable(e.message()));
        QVERIFY(e.nativeCode() >= 2000);
    }
}

void TestRetriedTransaction::lostConnectionMovesToTheNextHost()
{
    Connection c;
    connectTwice(c);
    QSignalSpy moved(&c, &Connection::hostChanged);
    const auto hostsBefore = c.currentHost();
    killSession(c);
    // A read is run again on the next host.
    QCOMPARE(c.fetch("SELECT 1").rows[0][0].toInt(), 1);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toString(), hostsBefore.text());
    // Still usable for changes.
    QCOMPARE(c.execute("UPDATE retry_rows SET v = 5 WHERE k = 3"), 1);
}

void TestRetriedTransaction::transactionCutByTheLossIsReported()
{
    Connection c;
    connectTwice(c);
    QSignalSpy moved(&c, &Connection::hostChanged);
    int runs = 0;
    try {
        RetriedTransaction::run(c, [&] {
            ++runs;
            c.execute("UPDATE retry_rows SET v = 7 WHERE k = 4");
            killSession(c);
            c.execute("UPDATE retry_rows SET v = 7 WHERE k = 5");
        });
        QFAIL("the loss was not reported");
    } catch (const SqlError &e) {
        QVERIFY2(e.nativeCode() == 2006 || e.nativeCode() == 2013, qPrintable(e.message()));
    }
    QCOMPARE(runs, 1);
    QCOMPARE(moved.count(), 0);
    // Nothing of it was stored; the next statement moves to the next host.
    const auto r = c.fetch("SELECT v FROM retry_rows WHERE k IN (4, 5) ORDER BY k");
    QCOMPARE(moved.count(), 1);
    QCOMPARE(r.rows[0][0].toInt(), 0);
    QCOMPARE(r.rows[1][0].toInt(), 0);
}

void TestRetriedTransaction::idleCheckMovesToTheNextHost()
{
    Connection c;
    connectTwice(c);
    QSignalSpy moved(&c, &Connection::hostChanged);
    QVERIFY(c.checkAlive());
    QCOMPARE(moved.count(), 0);
    killSession(c);
    QVERIFY(c.checkAlive());
    QCOMPARE(moved.count(), 1);
    QCOMPARE(c.fetch("SELECT 2").rows[0][0].toInt(), 2);
    QCOMPARE(moved.count(), 1);
}

QTEST_GUILESS_MAIN(TestRetriedTransaction)
#include "tst_retriedtransaction.moc"
