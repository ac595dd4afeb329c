/*
 * Drives DayApproval::ButApproveClick end to end against a fixture database and a loopback mail
 * server. Each test seeds daydata and plantlist through TestDb and scripts the answer to the
 * question with ScriptedMessages. It then runs the approval on a DataSet of the AA day and checks
 * the stamped rows, the WorkLog records, the mails stored in the shared mailbox, and the counters
 * kept by the wait, beep and reload callbacks. init rebuilds SmtpClient, BranchNotice and
 * DayApproval and empties the tables before every test. cleanup drops the refusing triggers that
 * some tests create.
 */
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "register/BranchNotice.h"
#include "register/DayApproval.h"
#include "shell/ActionRules.h"
#include "register/EventLoopWait.h"
#include "register/SmtpClient.h"
#include "shell/Session.h"
#include "shell/WorkLog.h"

#include "TestMailbox.h"

#include <QUuid>
#include <QtTest>
#include <memory>

// Approval of a branch's day against a fixture database and a real SMTP server on loopback
// (QUILLARY_TEST_SMTP_PORT, its mailbox in QUILLARY_TEST_MAILDIR).
class TestApprove : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void percentAndStamp_data();
    void percentAndStamp();
    void noticeRecipients_data();
    void noticeRecipients();
    void mailServerDownStillApproves();
    void failingUpdateSendsNothing();
    void failingRecordTakesTheStampBack();
    void conflictRunsTheApprovalAgainAndMailsOnce();
    void failingNoticeKeepsTheApproval();
    void addressesInTheirAsciiForm_data();
    void addressesInTheirAsciiForm();
    void refusals_data();
    void refusals();
    void statementText();
    void approveButtonRule();
    void defaultWaitLetsEventsRun();

private:
    void addDay(const QString &prefix, int allowed, int forbidden);
    void addBranch(const QString &prefix, const QVariant &contact);
    DayApproval::Result approve(const QString &prefix);
    int stampedRows(const QString &prefix);
    bool forbiddenRowsKept(const QString &prefix);
    QList<QVariantList> logRows();
    QStringList mailsTo(const QString &text) const;

    // Fixture database name, mailbox directory, and the per-test token that makes this test's
    // recipient addresses unique.
    QString m_db;
    QString m_maildir;
    QString m_token;
    Connection m_c;
    Session m_session;
    std::unique_ptr<WorkLog> m_log;
    std::unique_ptr<SmtpClient> m_smtp;
    std::unique_ptr<BranchNotice> m_notice;
    std::unique_ptr<DayApproval> m_approval;
    NoticeSettings m_settings;
    // Each pause BranchNotice asks for is recorded here in milliseconds instead of being waited
    // out; m_reloads and m_beeps count the reload and beep callbacks.
    QList<int> m_waits;
    int m_reloads = 0;
    int m_beeps = 0;
};

namespace {
// The same date as the '2006-06-05' literals used by addDay and approve; statementText passes it
// to the statement builders.
const QDate day(2006, 6, 5);
// The session user's FIO: stampedRows expects it in LastWriter, and stampStatement puts it into
// the UPDATE.
const QString fio = QStringLiteral("Иванов И.И.");
// Branch name handed to ButApproveClick; it appears in the approval's WorkLog record.
const QString combo = QStringLiteral("Хлебокомбинат №1");

} // namespace

// One database, connection and WorkLog serve all tests, so records written by the approval are
// read back through m_c. CurrentPlantPrefix "AA" is what the "Mail to: " record carries as its
// PlantPrefix.
void TestApprove::initTestCase()
{
    m_settings.SmtpPort = TestMailbox::port();
    m_settings.NoticeFrom = "treasury@corp.example";
    m_maildir = TestMailbox::directory();
    m_db = TestDb::createFresh("qt_approve");
    TestDb::connect(m_c, m_db);
    m_session.UserName = "ivanov";
    m_session.UserFIO = fio;
    m_session.HostName = "127.0.0.1";
    m_session.CurrentPlantPrefix = "AA";
    m_log = std::make_unique<WorkLog>(m_c, m_session);
}

void TestApprove::init()
{
    m_waits.clear();
    m_reloads = 0;
    m_beeps = 0;
    // Recipients carry a token of their own per test, so the shared mailbox tells the mails apart.
    m_token = QUuid::createUuid().toString(QUuid::Id128).left(12);
    // Fresh objects per test: connected() reports only this test's traffic, and the setSettings
    // call in mailServerDownStillApproves does not outlive its test.
    m_smtp = std::make_unique<SmtpClient>();
    m_notice = std::make_unique<BranchNotice>(m_c, m_session, *m_log, *m_smtp, m_settings,
                                              [this](int ms) { m_waits.append(ms); }, [this] { ++m_beeps; });
    m_approval = std::make_unique<DayApproval>(m_c, m_session, *m_log, *m_notice, [this] { ++m_reloads; });
    // The two inserted rows are AA on another day and BB on the approved day; forbiddenRowsKept
    // checks they stay unstamped with LastWriter 'Филиал'.
    TestDb::exec(m_db, {"DROP TRIGGER IF EXISTS daydata_refuse", "DROP TRIGGER IF EXISTS worklog_refuse", "DELETE FROM daydata", "DELETE FROM plantlist",
                        "DELETE FROM WorkLog",
                        // Rows the approval of AA on the day must not touch.
                        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, Flags, LastWriter) VALUES"
                        " ('AA','2006-06-06',1,0,'Филиал'), ('BB','2006-06-05',1,0,'Филиал')"});
}

void TestApprove::cleanup()
{
    TestDb::exec(m_db, {"DROP TRIGGER IF EXISTS daydata_refuse", "DROP TRIGGER IF EXISTS worklog_refuse"});
}

// Allowed rows get Flags 0 and no ApproveTime, and forbidden rows get Flags 1. NPP runs on across
// both kinds: addDay("AA", 3, 1) gives allowed NPP 1 to 3 and a forbidden NPP 4.
void TestApprove::addDay(const QString &prefix, int allowed, int forbidden)
{
    QStringList rows;
    int npp = 0;
    for (int i = 0; i < allowed; ++i)
        rows.append(QString("('%1','2006-06-05',%2,0,NULL,'Филиал')").arg(prefix).arg(++npp));
    // Forbidden rows approved before keep that approval.
    for (int i = 0; i < forbidden; ++i)
        rows.append(QString("('%1','2006-06-05',%2,1,'2006-06-01 08:00:00','Старый')").arg(prefix).arg(++npp));
    // With no rows at all the INSERT is skipped, since it would have no VALUES.
    if (!rows.isEmpty())
        TestDb::exec(m_db, {"INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, Flags, ApproveTime, LastWriter) VALUES "
                            + rows.join(',')});
}

// Inserts through a second connection of its own; a null contact becomes SQL NULL, any other value
// is put between single quotes as it stands.
void TestApprove::addBranch(const QString &prefix, const QVariant &contact)
{
    Connection c;
    TestDb::connect(c, m_db);
    const QString value = contact.isNull() ? QString("NULL") : "'" + contact.toString() + "'";
    c.execute(QString("INSERT INTO plantlist (SENDPREFIX, PLANT_NAME, XRContact) VALUES ('%1','Хлебокомбинат',%2)")
                  .arg(prefix, value));
}

// ButApproveClick gets a DataSet already holding the branch's rows of the test day, ordered by
// NPP.
DayApproval::Result TestApprove::approve(const QString &prefix)
{
    DataSet ds(&m_c, "ClientDataSetDayData");
    ds.reopen(QString("select * from daydata where PlantPrefix='%1' and PAY_DATA='2006-06-05' order by NPP").arg(prefix));
    return m_approval->ButApproveClick(ds, combo);
}

// Counts only rows this approval stamped: Flags 0, LastWriter the session FIO, and an ApproveTime
// after 2006-06-02, which the forbidden rows' 2006-06-01 stamp does not pass.
int TestApprove::stampedRows(const QString &prefix)
{
    const auto r = m_c.fetch(QString("SELECT count(*) FROM daydata WHERE PlantPrefix='%1' AND ApproveTime IS NOT NULL"
                                     " AND ApproveTime > '2006-06-02' AND LastWriter='%2' AND Flags=0")
                                 .arg(prefix, fio));
    return r.rows[0][0].toInt();
}

// True only if no forbidden row of prefix changed its old stamp or writer, and no row outside AA
// on 2006-06-05 was stamped or rewritten. The second query names AA whatever prefix is.
bool TestApprove::forbiddenRowsKept(const QString &prefix)
{
    const auto r = m_c.fetch(QString("SELECT count(*) FROM daydata WHERE PlantPrefix='%1' AND Flags=1 AND"
                                     " (ApproveTime <> '2006-06-01 08:00:00' OR LastWriter <> 'Старый')")
                                 .arg(prefix));
    const auto others = m_c.fetch("SELECT count(*) FROM daydata WHERE (PlantPrefix<>'AA' OR PAY_DATA<>'2006-06-05')"
                                  " AND (ApproveTime IS NOT NULL OR LastWriter <> 'Филиал')");
    return r.rows[0][0].toInt() == 0 && others.rows[0][0].toInt() == 0;
}

// Columns are Message, MessKind, DataDate, RedLine and PlantPrefix at indexes 0 to 4. Ordering by
// MessKind first groups records by kind, so the tests can address them by index.
QList<QVariantList> TestApprove::logRows()
{
    const auto r = m_c.fetch("SELECT Message, MessKind, DataDate, RedLine, PlantPrefix FROM WorkLog ORDER BY MessKind, "
                             "RecordTime, Message");
    QList<QVariantList> out;
    for (const auto &row : r.rows)
        out.append(QVariantList(row.begin(), row.end()));
    return out;
}

// Every stored mail whose text contains text; passing the token matches all recipients of the
// current test.
QStringList TestApprove::mailsTo(const QString &text) const
{
    return TestMailbox::messagesContaining(m_maildir, text);
}

// The expected share is allowed*100/(allowed+forbidden) with the fraction dropped: 3 of 4 gives
// 75, 2 of 3 gives 66, 0 of 2 gives 0, and 29 of 100 must give 29.
void TestApprove::percentAndStamp_data()
{
    QTest::addColumn<int>("allowed");
    QTest::addColumn<int>("forbidden");
    QTest::addColumn<int>("percent");
    QTest::newRow("3 allowed, 1 forbidden") << 3 << 1 << 75;
    QTest::newRow("2 allowed, 1 forbidden: truncated") << 2 << 1 << 66;
    QTest::newRow("only forbidden") << 0 << 2 << 0;
    QTest::newRow("all allowed") << 2 << 0 << 100;
    QTest::newRow("29 of 100: exact, not 28") << 29 << 71 << 29;
}

// The allowed rows are stamped, the branch gets the share in its notice, and both records are written.
void TestApprove::percentAndStamp()
{
    QFETCH(int, allowed);
    QFETCH(int, forbidden);
    QFETCH(int, percent);
    const QString address = "xr-" + m_token + "@branch.example";
    addBranch("AA", address);
    addDay("AA", allowed, forbidden);
    ScriptedMessages messages;
    messages.answer(MessageService::Button::Yes);

    QCOMPARE(approve("AA"), DayApproval::Result::Approved);

    // The question is the only box shown; its line break is LF before CR.
    QCOMPARE(messages.shown.size(), 1);
    const auto &question = messages.shown[0];
    QCOMPARE(question.text, QString("       Утвердить эту заявку и\n\rотправить уведомление на филиал?"));
    QCOMPARE(question.caption, QString("Утверждение заявки"));
    QCOMPARE(question.icon, MessageService::Icon::Question);
    QCOMPARE(question.buttons, int(MessageService::Button::Yes) | int(MessageService::Button::No));
    // No is the default button, so Enter alone does not approve.
    QCOMPARE(question.defaultButton, MessageService::Button::No);

    QCOMPARE(stampedRows("AA"), allowed);
    QVERIFY(forbiddenRowsKept("AA"));

    const QString body = QString("PEECTP HA 05.06.2006 YTB. HA %1%").arg(percent);
    const QStringList mails = mailsTo(address);
    QCOMPARE(mails.size(), 1);
    // The stored mail carries the envelope recipients on an X-RcptTo line, and From/Reply-To come
    // from NoticeSettings.
    QVERIFY(mails[0].contains("X-RcptTo: " + address));
    QVERIFY(mails[0].contains("Subject: PEECTP"));
    QVERIFY(mails[0].contains("From: info <treasury@corp.example>"));
    QVERIFY(mails[0].contains("Reply-To: <treasury@corp.example>"));
    QVERIFY(mails[0].contains(body));

    // The mail record comes first (kind Безопасность, PlantPrefix of the session). The approval
    // record comes second (kind Редактирование, PlantPrefix of the approved branch). Both are
    // dated today with RedLine 1.
    const auto log = logRows();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0][0].toString(), "Mail to: " + address + " << " + body + " >> ");
    QCOMPARE(log[0][1].toString(), QString("Безопасность"));
    QCOMPARE(log[0][2].toDate(), QDate::currentDate());
    QCOMPARE(log[0][3].toInt(), 1);
    QCOMPARE(log[0][4].toString(), m_session.CurrentPlantPrefix);
    QCOMPARE(log[1][0].toString(), QString("Заявка по филиалу %1 за 05.06.2006 утверждена на %2%").arg(combo).arg(percent));
    QCOMPARE(log[1][1].toString(), QString("Редактирование"));
    QCOMPARE(log[1][2].toDate(), QDate::currentDate());
    QCOMPARE(log[1][3].toInt(), 1);
    QCOMPARE(log[1][4].toString(), QString("AA"));

    // Exactly one 500 ms pause is requested, the day is reloaded once, and no beep occurs.
    QCOMPARE(m_waits, (QList<int>{500}));
    QCOMPARE(m_reloads, 1);
    QCOMPARE(m_beeps, 0);
}

void TestApprove::noticeRecipients_data()
{
    QTest::addColumn<QVariant>("contact");    // %1 and %2 stand for two addresses
    QTest::addColumn<bool>("inPlantList");
    QTest::addColumn<int>("recipients");      // 0 = no mail
    QTest::addColumn<bool>("beep");
    QTest::newRow("one address") << QVariant("%1") << true << 1 << false;
    QTest::newRow("two lines") << QVariant("%1\n%2") << true << 2 << false;
    // Surrounding blanks are trimmed, and CR LF breaks and empty lines are skipped, so this
    // contact still yields two recipients.
    QTest::newRow("two lines, CR LF, blanks") << QVariant(" %1 \r\n\r\n%2\r\n") << true << 2 << false;
    QTest::newRow("empty contact") << QVariant("") << true << 0 << false;
    QTest::newRow("NULL contact") << QVariant() << true << 0 << false;
    QTest::newRow("blank lines only") << QVariant("\r\n  \r\n") << true << 0 << false;
    // A branch missing from plantlist gets no mail and one beep, yet the approval still completes.
    QTest::newRow("branch missing from plantlist") << QVariant("%1") << false << 0 << true;
}

// Every line of XRContact is a recipient of the one mail; without one no mail and no "Mail to: "
// record; in every case the approval itself completes.
void TestApprove::noticeRecipients()
{
    QFETCH(QVariant, contact);
    QFETCH(bool, inPlantList);
    QFETCH(int, recipients);
    QFETCH(bool, beep);
    const QString one = "one-" + m_token + "@branch.example";
    const QString two = "two-" + m_token + "@branch.example";
    // The placeholders are filled only for non-null contacts, so the NULL row stays SQL NULL.
    QVariant value = contact;
    if (!contact.isNull())
        value = contact.toString().arg(one, two);
    if (inPlantList)
        addBranch("AA", value);
    addDay("AA", 3, 1);
    ScriptedMessages messages;
    messages.answer(MessageService::Button::Yes);

    QCOMPARE(approve("AA"), DayApproval::Result::Approved);

    QCOMPARE(messages.shown.size(), 1); // the question only
    QCOMPARE(stampedRows("AA"), 3);
    QCOMPARE(m_beeps, beep ? 1 : 0);
    const QStringList mails = mailsTo(m_token);
    const auto log = logRows();
    if (recipients == 0) {
        QVERIFY(mails.isEmpty());
        // Without a recipient no SMTP connection is opened and no pause is requested.
        QVERIFY(!m_smtp->connected());
        QCOMPARE(log.size(), 1);
        QVERIFY(log[0][0].toString().startsWith("Заявка по филиалу "));
        QVERIFY(m_waits.isEmpty());
    } else {
        QCOMPARE(mails.size(), 1);
        // Several recipients go to one mail, joined on X-RcptTo with ", ".
        QVERIFY(mails[0].contains(recipients == 2 ? "X-RcptTo: " + one + ", " + two : "X-RcptTo: " + one));
        QCOMPARE(mails[0].contains(two), recipients == 2);
        QCOMPARE(log.size(), 2);
        // The "Mail to: " record holds the contact as stored, blanks and line breaks included, not
        // the cleaned recipient list.
        QCOMPARE(log[0][0].toString(), "Mail to: " + value.toString() + " << PEECTP HA 05.06.2006 YTB. HA 75% >> ");
    }
    QCOMPARE(m_reloads, 1);
}

void TestApprove::mailServerDownStillApproves()
{
    const QString address = "down-" + m_token + "@branch.example";
    addBranch("AA", address);
    addDay("AA", 3, 1);
    // A copy of the settings pointing at a closed port; only this test's BranchNotice gets it.
    NoticeSettings down = m_settings;
    down.SmtpPort = TestMailbox::closedPort();
    m_notice->setSettings(down);
    ScriptedMessages messages;
    messages.answer(MessageService::Button::Yes);

    QCOMPARE(approve("AA"), DayApproval::Result::Approved);

    // The question and one error box.
    QCOMPARE(messages.shown.size(), 2);
    // The mail library's reason follows the system's text on a line of its own.
    const QString text = messages.shown[1].text;
    QVERIFY2(text.startsWith("Не удалось отправить письмо на адрес " + address + "\n"), qPrintable(text));
    // Some reason text must follow the newline.
    QVERIFY(text.size() > QString("Не удалось отправить письмо на адрес " + address + "\n").size());
    QCOMPARE(messages.shown[1].caption, QString("Ошибка"));
    QCOMPARE(messages.shown[1].icon, MessageService::Icon::Error);
    QCOMPARE(stampedRows("AA"), 3);
    const auto log = logRows();
    QCOMPARE(log.size(), 2);
    // The logged error record is the exact text that was shown.
    QCOMPARE(log[0][0].toString(), text);
    QCOMPARE(log[0][1].toString(), QString("Ошибка"));
    QCOMPARE(log[1][0].toString(), QString("Заявка по филиалу %1 за 05.06.2006 утверждена на 75%").arg(combo));
    QCOMPARE(m_reloads, 1);
}

// The stamp is stored before the notice goes out: when the UPDATE fails the branch is told
// nothing, the server's error is shown, nothing is logged, and the day is reloaded.
void TestApprove::failingUpdateSendsNothing()
{
    const QString address = "fail-" + m_token + "@branch.example";
    addBranch("AA", address);
    addDay("AA", 3, 1);
    // Every UPDATE of daydata now fails with SQLSTATE 45000 and this message, which must reach the
    // error box.
    TestDb::exec(m_db, {"CREATE TRIGGER daydata_refuse BEFORE UPDATE ON daydata FOR EACH ROW"
                        " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'approval refused by the server'"});
    ScriptedMessages messages;
    messages.answer(MessageService::Button::Yes);

    QCOMPARE(approve("AA"), DayApproval::Result::Failed);

    QCOMPARE(messages.shown.size(), 2);
    QVERIFY(messages.shown[1].text.contains("approval refused by the server"));
    QCOMPARE(messages.shown[1].icon, MessageService::Icon::Error);
    QVERIFY(mailsTo(address).isEmpty());
    QVERIFY(!m_smtp->connected());
    QCOMPARE(stampedRows("AA"), 0);
    // Not even the mail or error records are written.
    QVERIFY(logRows().isEmpty());
    // A failure still reloads the day once, unlike the refusals.
    QCOMPARE(m_reloads, 1);
}

// The stamp and the approval's record are one change: a record the server refuses takes the
// stamp back, and the branch is told nothing.
void TestApprove::failingRecordTakesTheStampBack()
{
    const QString address = "norecord-" + m_token + "@branch.example";
    addBranch("AA", address);
    addDay("AA", 3, 1);
    // Every WorkLog insert fails. The approval record is refused, so the stamp written in the same
    // change must be undone.
    TestDb::exec(m_db, {"CREATE TRIGGER worklog_refuse BEFORE INSERT ON WorkLog FOR EACH ROW"
                        " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'log refused by the server'"});
    ScriptedMessages messages;
    messages.answer(MessageService::Button::Yes);

    QCOMPARE(approve("AA"), DayApproval::Result::Failed);

    QCOMPARE(messages.shown.size(), 2);
    QVERIFY(messages.shown[1].text.contains("log refused by the server"));
    // Rolled back: no row keeps the new stamp.
    QCOMPARE(stampedRows("AA"), 0);
    QVERIFY(forbiddenRowsKept("AA"));
    QVERIFY(mailsTo(address).isEmpty());
    QCOMPARE(m_reloads, 1);
}

// A conflict with another session (here the record's first insert fails as a deadlock would) runs
// the stamp and the record again; the notice follows the run that committed, once.
void TestApprove::conflictRunsTheApprovalAgainAndMailsOnce()
{
    const QString address = "retry-" + m_token + "@branch.example";
    addBranch("AA", address);
    addDay("AA", 3, 1);
    // The count of failures to come lives in a table no rollback takes back.
    TestDb::exec(m_db, {"CREATE OR REPLACE TABLE conflicts_left (n INT) ENGINE=MEMORY", "INSERT INTO conflicts_left VALUES (1)",
                        "CREATE TRIGGER worklog_refuse BEFORE INSERT ON WorkLog FOR EACH ROW"
                        " IF (SELECT n FROM conflicts_left) > 0 THEN UPDATE conflicts_left SET n = n - 1;"
                        " SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found when trying to get lock';"
                        " END IF"});
    // Drops the table on every exit from the test, including an early return from a failed
    // QCOMPARE; the trigger goes in cleanup.
    auto drop = qScopeGuard([this] { TestDb::exec(m_db, {"DROP TABLE IF EXISTS conflicts_left"}); });
    ScriptedMessages messages;
    messages.answer(MessageService::Button::Yes);

    QCOMPARE(approve("AA"), DayApproval::Result::Approved);

    QCOMPARE(messages.shown.size(), 1); // the question; no error
    // The counter reached 0, so exactly one insert failed and the second run went through.
    QCOMPARE(m_c.fetch("SELECT n FROM conflicts_left").rows[0][0].toInt(), 0);
    QCOMPARE(stampedRows("AA"), 3);
    QVERIFY(forbiddenRowsKept("AA"));
    // Two runs still leave one approval record and one mail.
    QCOMPARE(m_c.fetch("SELECT COUNT(*) FROM WorkLog WHERE Message LIKE 'Заявка по филиалу%'").rows[0][0].toInt(), 1);
    QCOMPARE(mailsTo(address).size(), 1);
    QCOMPARE(m_reloads, 1);
}

// A database error of the notice is the notice's failure: the approval stays stored and
// recorded, the error is shown and logged, and the day is reloaded.
void TestApprove::failingNoticeKeepsTheApproval()
{
    addBranch("AA", "broken-" + m_token + "@branch.example");
    addDay("AA", 3, 1);
    // Renaming the column makes the notice's read of XRContact fail after the approval is stored;
    // the guard renames it back on any exit.
    TestDb::exec(m_db, {"ALTER TABLE plantlist CHANGE XRContact XRContactAway TEXT"});
    auto restore = qScopeGuard([this] { TestDb::exec(m_db, {"ALTER TABLE plantlist CHANGE XRContactAway XRContact TEXT"}); });
    ScriptedMessages messages;
    messages.answer(MessageService::Button::Yes);

    QCOMPARE(approve("AA"), DayApproval::Result::Approved);

    QCOMPARE(stampedRows("AA"), 3);
    QCOMPARE(messages.shown.size(), 2);
    QVERIFY2(messages.shown[1].text.startsWith("Не удалось отправить уведомление на филиал AA.\n"),
             qPrintable(messages.shown[1].text));
    const auto log = logRows();
    QCOMPARE(log.size(), 2);
    // The error record sorts before the approval record by MessKind, and its text matches the box.
    QCOMPARE(log[0][1].toString(), QString("Ошибка"));
    QCOMPARE(log[0][0].toString(), messages.shown[1].text);
    QVERIFY(log[1][0].toString().startsWith("Заявка по филиалу "));
    QCOMPARE(m_reloads, 1);
}

void TestApprove::addressesInTheirAsciiForm_data()
{
    QTest::addColumn<QString>("contact");     // %1 stands for the test's token
    QTest::addColumn<QString>("rcptTo");      // the envelope recipient(s) the server saw; empty = no mail
    QTest::addColumn<QString>("mailTo");      // the contact in the "Mail to: " record; empty = none
    QTest::addColumn<QStringList>("failed");  // addresses shown and logged as failed
    // The Cyrillic domain reaches the envelope in its ASCII IDNA form, while the "Mail to: "
    // record keeps the contact as written.
    QTest::newRow("Cyrillic domain") << "f-%1@хлеб.рф" << "f-%1@xn--90ahr3b.xn--p1ai" << "f-%1@хлеб.рф" << QStringList();
    // A non-ASCII local part has no ASCII form: no mail, no "Mail to: " record, one shown and
    // logged failure.
    QTest::newRow("Cyrillic local part") << "филиал-%1@branch.example" << QString() << QString()
                                         << QStringList{"филиал-%1@branch.example"};
    // Only the good address gets the mail and appears in the record; the other is reported as
    // failed.
    QTest::newRow("one good, one not") << "ok-%1@branch.example\r\nпочта-%1@branch.example"
                                       << "ok-%1@branch.example" << "ok-%1@branch.example"
                                       << QStringList{"почта-%1@branch.example"};
}

void TestApprove::addressesInTheirAsciiForm()
{
    QFETCH(QString, contact);
    QFETCH(QString, rcptTo);
    QFETCH(QString, mailTo);
    QFETCH(QStringList, failed);
    addBranch("AA", contact.arg(m_token));
    addDay("AA", 3, 1);
    ScriptedMessages messages;
    messages.answer(MessageService::Button::Yes);

    QCOMPARE(approve("AA"), DayApproval::Result::Approved);

    QCOMPARE(stampedRows("AA"), 3);
    const QStringList mails = mailsTo(m_token);
    if (rcptTo.isEmpty()) {
        QVERIFY(mails.isEmpty());
    } else {
        QCOMPARE(mails.size(), 1);
        // The trailing "\n" makes sure no further recipient follows on the X-RcptTo line.
        QVERIFY2(mails[0].contains("X-RcptTo: " + rcptTo.arg(m_token) + "\n"), qPrintable(mails[0]));
    }
    const auto log = logRows();
    QStringList mailRecords, errorRecords;
    // Collects mail records by their prefix and error records by MessKind, in logRows order.
    for (const auto &row : log) {
        if (row[0].toString().startsWith("Mail to: "))
            mailRecords << row[0].toString();
        if (row[1].toString() == "Ошибка")
            errorRecords << row[0].toString();
    }
    QCOMPARE(mailRecords, mailTo.isEmpty() ? QStringList()
                                           : QStringList{"Mail to: " + mailTo.arg(m_token) + " << PEECTP HA 05.06.2006 YTB. HA 75% >> "});
    QCOMPARE(errorRecords.size(), failed.size());
    // One error box per failed address follows the question, in the order of the failed list.
    QCOMPARE(messages.shown.size(), 1 + failed.size());
    for (int i = 0; i < failed.size(); ++i) {
        QVERIFY(messages.shown[1 + i].text.startsWith("Не удалось отправить письмо на адрес " + failed[i].arg(m_token) + "\n"));
        QCOMPARE(errorRecords[i], messages.shown[1 + i].text);
    }
}

void TestApprove::refusals_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("messages"); // after the question, if one is asked
    // "closed" never opens the DataSet, so nothing is asked.
    QTest::newRow("no day data") << "closed" << int(DayApproval::Result::NotLoaded) << QStringList{};
    // "empty" opens a query on QQ, which has no rows, so no branch can be taken from a row.
    QTest::newRow("row without branch") << "empty" << int(DayApproval::Result::NoBranch)
                                        << QStringList{"Филиал не выбран или выбран неверно."};
    QTest::newRow("answer No") << "no" << int(DayApproval::Result::Declined)
                               << QStringList{DayApproval::questionText()};
    // pressEnter takes the default button, No.
    QTest::newRow("Enter: No is the default") << "enter" << int(DayApproval::Result::Declined)
                                              << QStringList{DayApproval::questionText()};
    // The rows are deleted after the DataSet loaded them, so the approval finds them gone on the
    // server after the Yes.
    QTest::newRow("payments gone meanwhile") << "gone" << int(DayApproval::Result::NoPayments)
                                             << QStringList{DayApproval::questionText(), "Нет платежей для утверждения."};
}

// Each refusal stops before anything is written or sent.
void TestApprove::refusals()
{
    QFETCH(QString, situation);
    QFETCH(int, result);
    QFETCH(QStringList, messages);
    const QString address = "refused-" + m_token + "@branch.example";
    addBranch("AA", address);
    addDay("AA", 3, 1);
    ScriptedMessages scripted;
    if (situation == "no")
        scripted.answer(MessageService::Button::No);
    else if (situation == "enter")
        scripted.pressEnter();
    else
        scripted.answer(MessageService::Button::Yes);

    DataSet ds(&m_c, "ClientDataSetDayData");
    if (situation == "empty")
        ds.reopen("select * from daydata where PlantPrefix='QQ'");
    else if (situation != "closed")
        ds.reopen("select * from daydata where PlantPrefix='AA' and PAY_DATA='2006-06-05' order by NPP");
    // The delete must come after the reopen so the DataSet still shows the rows.
    if (situation == "gone")
        TestDb::exec(m_db, {"DELETE FROM daydata WHERE PlantPrefix='AA' AND PAY_DATA='2006-06-05'"});

    QCOMPARE(int(m_approval->ButApproveClick(ds, combo)), result);

    QCOMPARE(scripted.texts(), messages);
    if (situation == "empty" || situation == "gone")
        QCOMPARE(scripted.shown.last().caption, QString("Ошибка"));
    QCOMPARE(stampedRows("AA"), 0);
    QVERIFY(logRows().isEmpty());
    QVERIFY(mailsTo(address).isEmpty());
    // No refusal reloads the day.
    QCOMPARE(m_reloads, 0);
}

// The statements as the server gets them, with LF CR line breaks; values stay inside their literals.
void TestApprove::statementText()
{
    // The Flags value is placed in the statement as given; lines break with LF CR.
    QCOMPARE(DayApproval::countStatement("AA", day, 1),
             QString("select count(*) Rez from daydata\n\rwhere PlantPrefix='AA' and PAY_DATA='2006-06-05' and Flags=1"));
    // The given time is written as 'yyyy-MM-dd hh:mm:ss', and LastWriter comes from the session's
    // FIO.
    QCOMPARE(m_approval->stampStatement(QDateTime(day, QTime(14, 3, 9)), "AA", day),
             QString("UPDATE daydata\n\r  SET ApproveTime='2006-06-05 14:03:09',       LastWriter='Иванов И.И.'\n\r"
                     "WHERE PlantPrefix='AA' AND PAY_DATA='2006-06-05' AND Flags=0"));
    // A quote in the prefix becomes backslash-quote, so it stays inside the literal.
    QCOMPARE(DayApproval::countStatement("A'", day, 0),
             QString("select count(*) Rez from daydata\n\rwhere PlantPrefix='A\\'' and PAY_DATA='2006-06-05' and Flags=0"));
}

// Visible with ApproveRight and a positive value; 0 and -1 hide it, and without the right even 2
// hides it.
void TestApprove::approveButtonRule()
{
    Session s;
    s.rights.ApproveRight = true;
    QVERIFY(ActionRules::approveButtonVisible(1, s));
    QVERIFY(!ActionRules::approveButtonVisible(0, s));
    QVERIFY(!ActionRules::approveButtonVisible(-1, s));
    s.rights.ApproveRight = false;
    QVERIFY(!ActionRules::approveButtonVisible(2, s));
}

// The 500 ms pauses do not freeze the window: queued events (paints, timers) run meanwhile.
void TestApprove::defaultWaitLetsEventsRun()
{
    bool ran = false;
    // A zero-delay timer is queued; wait(20) must let the event loop run it.
    QTimer::singleShot(0, this, [&ran] { ran = true; });
    EventLoopWait::wait(20);
    QVERIFY(ran);
}

// Runs with a non-GUI application object, enough for the event loop and the timers.
QTEST_GUILESS_MAIN(TestApprove)
#include "tst_approve.moc"
