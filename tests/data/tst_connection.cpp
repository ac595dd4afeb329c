/*
 * Runs Connection, Transaction, DataSet and SqlQuote against a fresh test database whose daydata
 * and BankPayReg tables are emptied before each test. The tests cover parameter lists, session
 * settings, NULL against zero, 20-digit codes and Cyrillic round trips. They also cover literals
 * that must not break out of their quotes, error reporting with a usable connection afterwards,
 * and rollback when an exception skips commit. The rest covers calculated, filtered and located
 * data set rows, code comparisons as number and as text, and a failed login.
 */
#include "TestDb.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/SqlError.h"
#include "data/SqlText.h"

#include <QtTest>

// The data layer against the real server.
class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void setConnectionParam();
    void sessionIsSetUp();
    void nullIsNotZero();
    void decimal20RoundTrip();
    void cyrillicRoundTrip();
    void quotedValuesStayLiterals_data();
    void quotedValuesStayLiterals();
    void failingStatementRaises();
    void transactionRollsBack();
    void dataSetCalcFilterLocate();
    void codesCompareAsNumberAndText();
    void wrongPasswordRaises();

private:
    QString m_db;
    Connection m_c;
};

void TestConnection::initTestCase()
{
    m_db = TestDb::createFresh("qt_connection");
    TestDb::connect(m_c, m_db);
}

void TestConnection::init()
{
    // Emptying both tables before each test keeps the row counts the tests check, such as 1 or 2,
    // exact.
    m_c.execute("DELETE FROM daydata");
    m_c.execute("DELETE FROM BankPayReg");
}

void TestConnection::setConnectionParam()
{
    Connection c;
    // Parameters are kept as Name=Value strings in the order they were set, after a leading
    // DriverName entry.
    c.SetConnectionParam("HostName", "db.example");
    c.SetConnectionParam("User_Name", "demo");
    c.SetConnectionParam("Port", "3307");
    QVERIFY(c.params().contains("HostName=db.example"));
    QVERIFY(c.params().contains("User_Name=demo"));
    QCOMPARE(c.params().last(), QString("Port=3307"));
    QCOMPARE(c.params().first(), QString("DriverName=MySQL"));
    QCOMPARE(c.objectName(), QString("SQLConnection1"));
}

void TestConnection::sessionIsSetUp()
{
    // sql_mode must lack these three modes, so loose grouping, non-strict inserts and backslash
    // escapes in literals stay in effect. lower_case_table_names = 1 makes table names case-free.
    const auto r = m_c.fetch("SELECT @@SESSION.sql_mode, @@lower_case_table_names, @@character_set_connection");
    const QString mode = r.rows[0][0].toString();
    QVERIFY(!mode.contains("ONLY_FULL_GROUP_BY"));
    QVERIFY(!mode.contains("STRICT_TRANS_TABLES"));
    QVERIFY(!mode.contains("NO_BACKSLASH_ESCAPES"));
    QCOMPARE(r.rows[0][1].toInt(), 1);
    QCOMPARE(r.rows[0][2].toString(), QString("utf8mb4"));
    // Table names resolve without regard to case.
    m_c.fetch("select * from bankpayreg");
    m_c.fetch("select * from PlantList");
}

void TestConnection::nullIsNotZero()
{
    // Level1 is set to 0 and Level2 to NULL in the same row, so the two must stay distinct.
    m_c.execute("INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, PAY_SUM, Level1, Level2) "
                "VALUES ('AL', '2006-06-05', 1, 10, 0, NULL)");
    DataSet ds(&m_c, "ds");
    ds.reopen("select Level1, Level2, ApproveTime from daydata");
    QCOMPARE(ds.rowCount(), 1);
    QVERIFY(!ds.value(0, "Level1").isNull());
    QCOMPARE(ds.value(0, "Level1").toInt(), 0);
    QVERIFY(ds.value(0, "Level2").isNull());
    // ApproveTime is never set, so it must read as NULL.
    QVERIFY(ds.value(0, "ApproveTime").isNull());
}

void TestConnection::decimal20RoundTrip()
{
    const QString code = "98765432109876543210";
    // The 20-digit code exceeds qint64, whose maximum 9223372036854775807 has 19 digits.
    m_c.execute("INSERT INTO BankPayReg (PayDate, AccountNum, AgentAccount, PlusSum) VALUES "
                "('2006-06-05', 26001234567890, " + code + ", 2029002.75)");
    DataSet ds(&m_c);
    ds.reopen("select AccountNum, AgentAccount, PlusSum from BankPayReg");
    QCOMPARE(ds.value(0, "AgentAccount").toString(), code);
    QCOMPARE(ds.value(0, "AccountNum").toString(), QString("26001234567890"));
    QCOMPARE(ds.value(0, "PlusSum").toDouble(), 2029002.75);
    // The text read back is reused as a bare number in WHERE, so it must have no exponent and no
    // rounding.
    ds.reopen("select AccountNum from BankPayReg where AgentAccount=" + ds.value(0, "AgentAccount").toString());
    QCOMPARE(ds.rowCount(), 1);
}

void TestConnection::cyrillicRoundTrip()
{
    // Includes letters beyond the Russian alphabet, an em dash, the numero sign and double quotes.
    const QString text = "Оплата за муку, ОАО \"Колобра\" — №5 ґєії";
    m_c.execute("INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, SUBJECT) VALUES ('AL','2006-06-05',1,"
                + SqlQuote(text) + ")");
    const auto r = m_c.fetch("select SUBJECT from daydata where SUBJECT=" + SqlQuote(text));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0][0].toString(), text);
}

void TestConnection::quotedValuesStayLiterals_data()
{
    QTest::addColumn<QString>("value");
    // With backslash escapes on, a backslash left unpaired would swallow the closing quote. The
    // NUL and "second statement" rows test the other ways out of a literal.
    QTest::newRow("apostrophe") << "O'Brien";
    QTest::newRow("backslash at end") << "path\\";
    QTest::newRow("backslash quote") << "\\'";
    QTest::newRow("second statement") << "x'; DELETE FROM daydata; --";
    QTest::newRow("nul") << QString("a") + QChar(0) + "'b";
}

void TestConnection::quotedValuesStayLiterals()
{
    QFETCH(QString, value);
    // A row that a broken quote could delete; the final count of 2 shows nothing ran beyond the
    // insert.
    m_c.execute("INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU) VALUES ('AL','2006-06-05',1,'keep')");
    m_c.execute("INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, SUBJECT) VALUES ('AL','2006-06-05',2,"
                + SqlQuote(value) + ")");
    const auto r = m_c.fetch("select SUBJECT from daydata where NPP=2 and SUBJECT=" + SqlQuote(value));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0][0].toString(), value);
    // The count of 2 also confirms the injected DELETE never ran.
    QCOMPARE(m_c.fetch("select count(*) from daydata").rows[0][0].toInt(), 2);
}

void TestConnection::failingStatementRaises()
{
    try {
        m_c.fetch("select * from no_such_table");
        QFAIL("no error raised");
    } catch (const SqlError &e) {
        QVERIFY(e.message().contains("no_such_table"));
        // Besides the message, the server's native code is kept on the error.
        QCOMPARE(e.nativeCode(), 1146);
    }
    // The connection stays usable.
    QCOMPARE(m_c.fetch("select 1").rows[0][0].toInt(), 1);
}

void TestConnection::transactionRollsBack()
{
    try {
        // The exception leaves this scope before commit, and the test then requires the first
        // insert to be gone and no transaction left open.
        Transaction t(m_c);
        m_c.execute("INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP) VALUES ('AL','2006-06-05',1)");
        m_c.execute("INSERT INTO no_such_table VALUES (1)");
        t.commit();
        QFAIL("no error raised");
    } catch (const SqlError &) {
    }
    QVERIFY(!m_c.inTransaction());
    QCOMPARE(m_c.fetch("select count(*) from daydata").rows[0][0].toInt(), 0);
    {
        Transaction t(m_c);
        m_c.execute("INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP) VALUES ('AL','2006-06-05',1)");
        t.commit();
    }
    QCOMPARE(m_c.fetch("select count(*) from daydata").rows[0][0].toInt(), 1);
}

void TestConnection::dataSetCalcFilterLocate()
{
    for (int i = 1; i <= 4; ++i)
        m_c.execute(QString("INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, PAY_SUM, Flags) "
                            "VALUES ('%1','2006-06-05',%2,%3,%4)")
                        .arg(i % 2 ? "AL" : "AN").arg(i).arg(i * 100).arg(i == 3 ? 1 : 0));
    DataSet ds(&m_c, "SQLClientDataSetDayData");
    ds.addCalculatedField("Double");
    ds.setCalcFieldsHandler([](DataSet &d, int raw) {
        d.setRawValue(raw, "Double", d.rawValue(raw, "PAY_SUM").toDouble() * 2);
    });
    ds.setFilter([](const DataSet &d, int raw) { return d.rawValue(raw, "Flags").toInt() == 0; });
    QSignalSpy resets(&ds, &DataSet::reset);
    ds.reopen("select * from daydata order by NPP");
    // Row index 2 is NPP 3 with PAY_SUM 300, so Double is 600. The lowercase "double" shows that
    // field lookup ignores case.
    QCOMPARE(ds.rowCount(), 4);
    QCOMPARE(ds.value(2, "double").toDouble(), 600.0);
    // Flags is 1 only for NPP 3, so filtering leaves NPP 1, 2 and 4. NPP 4 is visible row 2, and
    // its PlantPrefix is AN because 4 is even.
    ds.setFiltered(true);
    QCOMPARE(ds.rowCount(), 3);
    QVERIFY(ds.locate("NPP", 4));
    QCOMPARE(ds.recNo(), 2);
    QCOMPARE(ds.fieldValue("PlantPrefix").toString(), QString("AN"));
    // NPP 3 exists in the table but is filtered out, so locate fails.
    QVERIFY(!ds.locate("NPP", 3));
    int walked = 0;
    for (ds.first(); !ds.eof(); ds.next())
        ++walked;
    QCOMPARE(walked, 3);
    // Both the reopen and switching the filter on must have reset the view.
    QVERIFY(resets.count() >= 2);
    ds.close();
    QCOMPARE(ds.rowCount(), 0);
    QVERIFY(!ds.isOpen());
    // A failing open leaves the data set closed.
    QVERIFY_THROWS_EXCEPTION(SqlError, ds.reopen("select nonsense from daydata"));
    QVERIFY(!ds.isOpen());
}

void TestConnection::codesCompareAsNumberAndText()
{
    // 305012 must not match 1305012 whether compared as a bare number or as quoted text.
    m_c.execute("INSERT INTO BankPayReg (PayDate, AccountOKPO, AccountNum) VALUES ('2006-06-05', 305012, 26001)");
    m_c.execute("INSERT INTO BankPayReg (PayDate, AccountOKPO, AccountNum) VALUES ('2006-06-05', 1305012, 26002)");
    const int bare = m_c.fetch("select count(*) from BankPayReg where AccountOKPO=305012").rows[0][0].toInt();
    const int text = m_c.fetch("select count(*) from BankPayReg where AccountOKPO = '305012'").rows[0][0].toInt();
    QCOMPARE(bare, 1);
    QCOMPARE(text, 1);
}

void TestConnection::wrongPasswordRaises()
{
    Connection c;
    c.SetConnectionParam("HostName", TestDb::host());
    c.SetConnectionParam("Port", QString::number(TestDb::port()));
    c.SetConnectionParam("Database", m_db);
    c.SetConnectionParam("User_Name", TestDb::user());
    c.SetConnectionParam("Password", "wrong password");
    // The failed login raises SqlError and leaves the connection closed.
    QVERIFY_THROWS_EXCEPTION(SqlError, c.open());
    QVERIFY(!c.isOpen());
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
