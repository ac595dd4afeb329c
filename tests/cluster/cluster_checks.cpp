#include "ScriptedMessages.h"
#include "TestDb.h"
#include "TestMailbox.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/SqlError.h"
#include "data/SqlText.h"
#include "register/BranchNotice.h"
#include "register/DayApproval.h"
#include "register/SmtpClient.h"
#include "shell/ConnectionWatch.h"
#include "shell/Session.h"
#include "shell/WorkLog.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <thread>

// The checks of tests/cluster/run.sh that need the program's own classes, against a running
// three-node cluster: QUILLARY_CLUSTER_NODES="host:port,host:port,host:port" (node 1, 2, 3), the
// test account of TestDb (QUILLARY_TEST_HOST/PORT point at node 1) and the mail sink.
// Not part of ctest: the failover check shuts node 2 down.
class ClusterChecks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void approvalWhileAnotherNodeEdits();
    void nodeCutOffIsLeft();
    void failoverToTheNextNode();

private:
    QString node(int n) const { return m_nodes.value(n - 1); }
    // causalReads: reads wait for what the cluster committed before (wsrep_sync_wait), as the
    // checks' own reads must; the program's connection does not.
    void connectTo(Connection &c, const QString &hosts, bool causalReads = true);
    qint64 status(Connection &c, const char *name);

    QStringList m_nodes;
    QString m_db;
};

void ClusterChecks::initTestCase()
{
    m_nodes = qEnvironmentVariable("QUILLARY_CLUSTER_NODES").split(',', Qt::SkipEmptyParts);
    QCOMPARE(m_nodes.size(), 3);
    m_db = TestDb::createFresh("qt_cluster");
    // The tables made through node 1 are there on the others before the first write.
    for (int n : {2, 3}) {
        Connection c;
        connectTo(c, node(n));
        c.fetch("SELECT COUNT(*) FROM WorkLog");
    }
}

void ClusterChecks::connectTo(Connection &c, const QString &hosts, bool causalReads)
{
    TestDb::connect(c, m_db);
    c.close();
    c.SetConnectionParam("HostName", hosts);
    c.open();
    if (causalReads)
        c.execute("SET SESSION wsrep_sync_wait = 1");
}

qint64 ClusterChecks::status(Connection &c, const char *name)
{
    return c.fetch(QString("SHOW STATUS LIKE '%1'").arg(name)).rows.value(0).value(1).toLongLong();
}

void ClusterChecks::approvalWhileAnotherNodeEdits()
{
    Connection n2, n3;
    connectTo(n2, node(2));
    connectTo(n3, node(3));
    Session session;
    session.UserName = "ivanov";
    session.UserFIO = QStringLiteral("Иванов И.И.");
    session.HostName = "127.0.0.1";
    NoticeSettings settings;
    settings.SmtpPort = TestMailbox::port();
    settings.NoticeFrom = "treasury@corp.example";
    WorkLog log(n2, session);
    SmtpClient smtp;
    BranchNotice notice(n2, session, log, smtp, settings, [](int) {}, [] {});
    DayApproval approval(n2, session, log, notice, [] {});
    ScriptedMessages messages;

    const int rounds = 10;
    int conflicts = 0;
    for (int round = 1; round <= rounds; ++round) {
        const QString address = QString("cluster-%1-%2@branch.example").arg(round).arg(QDateTime::currentMSecsSinceEpoch());
        n2.execute("DELETE FROM daydata");
        n2.execute("DELETE FROM plantlist");
        n2.execute("DELETE FROM WorkLog");
        n2.execute("INSERT INTO plantlist (SENDPREFIX, PLANT_NAME, XRContact) VALUES ('AA','Хлебокомбинат',"
                   + SqlQuote(address) + ")");
        n2.execute("INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, Flags, PAY_SUM, LastWriter) VALUES"
                   " ('AA','2006-06-05',1,0,100,'Филиал'), ('AA','2006-06-05',2,0,100,'Филиал'),"
                   " ('AA','2006-06-05',3,0,100,'Филиал'), ('AA','2006-06-05',4,1,100,'Филиал')");
        const qint64 before = status(n2, "wsrep_local_cert_failures") + status(n2, "wsrep_local_bf_aborts");

        // Node 3 edits the sums of the day's rows while node 2 approves the day.
        std::atomic<bool> stop{false};
        std::atomic<int> edits{0};
        std::thread editor([&] {
            Connection c;
            connectTo(c, node(3));
            while (!stop) {
                try {
                    c.execute("UPDATE daydata SET PAY_SUM = PAY_SUM + 1 WHERE PlantPrefix='AA' AND PAY_DATA='2006-06-05'");
                    ++edits;
                } catch (const SqlError &) {
                    // The editor's own conflict: its change is lost, as a user's would be.
                }
                QThread::msleep(15);
            }
        });
        QThread::msleep(50);
        messages.answer(MessageService::Button::Yes);
        QElapsedTimer timer;
        timer.start();
        const DayApproval::Result result = approval.approve("AA", QDate(2006, 6, 5), "Хлебокомбинат");
        const qint64 ms = timer.elapsed();
        QThread::msleep(50);
        stop = true;
        editor.join();
        const qint64 after = status(n2, "wsrep_local_cert_failures") + status(n2, "wsrep_local_bf_aborts");
        conflicts += int(after - before);

        QCOMPARE(int(result), int(DayApproval::Result::Approved));
        // Read on node 3: the stamp of every allowed row, one record, one notice.
        const auto stamped = n3.fetch("SELECT COUNT(*) FROM daydata WHERE PlantPrefix='AA' AND Flags=0"
                                      " AND ApproveTime IS NOT NULL AND LastWriter='Иванов И.И.'");
        QCOMPARE(stamped.rows[0][0].toInt(), 3);
        const auto records = n3.fetch("SELECT COUNT(*) FROM WorkLog WHERE Message LIKE 'Заявка по филиалу%'");
        QCOMPARE(records.rows[0][0].toInt(), 1);
        QCOMPARE(TestMailbox::messagesContaining(TestMailbox::directory(), address).size(), 1);
        std::printf("approval round %d: %lld ms, %d edits on node 3 meanwhile, conflicts on node 2 so far: %d\n", round,
                    static_cast<long long>(ms), edits.load(), conflicts);
    }
    std::printf("approval: %d of %d rounds consistent, %d conflicts met on node 2 (retried)\n", rounds, rounds, conflicts);
}

void ClusterChecks::nodeCutOffIsLeft()
{
    // Node 2 loses the others (a network split): it stays up but takes no work.
    Connection c;
    connectTo(c, node(2) + ',' + node(3) + ',' + node(1), false);
    QSignalSpy moved(&c, &Connection::hostChanged);
    Connection admin;
    connectTo(admin, node(2), false);
    QElapsedTimer timer;
    timer.start();
    admin.execute("SET GLOBAL wsrep_provider_options = 'gmcast.isolate=1'");
    // Node 2 joins again whatever the outcome: the next check needs it.
    auto rejoin = qScopeGuard([&] {
        try {
            admin.execute("SET GLOBAL wsrep_provider_options = 'gmcast.isolate=0'");
            for (int i = 0; i < 600; ++i) {
                if (admin.fetch("SHOW STATUS LIKE 'wsrep_local_state_comment'").rows.value(0).value(1).toString()
                    == "Synced")
                    return;
                QThread::msleep(100);
            }
        } catch (const SqlError &) {
        }
        std::printf("node 2 did not join again\n");
    });
    QTRY_COMPARE_WITH_TIMEOUT(admin.fetch("SHOW STATUS LIKE 'wsrep_ready'").rows.value(0).value(1).toString(),
                              QString("OFF"), 15000);
    // The next read leaves it for the next host; a new connection does not pick it.
    // (A statement without tables still runs on a cut-off node.)
    QCOMPARE(c.fetch("SELECT COUNT(*) FROM plantlist").rows.size(), 1);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(c.currentHost().text(), node(3));
    const qint64 ms = timer.elapsed();
    Connection fresh;
    connectTo(fresh, node(2) + ',' + node(3), false);
    QCOMPARE(fresh.currentHost().text(), node(3));
    std::printf("node cut off: node 2 not ready, the next read ran on %s, %lld ms after the cut\n",
                qPrintable(c.currentHost().text()), static_cast<long long>(ms));
}

void ClusterChecks::failoverToTheNextNode()
{
    Connection c;
    connectTo(c, node(2) + ',' + node(3) + ',' + node(1));
    QCOMPARE(c.currentHost().text(), node(2));
    Session session;
    session.UserName = "ivanov";
    session.UserFIO = QStringLiteral("Иванов И.И.");
    ConnectionWatch watch(c, session);
    QStringList told;
    connect(&watch, &ConnectionWatch::statusText, this, [&](const QString &text) { told.append(text); });

    // Node 2 goes away while the program is connected to it and idle.
    Connection admin;
    connectTo(admin, node(2));
    QElapsedTimer timer;
    timer.start();
    try {
        admin.execute("SHUTDOWN");
    } catch (const SqlError &) {
        // The server may close the connection before it answers.
    }
    QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), 15000);
    const qint64 ms = timer.elapsed();
    QCOMPARE(c.currentHost().text(), node(3));
    QCOMPARE(told.first(), ConnectionWatch::movedText(node(2), node(3)));
    QVERIFY(session.ReloadRequestTime.isValid());
    const auto record = c.fetch("SELECT COUNT(*) FROM WorkLog WHERE Message = " + SqlQuote(told.first()));
    QCOMPARE(record.rows[0][0].toInt(), 1);
    std::printf("failover: node 2 stopped, connection on %s after %lld ms (watch interval %d ms)\n",
                qPrintable(c.currentHost().text()), static_cast<long long>(ms), ConnectionWatch::IntervalMs);
    QVERIFY2(ms < 10000, "the move took longer than a few seconds");
}

QTEST_GUILESS_MAIN(ClusterChecks)
#include "cluster_checks.moc"
