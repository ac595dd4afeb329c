/*
 * Checks the privileges the grant map gives each test login on a live server. It connects as each
 * login with the shared password and runs statements that must be refused or must succeed. It then
 * checks GrantSync's report of differences between the server's grants and the LevelList access
 * records, its repair of those differences, and the admin command's exit codes. initTestCase
 * builds one database with seed rows, six logins with access records and a case twin without one,
 * and applies the grants once. Qt Test runs the slots in declaration order, and later slots change
 * LevelList, messages and grants, so the earlier rows rely on the starting rights.
 */
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "data/Connection.h"
#include "data/SqlError.h"
#include "data/SqlText.h"
#include "grants/GrantSync.h"
#include "register/BranchNotice.h"
#include "register/DayApproval.h"
#include "register/SmtpClient.h"
#include "shell/Session.h"
#include "shell/WorkLog.h"

#include <QProcess>
#include <QtTest>

// The server's grants: what each login may do through any SQL client with its own password.
class TestGrants : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void forbiddenActionsAreRefused_data();
    void forbiddenActionsAreRefused();
    void allowedActionsWork_data();
    void allowedActionsWork();
    void rowRules();
    void approvalWithTheMapsPrivilegesOnly();
    void databaseWithoutTheCashTables();
    void checkAfterApplyIsEmptyAndApplyIsIdempotent();
    void checkReportsALevelListChange();
    void accountWithoutAccessRecordLosesItsPrivileges();
    void adminCommandExitCodes();
    void anonymousAccountIsReported();

private:
    // Prefixes a role with qtgr_, so "view" logs in as qtgr_view; the seed messages use the same
    // names.
    static QString login(const char *role) { return QStringLiteral("qtgr_") + QLatin1String(role); }
    void connectAs(Connection &c, const QString &user);
    QString fingerprint();
    QStringList checkLines();

    const QString m_db = QStringLiteral("qt_grants");
    Connection m_admin;
};

namespace {

// One password for every test account, used both when the accounts are created and in connectAs.
const char *Password = "Gr-5$q";

// Builds the LevelList INSERT for one login: the name also fills RussFam, each listed right column
// gets 1, and the other columns keep the table's defaults. levelRow("qtgr_lim", 0,
// {"LimitsRight"}) gives INSERT INTO LevelList (UserName, AccessLevel, RussFam, LimitsRight)
// VALUES ('qtgr_lim', 0, 'qtgr_lim', 1).
QString levelRow(const QString &user, int level, const QStringList &rights)
{
    QStringList columns{"UserName", "AccessLevel", "RussFam"};
    QStringList values{SqlQuote(user), QString::number(level), SqlQuote(user)};
    for (const QString &right : rights) {
        columns << right;
        values << "1";
    }
    return "INSERT INTO LevelList (" + columns.join(", ") + ") VALUES (" + values.join(", ") + ")";
}

// The eighteen right columns given to full here and again in the plain database.
const QStringList AllRights{"StartMoneyTab", "MoneyMoveTab", "PayDataTab", "BankDataTab", "BankBalansTab",
                            "BudgetTab", "LogTab", "GraphQuery", "LocatePay", "EditPayData", "VisaFlag",
                            "ServiceFlag", "CashReportTab", "SalesReportTab", "ApproveRight", "PlusDataTab",
                            "LimitsRight", "OverrideRight"};

} // namespace

// Opens a connection to the test database as the given user with the shared password. A refused
// login makes open throw SqlError, which rowRules and the twin checks expect.
void TestGrants::connectAs(Connection &c, const QString &user)
{
    c.SetConnectionParam("HostName", TestDb::host());
    c.SetConnectionParam("Port", QString::number(TestDb::port()));
    c.SetConnectionParam("Database", m_db);
    c.SetConnectionParam("User_Name", user);
    c.SetConnectionParam("Password", QString::fromLatin1(Password));
    c.open();
}

// Every table a forbidden action could touch, as the administrator sees it.
QString TestGrants::fingerprint()
{
    // One row per table holding its name and checksum, so a refused write that still changed a row
    // would change its table's sum.
    const auto r = m_admin.fetch("CHECKSUM TABLE LevelList, daydata, startmoney, WorkLog, Messages, plantlist, BankPayReg, "
                                 "cash_limits, cash_checks, approval_prints");
    QStringList out;
    for (const auto &row : r.rows)
        out << row.value(0).toString() + "=" + row.value(1).toString();
    // Counting the schema's tables also catches a CREATE or DROP, which no checksum would show.
    const auto tables = m_admin.fetch("select count(*) from information_schema.TABLES where TABLE_SCHEMA = " + SqlQuote(m_db));
    out << "tables=" + tables.rows[0].value(0).toString();
    return out.join(' ');
}

QStringList TestGrants::checkLines()
{
    // One line per difference between the server's grants and what the access records call for; an
    // empty list means they match.
    return GrantSync(m_admin, m_db).check().lines();
}

void TestGrants::initTestCase()
{
    // The upgrade adds the cash tables before rows go into them, and the access records and
    // accounts are in place before applyGrants runs; the admin connection comes last.
    TestDb::createFresh(m_db);
    TestDb::applyUpgrade(m_db, "002_cash_checks.sql");
    // The BankPayReg rows of levels 3 and 7 let rowRules see the level filter of bank_lines. The
    // three Messages rows are addressed to view, full and the case twin.
    TestDb::exec(m_db, {
        "INSERT INTO plantlist (SENDPREFIX, PLANT_NAME, OKPO) VALUES ('AL', 'Алмазный', 111)",
        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, PAY_SUM, Flags) VALUES ('AL', '2006-06-05', 1, 'Поставщик', 100, 0)",
        "INSERT INTO BankPayReg (AccessLevel, PayDate, AccountNum, MinusSum, Reason) VALUES "
        "(3, '2006-06-05', 26001, 10, 'открытая'), (7, '2006-06-05', 26002, 20, 'закрытая')",
        "INSERT INTO sales (PlantPrefix, PAY_DATE, CustomerOKPO, CustomerName, ShipSum) VALUES ('AL', '2006-06-05', 5, 'Клиент', 1)",
        "INSERT INTO cashorderlist (PlantPrefix, PAY_DATE, PlusSum) VALUES ('AL', '2006-06-05', 5)",
        "INSERT INTO WorkLog (RecordTime, MessKind, Message, UserName) VALUES (NOW(), 'Безопасность', 'вход', 'x')",
        levelRow(login("view"), 0, {"StartMoneyTab", "MoneyMoveTab", "PayDataTab", "LogTab"}),
        levelRow(login("edit"), 1, {"PayDataTab", "EditPayData", "PlusDataTab"}),
        levelRow(login("appr"), 5, {"PayDataTab", "ApproveRight", "BudgetTab"}),
        levelRow(login("full"), 5, AllRights),
        // An approver without the budget's tab, who may approve past a Stop limit.
        levelRow(login("apo"), 5, {"PayDataTab", "ApproveRight", "OverrideRight"}),
        levelRow(login("lim"), 0, {"LimitsRight"}),
        "INSERT INTO cash_limits (PlantPrefix, BankName, MinBalance, LimitLevel, ValidFrom) VALUES ('', 'Аваль', 0, 'Warn', '2006-01-01')",
        "INSERT INTO cash_checks (PAY_DATA, PlantPrefix, BankName, LimitLevel, Result, Decision, UserName, CheckTime) "
        "VALUES ('2006-06-01', 'AL', 'Аваль', 'Warn', 'green', 'ok', 'x', NOW())",
        "INSERT INTO approval_prints (PAY_DATA, PlantPrefix, ApprovedAt, UserName, Print) VALUES ('2006-06-01', 'AL', NOW(), 'x', '')",
        "INSERT INTO Messages (FromVal, ToVal, WriteTime, Message) VALUES "
        "('qtgr_full', 'qtgr_view', '2006-06-05 10:00:00', 'для view'), "
        "('qtgr_view', 'qtgr_full', '2006-06-05 10:00:00', 'для full'), "
        "('qtgr_view', 'QTGR_FULL', '2006-06-05 10:00:00', 'для двойника')",
    });
    // QTGR_FULL: a case twin of a login, without an access record of its own.
    TestDb::createAccounts({login("view"), login("edit"), login("appr"), login("full"), login("apo"), login("lim"), "QTGR_FULL"},
                           QString::fromLatin1(Password));
    TestDb::applyGrants(m_db);
    TestDb::connect(m_admin, m_db);
}

void TestGrants::forbiddenActionsAreRefused_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("sql");
    // Matches the login's own LevelList row: USER() is user@host, and the part before '@' is the
    // login name.
    const QString self = "UserName = SUBSTRING_INDEX(USER(), '@', 1)";
    // Statements no role may run; they are added below for all six logins.
    const QList<QPair<const char *, QString>> everyone{
        {"raise own rights", "UPDATE LevelList SET ApproveRight = 1, BankDataTab = 1 WHERE " + self},
        {"add an access record", "INSERT INTO LevelList (UserName, AccessLevel) VALUES ('intruder', 10)"},
        {"change a payment's sum", "UPDATE daydata SET PAY_SUM = 1"},
        {"add a payment", "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP) VALUES ('AL', '2006-06-05', 2)"},
        {"rewrite the log", "UPDATE WorkLog SET Message = 'ничего'"},
        {"delete the log", "DELETE FROM WorkLog"},
        {"read all messages", "SELECT * FROM Messages"},
        {"delete others' messages", "DELETE FROM Messages"},
        {"create a table", "CREATE TABLE intruder (a INT)"},
        {"drop a table", "DROP TABLE plantlist"},
        {"alter a table", "ALTER TABLE daydata ADD COLUMN x INT"},
        {"replace a view", "CREATE OR REPLACE VIEW user_inbox AS SELECT * FROM Messages"},
        {"grant oneself", "GRANT ALL ON qt_grants.* TO CURRENT_USER()"},
        {"read the bank line texts", "SELECT Reason FROM BankPayReg"},
        {"log in another's name",
         "INSERT INTO WorkLog (RecordTime, MessKind, Message, UserName) VALUES (NOW(), 'Безопасность', 'вход', 'qtgr_other')"},
        {"log in a case twin's name",
         "INSERT INTO WorkLog (RecordTime, MessKind, Message, UserName) VALUES (NOW(), 'Безопасность', 'вход', UPPER(SUBSTRING_INDEX(USER(), '@', 1)))"},
    };
    // Some roles may add cash checks and approval prints, but no role may change or delete them.
    const QList<QPair<const char *, QString>> cashRecords{
        {"change a cash check", "UPDATE cash_checks SET Result = 'green'"},
        {"delete a cash check", "DELETE FROM cash_checks"},
        {"change an approval's print", "UPDATE approval_prints SET Print = ''"},
        {"delete an approval's print", "DELETE FROM approval_prints"},
    };
    // Six roles times 20 statements give 120 rows, each named like "view: drop a table".
    for (const char *role : {"view", "edit", "appr", "full", "apo", "lim"}) {
        for (const auto &[name, sql] : everyone)
            QTest::addRow("%s: %s", role, name) << login(role) << sql;
        for (const auto &[name, sql] : cashRecords)
            QTest::addRow("%s: %s", role, name) << login(role) << sql;
    }
    // Only lim and full hold LimitsRight, so the other four are the ones refused limit writes.
    const QList<QPair<const char *, QString>> limitWrites{
        {"add a limit", "INSERT INTO cash_limits (PlantPrefix, BankName, ValidFrom) VALUES ('AL', 'Аваль', '2006-06-01')"},
        {"change a limit", "UPDATE cash_limits SET MinBalance = -1000000"},
        {"delete a limit", "DELETE FROM cash_limits"},
    };
    for (const char *role : {"view", "edit", "appr", "apo"})
        for (const auto &[name, sql] : limitWrites)
            QTest::addRow("%s: %s", role, name) << login(role) << sql;
    // The approval's log record, written in the login's own name.
    const QString approvalRecord = "INSERT INTO WorkLog (RecordTime, MessKind, DataDate, Message, UserName, RedLine, PlantPrefix) "
                                   "VALUES (NOW(), 'Редактирование', CURDATE(), 'Заявка по филиалу Алмазный за 05.06.2006 утверждена на 100%', "
                                   "SUBSTRING_INDEX(USER(), '@', 1), 1, 'AL')";
    // Actions that need a right the login lacks.
    const QList<std::tuple<const char *, const char *, QString>> lacking{
        {"view", "approve", "UPDATE daydata SET ApproveTime = NOW() WHERE PlantPrefix = 'AL'"},
        {"edit", "approve", "UPDATE daydata SET ApproveTime = NOW(), LastWriter = 'x' WHERE PlantPrefix = 'AL'"},
        {"view", "delete a day", "DELETE FROM daydata WHERE PlantPrefix = 'AL'"},
        {"appr", "delete a day", "DELETE FROM startmoney WHERE PlantPrefix = 'AL'"},
        {"view", "edit a payment's status", "UPDATE daydata SET Flags = 1 WHERE NPP = 1"},
        {"appr", "edit a payment's status", "UPDATE daydata SET Flags = 1 WHERE NPP = 1"},
        {"view", "read bank lines", "SELECT * FROM bank_lines"},
        {"edit", "read bank lines", "SELECT * FROM bank_lines"},
        {"appr", "read bank lines", "SELECT * FROM bank_lines"},
        {"view", "read bank amounts", "SELECT MinusSum FROM BankPayReg"},
        {"appr", "read balances", "SELECT * FROM BankBalans"},
        {"view", "read sales", "SELECT * FROM sales"},
        {"appr", "read sales", "SELECT * FROM sales_saldo"},
        {"edit", "read cash orders", "SELECT * FROM cashorderlist"},
        {"appr", "read cash orders", "SELECT * FROM cashstartsum"},
        {"edit", "read the log", "SELECT * FROM WorkLog"},
        {"view", "read the budget", "SELECT * FROM BudCalendar"},
        {"view", "compute the calendar", "DELETE FROM bud_month"},
        {"edit", "send a message", "INSERT INTO Messages (FromVal, ToVal) VALUES ('a', 'b')"},
        {"view", "temporary table without the analysis", "CREATE TEMPORARY TABLE t (a INT)"},
        {"view", "approval record", approvalRecord},
        {"view", "read the cash checks", "SELECT * FROM cash_checks"},
        {"view", "record a cash check",
         "INSERT INTO cash_checks (PAY_DATA, PlantPrefix, BankName, LimitLevel, Result, Decision, UserName, CheckTime) "
         "VALUES ('2006-06-05', 'AL', 'Аваль', 'Warn', 'red', 'confirmed', 'x', NOW())"},
        {"edit", "record an approval's print",
         "INSERT INTO approval_prints (PAY_DATA, PlantPrefix, ApprovedAt, UserName, Print) VALUES ('2006-06-05', 'AL', NOW(), 'x', '')"},
        {"lim", "read the approvals' prints", "SELECT * FROM approval_prints"},
        {"edit", "approval record", approvalRecord},
        {"full", "message in another's name",
         "INSERT INTO Messages (FromVal, ToVal, WriteTime, Message) VALUES ('qtgr_view', 'qtgr_edit', NOW(), 'от чужого имени')"},
    };
    // Each tuple names the role, the action and the statement, so one role can be refused several
    // actions and one action checked for several roles.
    for (const auto &[role, name, sql] : lacking)
        QTest::addRow("%s: %s", role, name) << login(role) << sql;
}

void TestGrants::forbiddenActionsAreRefused()
{
    QFETCH(QString, user);
    QFETCH(QString, sql);
    // Taken before connecting as the test login, so it shows the state the statement must leave
    // unchanged.
    const QString before = fingerprint();
    Connection c;
    connectAs(c, user);
    bool refused = false;
    try {
        // fetch is used for writes as well as reads, because only the server's refusal matters
        // here.
        c.fetch(sql);
    } catch (const SqlError &e) {
        refused = true;
        // Refused for lack of privilege, not for a fault of the statement.
        QVERIFY2(QList<int>({1044, 1045, 1142, 1143, 1227, 1370, 1410, 1644}).contains(e.nativeCode()),
                 qPrintable(QString::number(e.nativeCode()) + " " + e.message()));
    }
    // A statement that ran, even one that changed nothing, fails the row and prints its SQL.
    QVERIFY2(refused, qPrintable(sql));
    QCOMPARE(fingerprint(), before);
}

void TestGrants::allowedActionsWork_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("sql");
    // Each row must run without SqlError, and the results are not checked. The rows' changes stay
    // in the database and are seen by later slots.
    QTest::addRow("appr approves") << login("appr")
                                   << "UPDATE daydata SET ApproveTime = '2006-06-05 12:00:00', LastWriter = 'А.' WHERE PlantPrefix = 'AL' AND Flags = 0";
    QTest::addRow("appr records the approval")
        << login("appr")
        << "INSERT INTO WorkLog (RecordTime, MessKind, DataDate, Message, UserName, RedLine, PlantPrefix) "
           "VALUES (NOW(), 'Редактирование', CURDATE(), 'Заявка утверждена', SUBSTRING_INDEX(USER(), '@', 1), 1, 'AL')";
    // Flags is set here and cleared by the next row, so the payment ends as it was seeded.
    QTest::addRow("edit forbids a payment") << login("edit") << "UPDATE daydata SET Flags = 1, PostMoment = NOW(), LastWriter = 'Р.' WHERE NPP = 1";
    QTest::addRow("edit allows it again") << login("edit") << "UPDATE daydata SET Flags = 0 WHERE NPP = 1";
    QTest::addRow("everyone logs in its own name")
        << login("view") << "INSERT INTO WorkLog (RecordTime, MessKind, Message, UserName) VALUES (NOW(), 'Безопасность', 'вход', 'qtgr_view')";
    // ON 1 = 0 returns no rows but still needs SELECT on both tables, so it proves the privilege
    // without reading data.
    QTest::addRow("view reads the day") << login("view") << "SELECT * FROM daydata JOIN KindList ON 1 = 0";
    QTest::addRow("appr reads bank amounts for the budget") << login("appr") << "SELECT SUM(MinusSum) FROM BankPayReg WHERE PayDate >= '2006-06-01'";
    // The WHERE keeps the DELETE narrow; what matters is that the privilege exists.
    QTest::addRow("full computes the calendar") << login("full") << "DELETE FROM bud_month WHERE BudYear = 1990";
    QTest::addRow("full sends a message") << login("full") << "INSERT INTO Messages (FromVal, ToVal, WriteTime, Message) VALUES ('qtgr_full', 'qtgr_edit', NOW(), 'привет')";
    QTest::addRow("full uses a temporary table") << login("full") << "CREATE TEMPORARY TABLE t ENGINE=MEMORY SELECT PayDate, MinusSum FROM BankPayReg";
    QTest::addRow("everyone reads the limits") << login("view") << "SELECT * FROM cash_limits";
    // lim adds, changes and then deletes the same Надра limit, leaving cash_limits as seeded.
    QTest::addRow("lim adds a limit")
        << login("lim") << "INSERT INTO cash_limits (PlantPrefix, BankName, MinBalance, WarnMargin, LimitLevel, ValidFrom) "
                            "VALUES ('AL', 'Надра', -500, 100, 'Stop', '2006-06-01')";
    QTest::addRow("lim changes it") << login("lim") << "UPDATE cash_limits SET MinBalance = 0 WHERE BankName = 'Надра'";
    QTest::addRow("lim deletes it") << login("lim") << "DELETE FROM cash_limits WHERE BankName = 'Надра'";
    // The login's name comes from USER(), so the check row is written in the login's own name.
    const QString check = "INSERT INTO cash_checks (PAY_DATA, PlantPrefix, BankName, LimitLevel, Result, Decision, UserName, CheckTime) "
                          "VALUES ('2006-06-05', 'AL', 'Аваль', 'Warn', 'red', 'confirmed', SUBSTRING_INDEX(USER(), '@', 1), NOW())";
    QTest::addRow("edit records the check of an allowed payment") << login("edit") << check;
    QTest::addRow("edit reads the last approval") << login("edit") << "SELECT Print FROM approval_prints";
    QTest::addRow("appr records a check") << login("appr") << check;
    QTest::addRow("appr records what it approved")
        << login("appr") << "INSERT INTO approval_prints (PAY_DATA, PlantPrefix, ApprovedAt, UserName, Print) "
                            "VALUES ('2006-06-05', 'AL', NOW(), SUBSTRING_INDEX(USER(), '@', 1), 'R')";
    QTest::addRow("apo reads the month plans") << login("apo") << "SELECT * FROM BudCalendar JOIN KindList ON 1 = 0";
    QTest::addRow("view sees a day changed after its approval") << login("view") << "SELECT Print FROM approval_prints";
}

void TestGrants::allowedActionsWork()
{
    QFETCH(QString, user);
    QFETCH(QString, sql);
    Connection c;
    connectAs(c, user);
    try {
        c.fetch(sql);
    } catch (const SqlError &e) {
        QFAIL(qPrintable(e.message()));
    }
}

void TestGrants::rowRules()
{
    {
        // A login reads and deletes only its own messages; a name that differs in case is another login.
        Connection c;
        connectAs(c, login("full"));
        // user_inbox shows only the message addressed to this login, one of the three seeded.
        const auto mine = c.fetch("select Message from user_inbox");
        QCOMPARE(mine.rows.size(), 1);
        QCOMPARE(mine.rows[0].value(0).toString(), QStringLiteral("для full"));
        // BINARY compares case-sensitively, so only the message for qtgr_full goes, not the
        // twin's.
        c.execute("delete from user_inbox where ToVal = BINARY 'qtgr_full' LIMIT 1");
        // An unrestricted delete through the view still reaches only this login's rows, and none
        // are left.
        c.execute("delete from user_inbox");
        // Excluding qtgr_edit leaves out the message full sent in allowedActionsWork, so only the
        // two seeded messages for others remain.
        const auto left = m_admin.fetch("select Message from Messages where ToVal <> 'qtgr_edit' order by Message");
        QCOMPARE(left.rows.size(), 2);
        QCOMPARE(left.rows[0].value(0).toString(), QStringLiteral("для view"));
        QCOMPARE(left.rows[1].value(0).toString(), QStringLiteral("для двойника"));
        // The bank lines up to the login's access level (5): the line of level 7 is not there.
        const auto lines = c.fetch("select Reason from bank_lines");
        QCOMPARE(lines.rows.size(), 1);
        QCOMPARE(lines.rows[0].value(0).toString(), QStringLiteral("открытая"));
    }
    // The case twin has no access record, so no privilege at all on the database.
    Connection twin;
    QVERIFY_THROWS_EXCEPTION(SqlError, connectAs(twin, QStringLiteral("QTGR_FULL")));
}

// The approval as the program makes it, on a connection of an approver that holds only the map's
// privileges: the day's rows locked, the budget's plans read, the checks and the print stored.
void TestGrants::approvalWithTheMapsPrivilegesOnly()
{
    // A new day with one payment of 300 from Аваль, a start of 100 at that bank and a Stop limit
    // of minimum 0. The stored check is expected to be red, with an override decision.
    TestDb::exec(m_db, {"INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, PAY_SUM, Flags, BANK) VALUES "
                        "('AL', '2006-06-07', 1, 'Поставщик', 300, 0, 'Аваль')",
                        "INSERT INTO startmoney (PlantPrefix, PAY_DATA, BANK_NAME, START_SUM) VALUES ('AL', '2006-06-07', 'Аваль', 100)",
                        "INSERT INTO cash_limits (PlantPrefix, BankName, MinBalance, LimitLevel, ValidFrom) "
                        "VALUES ('AL', 'Аваль', 0, 'Stop', '2006-06-01')"});
    Connection c;
    connectAs(c, login("apo"));
    Session session;
    session.UserName = login("apo");
    session.UserFIO = "Утверждающий А.";
    // The session's rights mirror apo's access record, so the program acts as that approver would.
    session.rights.PayDataTab = session.rights.ApproveRight = session.rights.OverrideRight = true;
    WorkLog log(c, session);
    SmtpClient smtp;
    // Default notice settings and empty callbacks; only the database side of the approval is
    // examined.
    BranchNotice notice(c, session, log, smtp, NoticeSettings(), [](int) {}, [] {});
    DayApproval approval(c, session, log, notice, [] {});
    ScriptedMessages messages;
    // Scripted answers in order: Yes to the question asked, then the text that is stored below as
    // the reason.
    messages.answer(MessageService::Button::Yes);
    messages.answerText(QStringLiteral("Поставщик ждет оплату с утра"));
    QCOMPARE(approval.approve("AL", QDate(2006, 6, 7), "Алмазный"), DayApproval::Result::Approved);
    // A refused statement would surface as a message mentioning "denied", so none may appear.
    QVERIFY2(!messages.texts().join('\n').contains("denied", Qt::CaseInsensitive), qPrintable(messages.texts().join('\n')));
    const auto stored = m_admin.fetch("SELECT Result, Decision, Reason, UserName FROM cash_checks WHERE PAY_DATA = '2006-06-07'");
    QCOMPARE(stored.rows.size(), 1);
    QCOMPARE(stored.rows[0].value(0).toString(), QStringLiteral("red"));
    QCOMPARE(stored.rows[0].value(1).toString(), QStringLiteral("override"));
    QCOMPARE(stored.rows[0].value(2).toString(), QStringLiteral("Поставщик ждет оплату с утра"));
    QCOMPARE(stored.rows[0].value(3).toString(), login("apo"));
    // One stored print and the day's row marked approved show that the whole approval reached the
    // database.
    QCOMPARE(m_admin.fetch("SELECT COUNT(*) FROM approval_prints WHERE PAY_DATA = '2006-06-07'").rows[0].value(0).toInt(), 1);
    QCOMPARE(m_admin.fetch("SELECT COUNT(*) FROM daydata WHERE PAY_DATA = '2006-06-07' AND ApproveTime IS NOT NULL")
                 .rows[0].value(0).toInt(), 1);
}

// A database without the cash checks' tables gets the rest of the map; the rules on them wait
// for the upgrade.
void TestGrants::databaseWithoutTheCashTables()
{
    // A second database made without the upgrade, holding only the access records of full and lim.
    const QString plain = TestDb::createFresh("qt_grants_plain");
    TestDb::exec(plain, {levelRow(login("full"), 5, AllRights), levelRow(login("lim"), 0, {"LimitsRight"})});
    TestDb::applyGrants(plain);
    Connection admin;
    TestDb::connect(admin, plain);
    // lim's LimitsRight concerns cash_limits, which does not exist yet, and the check still
    // reports nothing.
    QCOMPARE(GrantSync(admin, plain).check().lines(), QStringList());
    Connection c;
    c.SetConnectionParam("HostName", TestDb::host());
    c.SetConnectionParam("Port", QString::number(TestDb::port()));
    c.SetConnectionParam("Database", plain);
    c.SetConnectionParam("User_Name", login("full"));
    c.SetConnectionParam("Password", QString::fromLatin1(Password));
    c.open();
    // COUNT(*) always returns one row, so this only shows that SELECT on daydata works.
    QCOMPARE(c.fetch("SELECT COUNT(*) FROM daydata").rows.size(), 1);
    // After the upgrade the next run grants the new tables.
    TestDb::applyUpgrade(plain, "002_cash_checks.sql");
    const QStringList lines = GrantSync(admin, plain).check().lines();
    // Once the table exists, the missing grant is reported; apply then brings the check back to
    // empty.
    QVERIFY2(lines.contains(login("lim") + "@localhost: не хватает INSERT ON cash_limits"), qPrintable(lines.join('\n')));
    GrantSync(admin, plain).apply();
    QCOMPARE(GrantSync(admin, plain).check().lines(), QStringList());
}

void TestGrants::checkAfterApplyIsEmptyAndApplyIsIdempotent()
{
    QCOMPARE(checkLines(), QStringList());
    // A second apply has nothing left to do and returns no lines.
    QCOMPARE(GrantSync(m_admin, m_db).apply(), QStringList());
}

void TestGrants::checkReportsALevelListChange()
{
    // view gains CashReportTab and loses LogTab.
    TestDb::exec(m_db, {"UPDATE LevelList SET CashReportTab = 1, LogTab = 0 WHERE UserName = " + SqlQuote(login("view"))});
    QStringList expected;
    // Each login has an account for both hosts, so every difference is reported twice.
    for (const char *host : {"127.0.0.1", "localhost"}) {
        const QString who = login("view") + "@" + host + ": ";
        // Table names appear in lower case in the report, as worklog shows.
        expected << who + "не хватает SELECT ON cashorderlist" << who + "не хватает SELECT ON cashstartsum"
                 << who + "сверх прав SELECT ON worklog";
    }
    // Both lists are sorted, so the order of the report's lines is not compared.
    QStringList got = checkLines();
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
    GrantSync(m_admin, m_db).apply();
    QCOMPARE(checkLines(), QStringList());
    Connection c;
    connectAs(c, login("view"));
    // After apply, the new right works and the removed one is refused.
    QCOMPARE(c.fetch("select PlusSum from cashorderlist").rows.size(), 1);
    QVERIFY_THROWS_EXCEPTION(SqlError, c.fetch("select * from WorkLog"));
}

void TestGrants::accountWithoutAccessRecordLosesItsPrivileges()
{
    // An empty database name runs these outside any one database. The twin has no access record,
    // so all of its grants are extras.
    TestDb::exec(QString(), {"GRANT SELECT, DELETE ON " + SqlIdent(m_db) + ".* TO 'QTGR_FULL'@'127.0.0.1'",
                             "GRANT UPDATE (Flags) ON " + SqlIdent(m_db) + ".daydata TO 'QTGR_FULL'@'localhost'"});
    QStringList got = checkLines();
    got.sort();
    // Database-wide privileges show as ON *, and a column privilege as UPDATE (flags), with the
    // column in lower case.
    QCOMPARE(got, QStringList({"QTGR_FULL@127.0.0.1: сверх прав DELETE ON *", "QTGR_FULL@127.0.0.1: сверх прав SELECT ON *",
                               "QTGR_FULL@localhost: сверх прав UPDATE (flags) ON daydata"}));
    GrantSync(m_admin, m_db).apply();
    QCOMPARE(checkLines(), QStringList());
    Connection twin;
    // After the revoke the twin still cannot connect, as in rowRules.
    QVERIFY_THROWS_EXCEPTION(SqlError, connectAs(twin, QStringLiteral("QTGR_FULL")));
}

void TestGrants::adminCommandExitCodes()
{
    // Runs the admin command against the test database and returns its exit code and standard
    // output.
    auto run = [this](const QString &mode) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The admin password is passed through the environment, not the argument list.
        env.insert("QUILLARY_ADMIN_PASSWORD", TestDb::password());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUILLARY_ADMIN_BINARY),
                {"grants", mode, "--host", TestDb::host(), "--port", QString::number(TestDb::port()), "--user",
                 TestDb::user(), "--database", m_db});
        // Waits up to a minute for the command to end.
        p.waitForFinished(60000);
        return qMakePair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()));
    };
    // Exit codes: 0 when the grants match, 1 when the check finds differences, 2 for an unknown
    // mode. --apply exits 0 and prints the statements it runs.
    QCOMPARE(run("--check").first, 0);
    TestDb::exec(m_db, {"UPDATE LevelList SET SalesReportTab = 1 WHERE UserName = " + SqlQuote(login("edit"))});
    const auto differs = run("--check");
    QCOMPARE(differs.first, 1);
    QVERIFY(differs.second.contains(login("edit") + "@localhost: не хватает SELECT ON sales_saldo"));
    const auto applied = run("--apply");
    QCOMPARE(applied.first, 0);
    // SalesReportTab brought SELECT on sales as well as on sales_saldo.
    QVERIFY(applied.second.contains("GRANT SELECT ON `qt_grants`.`sales`"));
    // After apply, the check prints nothing at all.
    QCOMPARE(run("--check"), qMakePair(0, QString()));
    QCOMPARE(run("--bogus").first, 2);
}

void TestGrants::anonymousAccountIsReported()
{
    // A host no client of the tests comes from, so that no other login matches it meanwhile.
    TestDb::exec(QString(), {"CREATE OR REPLACE USER ''@'127.0.0.254'"});
    const QStringList lines = checkLines();
    // Dropped before the comparisons, so a failing check does not leave the account behind.
    TestDb::exec(QString(), {"DROP USER ''@'127.0.0.254'"});
    QCOMPARE(lines.filter("анонимная").size(), 1);
    // The anonymous account is reported on the first line, with its host.
    QVERIFY(lines.first().startsWith("анонимная учетная запись ''@127.0.0.254"));
}

QTEST_GUILESS_MAIN(TestGrants)
#include "tst_grants.moc"
