#include "TestDb.h"
#include "data/Connection.h"
#include "data/SqlError.h"

#include <QtTest>

// A server that stops answering ends the statement with an error; the window is not frozen for good.
class TestIoTimeout : public QObject
{
    Q_OBJECT
private slots:
    void silentServerEndsTheStatement();
};

void TestIoTimeout::silentServerEndsTheStatement()
{
    Connection c;
    c.setIoTimeout(1);
    TestDb::connect(c, TestDb::demoDatabase());
    // Quiet for longer than the timeout: without one this would simply return after three seconds.
    QVERIFY_THROWS_EXCEPTION(SqlError, c.fetch("SELECT SLEEP(3)"));
    // The connection is usable again for the next statement.
    c.open();
    QCOMPARE(c.fetch("SELECT 1").rows.value(0).value(0).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestIoTimeout)
#include "tst_iotimeout.moc"
