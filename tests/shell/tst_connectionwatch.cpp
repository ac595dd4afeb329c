#include "TestDb.h"
#include "data/ComputationGuard.h"
#include "data/Connection.h"
#include "data/SqlText.h"
#include "shell/ConnectionWatch.h"
#include "shell/Session.h"

#include <QtTest>

// The window's watch over its connection: a lost one moves to the next host of CompName, and the
// move is told in the status line and the event log once, with the day's reload, when nothing runs.
// The one test server stands for two hosts: it is listed twice.
class TestConnectionWatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void lostConnectionMovesAndIsTold();
    void waitsWhileAComputationRuns();

private:
    void killSession(Connection &c);
    int records(const QString &text);

    QString m_db;
    QString m_host;
    Connection m_admin;
    Connection m_c;
    Session m_session;
};

void TestConnectionWatch::initTestCase()
{
    m_db = TestDb::createFresh("qt_connectionwatch");
    TestDb::connect(m_admin, m_db);
    m_host = TestDb::host() + ':' + QString::number(TestDb::port());
    m_session.UserName = "ivanov";
    m_session.UserFIO = QStringLiteral("Иванов И.И.");
}

void TestConnectionWatch::init()
{
    m_admin.execute("DELETE FROM WorkLog");
    m_session.ReloadRequestTime = QDateTime();
    TestDb::connect(m_c, m_db);
    m_c.close();
    m_c.SetConnectionParam("HostName", m_host + ',' + m_host);
    m_c.open();
}

void TestConnectionWatch::killSession(Connection &c)
{
    m_admin.execute("KILL CONNECTION " + c.fetch("SELECT CONNECTION_ID()").rows[0][0].toString());
}

int TestConnectionWatch::records(const QString &text)
{
    return m_admin.fetch("SELECT COUNT(*) FROM WorkLog WHERE Message = " + SqlQuote(text)).rows[0][0].toInt();
}

void TestConnectionWatch::lostConnectionMovesAndIsTold()
{
    ConnectionWatch watch(m_c, m_session);
    QSignalSpy told(&watch, &ConnectionWatch::statusText);
    watch.tick();
    QCOMPARE(told.count(), 0);
    QVERIFY(!m_session.ReloadRequestTime.isValid());

    killSession(m_c);
    watch.tick();
    const QString text = ConnectionWatch::movedText(m_host, m_host);
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.at(0).at(0).toString(), text);
    QCOMPARE(records(text), 1);
    QVERIFY(m_session.ReloadRequestTime.isValid());
    // Told once.
    watch.tick();
    QCOMPARE(told.count(), 1);
    QCOMPARE(records(text), 1);
}

void TestConnectionWatch::waitsWhileAComputationRuns()
{
    ConnectionWatch watch(m_c, m_session);
    QSignalSpy told(&watch, &ConnectionWatch::statusText);
    const QString text = ConnectionWatch::movedText(m_host, m_host);
    {
        bool running = false;
        ComputationGuard guard(running);
        killSession(m_c);
        watch.tick();
        QCOMPARE(told.count(), 0);
        // The computation's next read meets the loss and moves; the move is told after it.
        QCOMPARE(m_c.fetch("SELECT 1").rows[0][0].toInt(), 1);
        watch.tick();
        QCOMPARE(told.count(), 0);
        QCOMPARE(records(text), 0);
    }
    watch.tick();
    QCOMPARE(told.count(), 1);
    QCOMPARE(records(text), 1);
}

QTEST_GUILESS_MAIN(TestConnectionWatch)
#include "tst_connectionwatch.moc"
