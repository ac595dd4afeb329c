/*
 * Runs the login service against the live test server, on a database built by LoginFixture with
 * the file tag lg. It covers connecting, choosing driver files by server version, and reading the
 * access record into the session's level, rights and initials. It also covers logging the
 * registration to WorkLog, building branch and account-holder lists, and setting the clock through
 * FakeClock. init empties WorkLog, rewrites the local ini with previous as the stored name, and
 * creates a fresh data module, session, clock and message recorder, so each test starts from the
 * same state.
 */
#include "LoginFixture.h"
#include "RecordingMessages.h"
#include "TestDb.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/IniFile.h"
#include "shell/AccessRecord.h"
#include "shell/BranchLists.h"
#include "shell/LocalConfig.h"
#include "shell/LoginService.h"
#include "shell/Session.h"
#include "shell/TDataModuleMySQL.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace LoginFixture;

// The database side of the login against the real server.
class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void connectsAndStoresTheName();
    void failedConnectionKeepsTheStoredName();
    void driverFilesByServerVersion_data();
    void driverFilesByServerVersion();
    void readsTheAccessRecord_data();
    void readsTheAccessRecord();
    void unknownUserHasNoRightsAndIsLogged();
    void apostropheInTheNameStaysALiteral();
    void nameHoldingParameterNames();
    void branchListsIndexForIndex();
    void accountHolders();
    void clockSynchronisation();
    void missingRightColumnShowsTheError();
    void passwordIsNeverWritten();
    void rightsFollowTheExactName_data();
    void rightsFollowTheExactName();
    void hostIsReadAgainAtEveryLogin();

private:
    bool login(const QString &user, const QString &password = QString::fromLatin1(LoginFixture::password()));
    QList<QStringList> logRows(const QString &user);

    QString m_db = QStringLiteral("qt_shell_login");
    QTemporaryDir m_dir;
    QString m_ini;
    std::unique_ptr<TDataModuleMySQL> m_dm;
    Session m_session;
    FakeClock m_clock;
    std::unique_ptr<RecordingMessages> m_messages;
    Connection m_admin;
};

void TestLogin::initTestCase()
{
    LoginFixture::create(m_db, "lg");
    TestDb::connect(m_admin, m_db);
    m_ini = LocalConfig::pathIn(m_dir.path());
}

void TestLogin::init()
{
    m_admin.execute("DELETE FROM WorkLog");
    writeLocalIni(m_ini, "previous");
    m_dm = std::make_unique<TDataModuleMySQL>();
    // The data module reaches the fixture database only through this Database parameter; host and
    // port come from the ini at login.
    m_dm->SQLConnection1().SetConnectionParam("Database", m_db);
    m_session = Session();
    // The caption is set before each login because the branch and account-holder lists are
    // expected to start with it.
    m_session.AllUnitsCaption = "Все подразделения ОАО \"Колобра\"";
    // Assigning a fresh FakeClock puts accept back to true and last back to invalid.
    m_clock = FakeClock();
    m_messages = std::make_unique<RecordingMessages>();
}

void TestLogin::cleanup()
{
    // Destroying the recorder uninstalls it from the message service before the data module goes.
    m_messages.reset();
    m_dm.reset();
}

bool TestLogin::login(const QString &user, const QString &password)
{
    // A new service is built for every call, and only the LoggedIn outcome counts as success.
    LoginService service(*m_dm, m_session, m_ini, m_clock);
    return service.run(user, password, {}) == LoginService::Outcome::LoggedIn;
}

QList<QStringList> TestLogin::logRows(const QString &user)
{
    // IFNULL turns a NULL DataDate into the text NULL so rows compare as strings. Ordering by time
    // and then message keeps two records of the same second in a fixed order.
    const auto r = m_admin.fetch("SELECT MessKind, Message, IFNULL(DataDate, 'NULL'), UserFIO, RedLine, PlantPrefix "
                                 "FROM WorkLog WHERE UserName = " + SqlQuote(user) + " ORDER BY RecordTime, Message");
    QList<QStringList> rows;
    for (const auto &row : r.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << v.toString();
        rows << cells;
    }
    return rows;
}

void TestLogin::connectsAndStoresTheName()
{
    LoginService service(*m_dm, m_session, m_ini, m_clock);
    // proposedUserName comes from DefaultUserName, which init wrote as previous.
    QCOMPARE(service.proposedUserName(), QString("previous"));
    QVERIFY(service.connect(allRights(), password()));
    QVERIFY(m_dm->SQLConnection1().isOpen());
    QCOMPARE(m_session.UserName, allRights());
    QCOMPARE(m_session.HostName, TestDb::host());
    QCOMPARE(m_session.Port, TestDb::port());
    QCOMPARE(m_dm->SQLConnection1().param("User_Name"), allRights());
    QCOMPARE(m_dm->SQLConnection1().param("Database"), m_db);
    // After a successful connect the ini's DefaultUserName is expected to hold the new name.
    QCOMPARE(LocalConfig(m_ini).defaultUserName(), allRights());
    QVERIFY(m_messages->shown.isEmpty());
}

void TestLogin::failedConnectionKeepsTheStoredName()
{
    LoginService service(*m_dm, m_session, m_ini, m_clock);
    // A wrong password leaves the connection closed, shows exactly one error box and must not
    // overwrite the stored name.
    QVERIFY(!service.connect(allRights(), "wrong password"));
    QVERIFY(!m_dm->SQLConnection1().isOpen());
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown[0].caption, QString("Внимание"));
    QCOMPARE(m_messages->shown[0].text, QString("Не могу подключиться к SQL-серверу."));
    QCOMPARE(m_messages->shown[0].icon, MessageService::Icon::Error);
    QCOMPARE(LocalConfig(m_ini).defaultUserName(), QString("previous"));
}

void TestLogin::driverFilesByServerVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("4") << 4 << QStringList{"libmySQL.dll", "getSQLDriverMYSQL", "dbexpmysql.dll"};
    QTest::newRow("5") << 5 << QStringList{"libmySQL5.dll", "getSQLDriverMYSQL50", "dbxopenmysql50.dll"};
}

void TestLogin::driverFilesByServerVersion()
{
    QFETCH(int, version);
    QFETCH(QStringList, files);
    // Version in the MySQL section decides the three driver names. Versions 4 and 5 each expect
    // their own vendor library, entry function and driver library.
    IniFile(m_ini).writeInteger("MySQL", "Version", version);
    LoginService service(*m_dm, m_session, m_ini, m_clock);
    QVERIFY(service.connect(allRights(), password()));
    const Connection &c = m_dm->SQLConnection1();
    QCOMPARE(QStringList({c.vendorLib, c.getDriverFunc, c.libraryName}), files);
    QCOMPARE(m_session.ServerVersion, version);
}

void TestLogin::readsTheAccessRecord_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("fio");
    // The surname Иванов with Петр and Сидорович is expected as Иванов П.С., the first letter of
    // each given name followed by a point.
    QTest::newRow("all rights") << allRights() << 10 << true << "Иванов П.С.";
    // A one-letter name is taken whole and an empty patronymic leaves only its point.
    QTest::newRow("no rights") << noRights() << 0 << false << "Петров П..";
}

void TestLogin::readsTheAccessRecord()
{
    QFETCH(QString, user);
    QFETCH(int, level);
    QFETCH(bool, right);
    QFETCH(QString, fio);
    QVERIFY(login(user));
    QCOMPARE(m_session.AccessLevel, level);
    const Rights &r = m_session.rights;
    // Each of the sixteen right flags must equal the single value the fixture wrote into all
    // sixteen columns.
    for (bool flag : {r.StartMoneyTab, r.MoneyMoveTab, r.PayDataTab, r.BankDataTab, r.BankBalansTab, r.BudgetTab,
                      r.LogTab, r.GraphQuery, r.LocatePay, r.EditPayData, r.VisaFlag, r.ServiceFlag,
                      r.CashReportTab, r.SalesReportTab, r.ApproveRight, r.PlusDataTab})
        QCOMPARE(flag, right);
    QCOMPARE(m_session.UserFIO, fio);
    // Exactly one WorkLog row is expected: the security category, the registration message with
    // the initials, no data date, RedLine 0 and an empty branch prefix.
    QCOMPARE(logRows(user), (QList<QStringList>{{"Безопасность", "Зарегистрирован пользователь " + fio, "NULL", fio, "0", ""}}));
}

void TestLogin::unknownUserHasNoRightsAndIsLogged()
{
    QVERIFY(login(allRights()));
    QVERIFY(m_session.rights.BudgetTab);
    // The next login of a name without a record drops every right of the one before.
    QVERIFY(login(unknown()));
    QCOMPARE(m_session.AccessLevel, 0);
    QVERIFY(!m_session.rights.BudgetTab && !m_session.rights.StartMoneyTab && !m_session.rights.ApproveRight);
    QCOMPARE(m_session.UserFIO, QString());
    // For an unknown name the expected record carries no initials and a data date of 1899-12-31
    // instead of NULL.
    QCOMPARE(logRows(unknown()),
             (QList<QStringList>{{"Безопасность", "Зарегистрирован НЕИЗВЕСТНЫЙ пользователь.", "1899-12-31", "", "0", ""}}));
    QVERIFY(m_messages->shown.isEmpty());
}

void TestLogin::apostropheInTheNameStaysALiteral()
{
    QVERIFY(login(apostrophe()));
    QCOMPARE(m_session.AccessLevel, 1);
    QVERIFY(m_session.rights.LogTab);
    QCOMPARE(m_session.UserFIO, QString("О'Нил Д.И."));
    QCOMPARE(logRows(apostrophe()).size(), 1);
    QCOMPARE(logRows(apostrophe())[0][1], QString("Зарегистрирован пользователь О'Нил Д.И."));
    QVERIFY(m_messages->shown.isEmpty());
    // A name built to end the literal finds no record and breaks nothing.
    m_session = Session();
    LoginService service(*m_dm, m_session, m_ini, m_clock);
    // Pasted into SQL unquoted, this name would match every row. The record must come back empty,
    // and LevelList must still hold its five fixture rows.
    m_session.UserName = "x' OR '1'='1";
    service.readAccessRecord();
    QCOMPARE(m_session.AccessLevel, 0);
    QVERIFY(m_messages->shown.isEmpty());
    QCOMPARE(m_admin.fetch("SELECT COUNT(*) FROM LevelList").rows[0][0].toInt(), 5);
}

void TestLogin::nameHoldingParameterNames()
{
    // Logging in twice: the second time every parameter line exists already.
    QVERIFY(login(allRights()));
    // paramNames contains the words Port and Password. The connection's parameters must keep their
    // real values and a single User_Name line.
    QVERIFY(login(paramNames()));
    QCOMPARE(m_session.AccessLevel, 2);
    const Connection &c = m_dm->SQLConnection1();
    QCOMPARE(c.param("User_Name"), paramNames());
    QCOMPARE(c.param("Port"), QString::number(TestDb::port()));
    QCOMPARE(c.param("Password"), QString(password()));
    QCOMPARE(c.params().filter("User_Name=").size(), 1);
}

void TestLogin::branchListsIndexForIndex()
{
    QVERIFY(login(allRights()));
    // 305012 is the OKPO of branch BR, passed as the head company's code. The branch DD, whose
    // OFF_FLAG is True, is expected in none of the lists.
    const BranchLists lists = BranchLists::build(m_dm->SQLClientDataSetPlantList(), m_session.AllUnitsCaption, "305012");
    QCOMPARE(lists.comboItems, (QStringList{m_session.AllUnitsCaption, "Алмазный", "Головной", "Чайка", "Ель'ский"}));
    QCOMPARE(lists.tabs, (QStringList{"Все", "AL", "BR", "CH", "EE"}));
    QCOMPARE(lists.prefixes, (QStringList{"", "AL", "BR", "CH", "EE"}));
    // The head company's own code and an empty code stay out of the list of all codes.
    QCOMPARE(lists.okpos, (QStringList{"111, 555", "111", "305012", "", "555"}));
    const BranchLists other = BranchLists::build(m_dm->SQLClientDataSetPlantList(), "Все", "999");
    // With a head code that matches no branch, index 0 keeps 305012 too.
    QCOMPARE(other.okpos[0], QString("111, 305012, 555"));
}

void TestLogin::accountHolders()
{
    QVERIFY(login(allRights()));
    // Holders are expected sorted by name and listed once each: А-Холдер owns two accounts but
    // appears once, after the all-units caption, with OKPO 1.
    QCOMPARE(m_session.AccountHolderList, (QStringList{m_session.AllUnitsCaption, "А-Холдер", "Б-Холдер"}));
    QCOMPARE(m_session.BalansHolderOkpoList, (QStringList{"", "1", "2"}));
}

void TestLogin::clockSynchronisation()
{
    QVERIFY(login(noRights()));
    QVERIFY(!m_session.TimeSyncFailed);
    const QDateTime server = m_admin.fetch("SELECT NOW()").rows[0][0].toDateTime();
    QVERIFY(m_clock.last.isValid());
    // The clock is expected to be given the server's time; a minute's slack covers the delay
    // between the login and this query.
    QVERIFY(qAbs(m_clock.last.secsTo(server)) < 60);
    QCOMPARE(logRows(noRights()).size(), 1);

    m_admin.execute("DELETE FROM WorkLog");
    m_clock.accept = false; // an ordinary user may not set the clock
    QVERIFY(login(noRights()));
    QVERIFY(m_session.TimeSyncFailed);
    const auto rows = logRows(noRights());
    QCOMPARE(rows.size(), 2);
    // Written before the access record is read, so with the name known so far.
    const QStringList error = rows[0][0] == "Ошибка" ? rows[0] : rows[1];
    QCOMPARE(error.mid(0, 3), (QStringList{"Ошибка", "Не могу синхронизировать время с сервером.", "NULL"}));
    // The initials column is left out of the comparison; RedLine and prefix must be 0 and empty.
    QCOMPARE(error.mid(4), (QStringList{"0", ""}));
    QVERIFY(m_messages->shown.isEmpty());
}

void TestLogin::missingRightColumnShowsTheError()
{
    QVERIFY(login(allRights()));
    // A record without the last column: everything before it is read, then the error.
    DataSet &ds = m_dm->SQLClientDataSetLevelList();
    Session s;
    ds.reopen("SELECT AccessLevel, StartMoneyTab, MoneyMoveTab FROM LevelList WHERE UserName = " + SqlQuote(allRights()));
    // read returns false on the missing column but keeps what it had already filled: level 10 and
    // the first two rights.
    QVERIFY(!AccessRecord::read(ds, s));
    QCOMPARE(s.AccessLevel, 10);
    QVERIFY(s.rights.StartMoneyTab && s.rights.MoneyMoveTab && !s.rights.PayDataTab);

    // Renaming PlusDataTab makes the real query miss its last right column. The rename is undone
    // straight after, so later tests see the normal table.
    m_admin.execute("ALTER TABLE LevelList CHANGE PlusDataTab PlusDataTabOld INT");
    LoginService service(*m_dm, m_session, m_ini, m_clock);
    service.readAccessRecord();
    m_admin.execute("ALTER TABLE LevelList CHANGE PlusDataTabOld PlusDataTab INT");
    QCOMPARE(m_messages->texts(), QStringList{"Не могу определить уровень доступа."});
    QCOMPARE(m_messages->shown[0].caption, QString("Ошибка"));
    QCOMPARE(m_session.UserFIO, QString("Иванов П.С."));
    QVERIFY(m_session.rights.ApproveRight);
    QVERIFY(!m_session.rights.PlusDataTab);
    // After the error the level-list data set is expected to be closed.
    QVERIFY(!m_dm->SQLClientDataSetLevelList().isOpen());
}

void TestLogin::passwordIsNeverWritten()
{
    QVERIFY(login(allRights()));
    QFile ini(m_ini);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The fixture password must appear neither in the ini nor in any WorkLog message, user name or
    // initials, yet the session still holds it.
    QVERIFY(!ini.readAll().contains(password()));
    const auto r = m_admin.fetch("SELECT COUNT(*) FROM WorkLog WHERE CONCAT(Message, UserName, UserFIO) LIKE "
                                 + SqlQuote(QString("%") + password() + "%"));
    QCOMPARE(r.rows[0][0].toInt(), 0);
    QCOMPARE(m_session.Password, QString(password()));
}

void TestLogin::rightsFollowTheExactName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("level");
    QTest::newRow("exact") << allRights() << 10;
    // Each variant differs from the stored name only by case or a blank, which MySQL's usual
    // string comparison can ignore; each must still get level 0.
    QTest::newRow("other case") << allRights().toUpper() << 0;
    QTest::newRow("trailing blank") << allRights() + " " << 0;
    QTest::newRow("leading blank") << " " + allRights() << 0;
}

// Account names are case-sensitive, so the access record must be the row of exactly that name.
void TestLogin::rightsFollowTheExactName()
{
    QFETCH(QString, name);
    QFETCH(int, level);
    // A real login comes first so that rights and initials are set, and the test shows
    // readAccessRecord clearing them for a name that does not match exactly.
    QVERIFY(login(allRights()));
    LoginService service(*m_dm, m_session, m_ini, m_clock);
    m_session.UserName = name;
    service.readAccessRecord();
    QCOMPARE(m_session.AccessLevel, level);
    QCOMPARE(m_session.rights.ApproveRight, level > 0);
    QCOMPARE(m_session.UserFIO.isEmpty(), level == 0);
    QVERIFY(m_messages->shown.isEmpty());
}

void TestLogin::hostIsReadAgainAtEveryLogin()
{
    QVERIFY(login(allRights()));
    QCOMPARE(m_session.HostName, TestDb::host());
    // CompName taken out of the file: the host is empty, not the previous login's.
    QFile f(m_ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[MySQL]\r\nVersion=5\r\n");
    f.close();
    // Only readConnection is called, so the check concerns reading the ini and not connecting to
    // an empty host.
    LocalConfig(m_ini).readConnection(m_session);
    QCOMPARE(m_session.HostName, QString());
}

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
