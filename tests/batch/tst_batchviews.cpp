/*
 * Tests each view the batch tool exports by loading it in-process on a clone of the demo data.
 * initTestCase adds a login with its level row, server account and grants, writes a Quillary.INI
 * into a temporary work directory pointing at the clone, and logs in once. Every test shares that
 * session. The views are looked up with BatchViews::find, get their dates and branch through
 * BatchViews::Params, and are loaded with BatchViews::load, whose grids are then checked. Messages
 * go to m_messages from the start of the run until after the session is released.
 */
#include "TestDb.h"
#include "batch/BatchError.h"
#include "batch/BatchMessages.h"
#include "batch/BatchSession.h"
#include "batch/BatchViews.h"
#include "budget/BudMonthCalc.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/SqlText.h"
#include "printing/DataSetGridSource.h"
#include "../shell/LoginFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Every view the batch tool exports, loaded in-process through its logic class on the demo data:
// it has rows, and every column it shows names a field of its data set (a column without its
// field would be exported empty).
class TestBatchViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void viewsLoadWithTheirColumns_data();
    void viewsLoadWithTheirColumns();
    void branchNarrowsTheView_data();
    void branchNarrowsTheView();
    void balanceChangeHasAFixedOrder();
    void sessionHasTheLoginsRightsAndBranches();
    void wrongPasswordThrows();

private:
    // Builds a fresh BatchSession on the work directory holding the INI and logs svc() in.
    // wrongPasswordThrows relies on a BatchError raised by BatchSession::login passing out of
    // here.
    std::unique_ptr<BatchSession> login(const QString &password = LoginFixture::password());

    QString m_db = QStringLiteral("qt_batchviews");
    QTemporaryDir m_work;
    // Installed as the message service for the whole run; cleanupTestCase uninstalls it only after
    // the session is gone.
    BatchMessages m_messages;
    std::unique_ptr<BatchSession> m_session;
};

namespace {
// The one login name used for the level row, the server account, every login and the budget
// calculation.
QString svc() { return QStringLiteral("qtbv_svc"); }
} // namespace

void TestBatchViews::initTestCase()
{
    MessageService::install(&m_messages);
    TestDb::cloneDemo(m_db);
    // Access level 10 and the three name parts are what sessionHasTheLoginsRightsAndBranches reads
    // back as AccessLevel 10 and UserFIO "Иванов П.С.".
    TestDb::exec(m_db, {LoginFixture::levelRow(svc(), 10, 1, "Иванов", "Петр", "Сидорович")});
    TestDb::createAccounts({svc()}, QString::fromLatin1(LoginFixture::password()));
    // Grants are applied after the account exists so they can name it.
    TestDb::applyGrants(m_db);
    QFile ini(QDir(m_work.path()).filePath("Quillary.INI"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The session reads server, port and database from this file in the directory given to its
    // constructor.
    ini.write(QString("[MySQL]\nCompName=%1\nPort=%2\nDatabase=%3\n").arg(TestDb::host()).arg(TestDb::port()).arg(m_db).toUtf8());
    ini.close();
    // Logs in last, once the level row, account, grants and INI are all in place.
    m_session = login();
}

void TestBatchViews::cleanupTestCase()
{
    // Released before the message service is removed, so anything the session reports while
    // closing still has a receiver.
    m_session.reset();
    MessageService::install(nullptr);
}

std::unique_ptr<BatchSession> TestBatchViews::login(const QString &password)
{
    auto session = std::make_unique<BatchSession>(m_work.path());
    session->login(svc(), password);
    return session;
}

void TestBatchViews::viewsLoadWithTheirColumns_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("branch");
    // An empty branch means all branches (branchIndex("") is 0); day-details and budget are the
    // views that yield two grids.
    QTest::addColumn<int>("grids");
    QTest::newRow("start-balances") << "start-balances" << "" << 1;
    QTest::newRow("day-movement") << "day-movement" << "" << 1;
    QTest::newRow("day-details") << "day-details" << "AL" << 2;
    QTest::newRow("bank-lines") << "bank-lines" << "" << 1;
    QTest::newRow("balance-change") << "balance-change" << "" << 1;
    QTest::newRow("budget") << "budget" << "" << 2;
    QTest::newRow("cash-report") << "cash-report" << "" << 1;
    QTest::newRow("payment-calendar") << "payment-calendar" << "AL" << 1;
    QTest::newRow("sales-summary") << "sales-summary" << "" << 1;
    QTest::newRow("sales-customers") << "sales-customers" << "AL" << 1;
    QTest::newRow("sales-per-day") << "sales-per-day" << "" << 1;
    QTest::newRow("event-log") << "event-log" << "" << 1;
}

void TestBatchViews::viewsLoadWithTheirColumns()
{
    QFETCH(QString, view);
    QFETCH(QString, branch);
    QFETCH(int, grids);
    const BatchViews::Info *info = BatchViews::find(view);
    QVERIFY(info);
    QVERIFY(BatchViews::allowed(*info, m_session->session()));
    if (view == "payment-calendar" || view == "event-log") {
        // Rows to show: a computed month, and the records of the login just made.
        m_session->connection().execute("delete from bud_month where BudYear = 2006 and BudMonth = 6");
    }
    BatchViews::Params params;
    params.day = QDate(2006, 6, 5);
    params.from = QDate(2006, 6, 1);
    params.to = QDate(2006, 6, 30);
    // The login's event records carry today's date, so the log is asked for today only.
    if (view == "event-log")
        params.from = params.to = QDate::currentDate();
    params.branch = branch;
    params.branchIndex = m_session->branchIndex(branch);
    // branchIndex gives -1 for a branch it does not know or that is switched off.
    QVERIFY(params.branchIndex >= 0);
    // With the June 2006 month deleted, the calendar loads one grid with no rows. Computing the
    // month for the branch then gives the second load rows.
    if (view == "payment-calendar") {
        BatchViews::Loaded empty = BatchViews::load(*info, *m_session, params);
        QCOMPARE(empty.grids.size(), 1);
        QCOMPARE(empty.grids.first().dataSet->rowCount(), 0);
        BudMonthCalc(m_session->connection(), svc(), 305012).CalcBudMonth(branch, 2006, 6);
    }
    const BatchViews::Loaded loaded = BatchViews::load(*info, *m_session, params);
    QCOMPARE(loaded.grids.size(), grids);
    for (const BatchViews::Grid &grid : loaded.grids) {
        QVERIFY2(grid.dataSet->rowCount() > 0, qPrintable(grid.name));
        QVERIFY(!grid.title.isEmpty());
        // Only visible columns must name a field; hidden ones are not checked.
        for (const GridColumnDef &c : grid.columns)
            if (c.visible)
                QVERIFY2(grid.dataSet->hasField(c.field), qPrintable(grid.name + ": " + c.field));
        // Rendered as the exporter would render it: the same row count, and at least one non-blank
        // cell in the first row (row 0 exists, since every grid was checked to have rows).
        const DataSetGridSource source(grid.name, *grid.dataSet, grid.columns);
        QCOMPARE(source.rowCount(), grid.dataSet->rowCount());
        bool anyText = false;
        for (int c = 0; c < source.columnCount(); ++c)
            anyText = anyText || !source.text(0, c).trimmed().isEmpty();
        QVERIFY(anyText);
    }
}

void TestBatchViews::branchNarrowsTheView_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("field"); // holds the branch's OKPO in every row
    QTest::addColumn<QString>("okpoSql"); // the OKPO of a row's account
    // bank-lines carries the OKPO itself. balance-change carries only the account number, whose
    // OKPO is looked up with okpoSql.
    QTest::newRow("bank-lines") << "bank-lines" << "AccountOKPO" << "";
    QTest::newRow("balance-change") << "balance-change" << "AccountNum"
                                    << "select AccountOKPO from AccountList where AccountNum = %1";
}

// A branch given to a view with a branch choice narrows it as the window's choice does: every row
// belongs to the branch, and there are fewer rows than for all branches.
void TestBatchViews::branchNarrowsTheView()
{
    QFETCH(QString, view);
    QFETCH(QString, field);
    QFETCH(QString, okpoSql);
    const BatchViews::Info *info = BatchViews::find(view);
    QVERIFY(info);
    BatchViews::Params params;
    params.day = QDate(2006, 6, 5);
    params.from = QDate(2006, 6, 1);
    params.to = QDate(2006, 6, 30);
    // Loaded first with no branch set, giving the all-branches row count to compare with.
    const BatchViews::Loaded all = BatchViews::load(*info, *m_session, params);
    const int allRows = all.grids.first().dataSet->rowCount();
    params.branch = "AL";
    params.branchIndex = m_session->branchIndex(params.branch);
    // PlantOkpoList is indexed like branchIndex; value() gives an empty string when the index is
    // out of range, which the next check rejects.
    const QString okpo = m_session->session().PlantOkpoList.value(params.branchIndex);
    QVERIFY(!okpo.isEmpty());
    const BatchViews::Loaded one = BatchViews::load(*info, *m_session, params);
    const DataSet &set = *one.grids.first().dataSet;
    QVERIFY(set.rowCount() > 0);
    QVERIFY2(set.rowCount() < allRows, qPrintable(QString("%1 of %2").arg(set.rowCount()).arg(allRows)));
    for (int row = 0; row < set.rowCount(); ++row) {
        QString value = set.value(row, field).toString();
        if (!okpoSql.isEmpty())
            value = m_session->connection().fetch(okpoSql.arg(value)).rows.value(0).value(0).toString();
        QCOMPARE(value, okpo);
    }
}

// Rows of one holder (or of accounts without one) come in account order, so two runs write the
// same file: the statement orders by a unique key last.
void TestBatchViews::balanceChangeHasAFixedOrder()
{
    const BatchViews::Info *info = BatchViews::find("balance-change");
    BatchViews::Params params;
    params.day = QDate(2006, 6, 5);
    // Only the day is set; from, to and branch keep their defaults.
    const BatchViews::Loaded loaded = BatchViews::load(*info, *m_session, params);
    const DataSet &set = *loaded.grids.first().dataSet;
    QVERIFY(set.rowCount() > 1);
    QVERIFY2(set.commandText().trimmed().endsWith("order by AccountList.AccountHolder, BankBalans.AccountNum"),
             qPrintable(set.commandText()));
    for (int row = 1; row < set.rowCount(); ++row) {
        const QString holder = set.value(row, "AccountHolder").toString();
        const QString before = set.value(row - 1, "AccountHolder").toString();
        // A pair passes if it is ordered either by plain string comparison or case-insensitively.
        QVERIFY(before <= holder || before.compare(holder, Qt::CaseInsensitive) <= 0);
        if (holder == before)
            QVERIFY(set.value(row - 1, "AccountNum").toString().rightJustified(20, '0')
                    < set.value(row, "AccountNum").toString().rightJustified(20, '0'));
    }
}

void TestBatchViews::sessionHasTheLoginsRightsAndBranches()
{
    const Session &s = m_session->session();
    QCOMPARE(s.UserName, svc());
    QCOMPARE(s.UserFIO, QString("Иванов П.С."));
    QCOMPARE(s.AccessLevel, 10);
    QVERIFY(s.rights.BudgetTab && s.rights.SalesReportTab);
    QVERIFY(s.TimeSyncFailed); // the machine's clock is left alone
    // AP is a branch other than the all-branches entry at 0; the next line shows that the lookup
    // ignores case.
    QVERIFY(m_session->branchIndex("AP") > 0);
    QCOMPARE(m_session->branchIndex("ap"), m_session->branchIndex("AP"));
    QCOMPARE(m_session->branchIndex(""), 0);
    QCOMPARE(m_session->branchIndex("LI"), -1); // switched off in plantlist
}

void TestBatchViews::wrongPasswordThrows()
{
    try {
        // Must throw; reaching QFAIL means a wrong password was accepted.
        login("not the password");
        QFAIL("logged in");
    } catch (const BatchError &e) {
        QCOMPARE(e.code(), BatchError::Login);
        // The message names the server and port taken from the INI.
        QCOMPARE(e.message(), QString("Не могу подключиться к SQL-серверу %1:%2: неверное имя пользователя или пароль.")
                                  .arg(TestDb::host())
                                  .arg(TestDb::port()));
    }
}

QTEST_GUILESS_MAIN(TestBatchViews)
#include "tst_batchviews.moc"
