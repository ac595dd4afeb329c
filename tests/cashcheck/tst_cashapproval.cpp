/*
 * Tests the per-bank cash check made when a branch's payment day is approved, and the parts around
 * it. These are the projection from CashCheckStore, the questions and refusals of DayApproval, the
 * stored check rows, the approval print and its differences, the row saver's check when one
 * payment is allowed, and the details panel. init rebuilds the whole fixture for every case with
 * all six day rows forbidden, and each case allows its own rows by NPP before acting. Dialog
 * answers are scripted through ScriptedMessages and read back from its shown list. Mail is read
 * from a test mailbox by mailBody, and the other effects are checked by querying the database.
 * WorkLog is built once, while the SMTP client, the notice and the approval are rebuilt for each
 * case.
 */
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "TestMailbox.h"
#include "cashcheck/ApprovalPrint.h"
#include "cashcheck/CashCheckStore.h"
#include "cashcheck/ui/CashDayPanel.h"
#include "components/ui/DataGrid.h"
#include "register/ui/PayGrid.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "register/BranchNotice.h"
#include "register/DayApproval.h"
#include "register/PayRowSaver.h"
#include "register/SmtpClient.h"
#include "shell/Session.h"
#include "shell/WorkLog.h"

#include <QLabel>
#include <QTableWidget>
#include <QUuid>
#include <QtTest>
#include <memory>

// Approvals that check the cash per bank against a fixture:
//   bank A: start 1000, income 300, limit 0 at Stop;  bank B: start 200, limit 100, margin 50, Warn;
//   p1 A 900, p2 A 500, p3 B 120 (items without a plan); p5 A 250 on item 2.1 (plan 1000, 800 used
//   by an allowed payment before the day; a forbidden one does not count);
//   p6 without a bank, 50.
class TestCashApproval : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void projection_data();
    void projection();
    void approvals_data();
    void approvals();
    void shortReasonAsksAgain();
    void overrideIsRecordedAndMailed();
    void rowChangedAfterTheGridLoadIsCounted();
    void changeWhileAskedChecksAgain();
    void changesAfterApprovalAreListed();
    void allowingAForbiddenPaymentAsks();
    void panelAndBalanceColumn();

private:
    void allow(const QStringList &npps);
    DayApproval::Result approve();
    int count(const QString &sql);
    QString mailBody(const QString &address);

    QString m_db;
    QString m_maildir;
    QString m_address;
    Connection m_c;
    Session m_session;
    // Mail settings shared by every notice; the port and the sender are set once in initTestCase.
    NoticeSettings m_settings;
    std::unique_ptr<WorkLog> m_log;
    std::unique_ptr<SmtpClient> m_smtp;
    std::unique_ptr<BranchNotice> m_notice;
    std::unique_ptr<DayApproval> m_approval;
};

namespace {
// The only day the cases approve. combo is the name passed to ButApproveClick with each approval.
const QDate day(2006, 6, 5);
const QString combo = QStringLiteral("Хлебокомбинат №1");

// NPP, bank, sum, item
const QStringList dayRows{
    "(1,'A',900,2,2,0)", "(2,'A',500,2,2,0)", "(3,'B',120,2,2,0)", "(4,'A',300,1,1,0)", "(5,'A',250,2,1,0)",
    "(6,'',50,2,2,0)"};
} // namespace

void TestCashApproval::initTestCase()
{
    // Notices go to the test mailbox's port and land in its directory, which mailBody reads.
    m_settings.SmtpPort = TestMailbox::port();
    m_settings.NoticeFrom = "treasury@corp.example";
    m_maildir = TestMailbox::directory();
    m_db = TestDb::createFresh("qt_cashapproval");
    TestDb::applyUpgrade(m_db, "002_cash_checks.sql");
    TestDb::connect(m_c, m_db);
    m_session.UserName = "kassir";
    m_session.UserFIO = "Петров П.П.";
    m_session.HostName = "127.0.0.1";
    // AA is the prefix every fixture row uses.
    m_session.CurrentPlantPrefix = "AA";
    m_log = std::make_unique<WorkLog>(m_c, m_session);
}

void TestCashApproval::init()
{
    // Every case gets a new branch address, so mails left in the shared mailbox by earlier cases
    // are not counted.
    m_address = "cash-" + QUuid::createUuid().toString(QUuid::Id128).left(12) + "@branch.example";
    m_session.rights = Rights();
    // Rights are reset for each case with approval allowed. Cases about the override turn
    // OverrideRight on themselves.
    m_session.rights.ApproveRight = true;
    m_smtp = std::make_unique<SmtpClient>();
    // The notice and the approval get callbacks that do nothing; only their effects on the
    // database, the log and the mail are checked.
    m_notice = std::make_unique<BranchNotice>(m_c, m_session, *m_log, *m_smtp, m_settings, [](int) {});
    m_approval = std::make_unique<DayApproval>(m_c, m_session, *m_log, *m_notice, [] {});
    QStringList rows;
    for (const QString &r : dayRows) {
        // The six values fill NPP, BANK, PAY_SUM, Level1, Level2 and Level3, with Flags fixed at 1
        // and Level4 and Level5 at 0. So p1–p3 and p6 are item 2.2, p4 is item 1.1 and p5 is item
        // 2.1.
        QStringList f = r.mid(1, r.size() - 2).split(',');
        rows << QString("('AA','2006-06-05',%1,%2,%3,1,%4,%5,%6,0,0)").arg(f[0], f[1], f[2], f[3], f[4], f[5]);
    }
    // Every table the checks read is emptied and refilled, so each case and each data row starts
    // from the same fixture.
    TestDb::exec(m_db, {"DELETE FROM daydata", "DELETE FROM startmoney", "DELETE FROM plantlist", "DELETE FROM WorkLog",
                        "DELETE FROM cash_limits", "DELETE FROM cash_checks", "DELETE FROM approval_prints",
                        "DELETE FROM BudCalendar", "DELETE FROM KindList",
                        "INSERT INTO plantlist (SENDPREFIX, PLANT_NAME, XRContact) VALUES ('AA','Хлебокомбинат','"
                            + m_address + "')",
                        // Everything forbidden; each case allows its own rows.
                        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, BANK, PAY_SUM, Flags, Level1, Level2, "
                        "Level3, Level4, Level5) VALUES "
                            + rows.join(','),
                        "INSERT INTO startmoney (PlantPrefix, PAY_DATA, BANK_NAME, START_SUM, PostMoment) VALUES "
                        "('AA','2006-06-05','A',1000,NOW()), ('AA','2006-06-05','B',200,NOW()),"
                        "('AA','2006-06-05','<Income>',777,NOW())",
                        "INSERT INTO cash_limits (PlantPrefix, BankName, MinBalance, WarnMargin, LimitLevel, ValidFrom)"
                        " VALUES ('AA','A',0,0,'Stop','2006-01-01'), ('','B',100,50,'Warn','2006-01-01'),"
                        // A later row of every branch does not replace the branch's own, and
                        // a row valid from tomorrow is not used today.
                        " ('','A',-5000,0,'Ignore','2006-03-01'), ('AA','A',5000,0,'Stop','2006-06-06')",
                        // Item 2.1: plan 1000 in June, 800 used by allowed payments before the day.
                        "INSERT INTO BudCalendar (Level1, Level2, Level3, Level4, Level5, ChkDay, DaySum, PlantPrefix)"
                        " VALUES (2,1,0,0,0,'2006-06-01',600,'AA'), (2,1,0,0,0,'2006-06-20',400,'AA')",
                        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, BANK, PAY_SUM, Flags, Level1, Level2, "
                        "ApproveTime) VALUES ('AA','2006-06-02',1,'A',800,0,2,1,'2006-06-02 09:00:00'),"
                        " ('AA','2006-06-03',1,'A',999,1,2,1,NULL), ('AA','2006-07-01',1,'A',999,0,2,1,NULL)",
                        "INSERT INTO KindList (Level1, Level2, Level3, Level4, Level5, Name1, Name2, StartDate, StopDate)"
                        " VALUES (2,1,0,0,0,'Расходы','Сырье','2000-01-01','2099-12-31')"});
}

// Sets Flags to 0 on the day's rows with the given NPPs. An empty list sends no update and leaves
// all six rows forbidden.
void TestCashApproval::allow(const QStringList &npps)
{
    if (!npps.isEmpty())
        TestDb::exec(m_db, {"UPDATE daydata SET Flags=0 WHERE PAY_DATA='2006-06-05' AND NPP IN (" + npps.join(',') + ")"});
}

DayApproval::Result TestCashApproval::approve()
{
    // Reads the day's rows from the server in NPP order, as a grid would hold them at the click,
    // and runs the approval on them.
    DataSet ds(&m_c, "ClientDataSetDayData");
    ds.reopen("select * from daydata where PlantPrefix='AA' and PAY_DATA='2006-06-05' order by NPP");
    return m_approval->ButApproveClick(ds, combo);
}

int TestCashApproval::count(const QString &sql)
{
    // First column of the first row. The queries passed here each return a single value.
    return m_c.fetch(sql).rows[0][0].toInt();
}

QString TestCashApproval::mailBody(const QString &address)
{
    const QStringList mails = TestMailbox::messagesContaining(m_maildir, address);
    // Anything other than exactly one mail returns a count text, so the caller's comparison fails
    // and shows how many arrived.
    if (mails.size() != 1)
        return QString("%1 mails").arg(mails.size());
    const QString mail = mails[0];
    // The body begins after the first blank line. All whitespace is stripped before it is
    // base64-decoded as UTF-8.
    static const QRegularExpression blankLine("\r?\n\r?\n");
    const QRegularExpressionMatch end = blankLine.match(mail);
    return QString::fromUtf8(
        QByteArray::fromBase64(mail.mid(end.capturedEnd()).remove(QRegularExpression("\\s")).toLatin1()));
}

void TestCashApproval::projection_data()
{
    QTest::addColumn<QStringList>("allowed");
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("status");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("firmEnd");
    QTest::addColumn<QString>("level");
    // With p1 and income p4 allowed, end is 1000 + 300 − 900 = 400. firmEnd leaves the income out:
    // 1000 − 900 = 100. Both are at or above A's minimum of 0.
    QTest::newRow("p1: A green") << QStringList{"1", "4"} << "A" << "green" << 400.0 << 100.0 << "Stop";
    // Adding p2 gives an end of 1300 − 1400 = −100 and a firmEnd of 1000 − 1400 = −400, both below
    // 0 at Stop.
    QTest::newRow("p1+p2: A red") << QStringList{"1", "2", "4"} << "A" << "red" << -100.0 << -400.0 << "Stop";
    // B ends at 200 − 120 = 80, below its minimum of 100.
    QTest::newRow("p3: B red at Warn") << QStringList{"3"} << "B" << "red" << 80.0 << 80.0 << "Warn";
    QTest::newRow("nothing allowed: B 200, above 100 + 50") << QStringList{} << "B" << "green" << 200.0 << 200.0
                                                                  << "Warn";
    // Payments without a bank form their own entry under the empty name: 0 − 50 = −50, at level
    // Warn.
    QTest::newRow("p6: no bank, Warn at 0") << QStringList{"6"} << "" << "red" << -50.0 << -50.0 << "Warn";
}

// The figures per bank, the status by its limit, and where a limit comes from.
void TestCashApproval::projection()
{
    QFETCH(QStringList, allowed);
    QFETCH(QString, bank);
    allow(allowed);
    const CashProjection p = CashCheckStore::loadBranch(m_c, day, "AA");
    const BankProjection *b = p.bank(bank);
    QVERIFY(b);
    QFETCH(QString, status);
    QFETCH(double, end);
    QFETCH(double, firmEnd);
    QFETCH(QString, level);
    QCOMPARE(CashLimits::statusCode(b->status()), status);
    QCOMPARE(b->end(), end);
    QCOMPARE(b->firmEnd(), firmEnd);
    QCOMPARE(CashLimits::levelCode(b->limit.level), level);
    // The <Income> row is no bank; forbidden payments are shown, not counted.
    QVERIFY(!p.bank("<Income>"));
    if (bank == "A") {
        // A has four rows on the day. p4 only adds income, so the three counted rows are p1, p2
        // and p5.
        QCOMPARE(b->income, allowed.contains("4") ? 300.0 : 0.0);
        QCOMPARE(b->forbiddenCount + b->allowedCount, 3);
    }
    if (allowed == QStringList{"1", "4"})
        QCOMPARE(p.balanceAfter().value(1), 100.0);
}

void TestCashApproval::approvals_data()
{
    QTest::addColumn<QStringList>("allowed");
    QTest::addColumn<bool>("overrideRight");
    QTest::addColumn<int>("answer"); // to the cash question: 0 none asked, 1 Yes, 2 No
    QTest::addColumn<QString>("questionHas");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("decisions"); // bank:decision, in bank order
    const int approved = int(DayApproval::Result::Approved);
    const int declined = int(DayApproval::Result::Declined);
    const int refused = int(DayApproval::Result::Refused);
    QTest::newRow("p1 only: green, no question") << QStringList{"1", "4"} << false << 0 << "" << approved
                                                 << "A:ok B:ok :ok";
    // A is 100.00 short at Stop and the right is off. The question text is shown, no second answer
    // is scripted, and no check is stored.
    QTest::newRow("p1+p2: red at Stop, refused") << QStringList{"1", "2", "4"} << false << 0
                                                 << "не хватает 100.00" << refused << "";
    QTest::newRow("p3: red at Warn, confirmed") << QStringList{"3"} << false << 1 << "B: на начало 200.00" << approved
                                                << "A:ok B:confirmed :ok";
    // Declining stores no check. B is 100 − 80 = 20 short.
    QTest::newRow("p3: red at Warn, declined") << QStringList{"3"} << false << 2 << "не хватает 20.00" << declined << "";
    QTest::newRow("p6: no bank") << QStringList{"6"} << false << 1 << "(банк не указан)" << approved
                                 << "A:ok B:ok :confirmed";
    // Item 2.1 has a June plan of 600 + 400 = 1000. The allowed row of 06-02 used 800, and the
    // forbidden 999 and the July row are not counted. With 250 today that is 1050, so 50 over,
    // while every bank check stays ok.
    QTest::newRow("p5: over the month's budget") << QStringList{"5"} << false << 1
                                                 << "статья 2.1.0.0.0 Сырье: план месяца 1 000.00, использовано 800.00, "
                                                    "сегодня 250.00, превышение 50.00"
                                                 << approved << "A:ok B:ok :ok";
}

// Green goes through as before; amber and red at Warn ask; red at Stop is refused without the
// right. Each approval stores one check per bank in the order of the projection.
void TestCashApproval::approvals()
{
    QFETCH(QStringList, allowed);
    QFETCH(int, answer);
    QFETCH(QString, questionHas);
    QFETCH(int, result);
    QFETCH(QString, decisions);
    allow(allowed);
    QFETCH(bool, overrideRight);
    m_session.rights.OverrideRight = overrideRight;
    ScriptedMessages messages;
    // The first Yes answers the first message shown. A second answer is queued only when the case
    // expects the cash question.
    messages.answer(MessageService::Button::Yes);
    if (answer)
        messages.answer(answer == 1 ? MessageService::Button::Yes : MessageService::Button::No);

    QCOMPARE(int(approve()), result);
    if (!questionHas.isEmpty()) {
        QCOMPARE(messages.shown.size(), 2);
        QVERIFY2(messages.shown[1].text.contains(questionHas), qPrintable(messages.shown[1].text));
        QCOMPARE(messages.shown[1].caption, QString("Проверка остатков"));
    } else {
        QCOMPARE(messages.shown.size(), 1);
    }
    // Stored decisions in insert order, with bank names trimmed. A failed approval stores none,
    // which gives the empty string.
    const auto checks = m_c.fetch("select BankName, Decision from cash_checks order by CheckId");
    QStringList stored;
    for (const auto &r : checks.rows)
        stored << r[0].toString().trimmed() + ":" + r[1].toString();
    QCOMPARE(stored.join(' '), decisions);
    // An approval stamps ApproveTime on exactly the allowed rows, the income row included, stores
    // one print and sends one mail to the branch. Any other result does none of these.
    const int stamped = count("select count(*) from daydata where PAY_DATA='2006-06-05' and ApproveTime is not null");
    QCOMPARE(stamped, result == int(DayApproval::Result::Approved) ? allowed.size() : 0);
    QCOMPARE(count("select count(*) from approval_prints"), result == int(DayApproval::Result::Approved) ? 1 : 0);
    QCOMPARE(TestMailbox::messagesContaining(m_maildir, m_address).size(),
             result == int(DayApproval::Result::Approved) ? 1 : 0);
}

void TestCashApproval::shortReasonAsksAgain()
{
    allow({"1", "2"});
    m_session.rights.OverrideRight = true;
    ScriptedMessages messages;
    messages.answer(MessageService::Button::Yes);
    // 'коротко' has 7 letters but 11 characters with its spaces, so the rejection shows the
    // 10-character rule counts the trimmed text. The empty answer that follows cancels.
    messages.answerText(QString("  коротко  "));
    messages.answerText(std::nullopt);
    QCOMPARE(approve(), DayApproval::Result::Declined);
    QVERIFY(messages.texts().contains("Причина отмены лимита должна быть не короче 10 знаков."));
    QCOMPARE(count("select count(*) from cash_checks"), 0);
    QCOMPARE(count("select count(*) from daydata where ApproveTime is not null and PAY_DATA='2006-06-05'"), 0);
}

// With the right and a reason, the red Stop is approved: the check row, the log and the branch's
// notice carry the reason.
void TestCashApproval::overrideIsRecordedAndMailed()
{
    allow({"1", "2"});
    m_session.rights.OverrideRight = true;
    // The reason contains tags, so the check row, the log and the mail can each be seen to keep it
    // as typed.
    const QString reason = "Оплата по договору <b>поставки</b>";
    ScriptedMessages messages;
    messages.answer(MessageService::Button::Yes);
    messages.answerText(reason);
    QCOMPARE(approve(), DayApproval::Result::Approved);

    const auto checks = m_c.fetch("select BankName, Result, Decision, Reason, EndSum, FirmEndSum, LimitLevel, UserName "
                                  "from cash_checks where BankName='A'");
    QCOMPARE(checks.rows.size(), 1);
    QCOMPARE(checks.rows[0][1].toString(), QString("red"));
    QCOMPARE(checks.rows[0][2].toString(), QString("override"));
    QCOMPARE(checks.rows[0][3].toString(), reason);
    QCOMPARE(checks.rows[0][4].toDouble(), -400.0); // the income row is forbidden here
    QCOMPARE(checks.rows[0][5].toDouble(), -400.0);
    QCOMPARE(checks.rows[0][6].toString(), QString("Stop"));
    QCOMPARE(checks.rows[0][7].toString(), QString("kassir"));
    QCOMPARE(count("select count(*) from WorkLog where Message like 'Отмена лимита: A,%' and Message like '%поставки%'"),
             1);
    // Decodes the only mail to the branch address and checks its opening and the override line
    // carrying the reason.
    const QString body = mailBody(m_address);
    QVERIFY2(body.startsWith("PEECTP HA 05.06.2006 YTB. HA 33%"), qPrintable(body));
    QVERIFY2(body.contains("Отмена лимита: A, остаток на конец -400.00, минимум 0.00. Причина: " + reason),
             qPrintable(body));
}

// The check reads the server at the click, not the grid: a payment allowed by someone else after
// the grid was loaded is counted.
void TestCashApproval::rowChangedAfterTheGridLoadIsCounted()
{
    allow({"1"});
    // The grid is loaded with only p1 allowed. A second connection then allows p2 behind it.
    DataSet grid(&m_c, "ClientDataSetDayData");
    grid.reopen("select * from daydata where PlantPrefix='AA' and PAY_DATA='2006-06-05' order by NPP");
    Connection other;
    TestDb::connect(other, m_db);
    other.execute("UPDATE daydata SET Flags=0 WHERE PAY_DATA='2006-06-05' AND NPP=2");
    ScriptedMessages messages;
    messages.answer(MessageService::Button::Yes);
    // Against the stale grid the approval still counts p2 from the server. A ends at −100 at Stop,
    // and without the override right it is refused.
    QCOMPARE(m_approval->ButApproveClick(grid, combo), DayApproval::Result::Refused);
}

// A change made while the user reads the question is caught in the approval's transaction: the
// check is made again and asked again.
void TestCashApproval::changeWhileAskedChecksAgain()
{
    allow({"3"});
    ScriptedMessages messages;
    messages.answer(MessageService::Button::Yes);
    messages.answer(MessageService::Button::Yes);
    messages.answer(MessageService::Button::Yes);
    bool changed = false;
    // Runs as each message is shown. On the first B question, and only once, a second connection
    // raises p3 to 130.
    messages.onShow = [&](const QString &text) {
        if (!changed && text.contains("B: на начало")) {
            changed = true;
            Connection other;
            TestDb::connect(other, m_db);
            other.execute("UPDATE daydata SET PAY_SUM=130 WHERE PAY_DATA='2006-06-05' AND NPP=3");
        }
    };
    // Four texts are shown: the prompt, the first question, the notice that the data changed, and
    // the repeated question. The repeat reads 100 − (200 − 130) = 30 short, and the stored check
    // carries the new 130.
    QCOMPARE(approve(), DayApproval::Result::Approved);
    const QStringList texts = messages.texts();
    QCOMPARE(texts.size(), 4);
    QCOMPARE(texts[2], QString("Платежи или остатки филиала изменились, пока шла проверка. Проверьте заявку еще раз."));
    QVERIFY(texts[3].contains("не хватает 30.00"));
    QCOMPARE(m_c.fetch("select PaySum from cash_checks where BankName='B'").rows[0][0].toDouble(), 130.0);
}

// After an approval the day's rows or start money change: the day says so and lists what changed;
// approving again shows the changes and stores a second check.
void TestCashApproval::changesAfterApprovalAreListed()
{
    allow({"1", "4"});
    {
        ScriptedMessages messages;
        messages.answer(MessageService::Button::Yes);
        QCOMPARE(approve(), DayApproval::Result::Approved);
    }
    // Builds a print from what the server holds now, to compare with the stored one.
    const auto printNow = [&] { return ApprovalPrint::of(CashCheckStore::loadBranch(m_c, day, "AA")); };
    const auto approved = ApprovalPrint::latest(m_c, "AA", day);
    QVERIFY(approved);
    QVERIFY(ApprovalPrint::differences(*approved, printNow()).isEmpty());

    // Five kinds of change: a start balance, a status, a sum, a deleted payment and an added
    // payment.
    TestDb::exec(m_db, {"UPDATE startmoney SET START_SUM=1100 WHERE BANK_NAME='A'",
                        "UPDATE daydata SET Flags=0 WHERE PAY_DATA='2006-06-05' AND NPP=3",
                        "UPDATE daydata SET PAY_SUM=950 WHERE PAY_DATA='2006-06-05' AND NPP=1",
                        "DELETE FROM daydata WHERE PAY_DATA='2006-06-05' AND NPP=6",
                        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, BANK, PAY_SUM, Flags, Level1) VALUES "
                        "('AA','2006-06-05',7,'B',10,1,2)"});
    // Differences come in this order: added payments, then changed payments with old and new
    // values, then deleted payments, then start balances.
    const QStringList changes = ApprovalPrint::differences(*approved, printNow());
    QCOMPARE(changes, (QStringList{"добавлен платеж №7: 10.00, Запрещен, банк B",
                                   "платеж №1: сумма 900.00 → 950.00",
                                   "платеж №3: статус Запрещен → Разрешен",
                                   "удален платеж №6: 50.00, Запрещен, без банка",
                                   "остаток на начало дня, A: 1 000.00 → 1 100.00"}));

    // B now ends at 200 − 120 = 80, red at Warn. The second Yes answers that question, which also
    // lists the changes.
    ScriptedMessages messages;
    messages.answer(MessageService::Button::Yes);
    messages.answer(MessageService::Button::Yes);
    QCOMPARE(approve(), DayApproval::Result::Approved);
    QVERIFY(messages.shown[1].text.contains("Изменено после прошлого утверждения:\n  добавлен платеж №7"));
    // The second approval adds a second check for A and a second print, and the newest print
    // matches the server again.
    QCOMPARE(count("select count(*) from cash_checks where BankName='A'"), 2);
    QCOMPARE(count("select count(*) from approval_prints"), 2);
    QVERIFY(ApprovalPrint::differences(*ApprovalPrint::latest(m_c, "AA", day), printNow()).isEmpty());
}

// Allowing a forbidden payment whose bank would end red asks first; No keeps it forbidden, Yes
// stores it with the check.
void TestCashApproval::allowingAForbiddenPaymentAsks()
{
    allow({"1"});
    // The saver asks before posting. No leaves p2 forbidden, so the Yes pass meets the same server
    // state.
    PayRowSaver saver(m_c, m_session, *m_log, [] {});
    for (const auto answer : {MessageService::Button::No, MessageService::Button::Yes}) {
        DataSet ds(&m_c, "ClientDataSetDayData");
        // A one-row set for p2 with Flags already 0, as if the user had just allowed it.
        ds.reopen("select NPP, PlantPrefix, PAY_DATA, 0 Flags, '2.2.0.0.0' KindCode from daydata "
                  "where PAY_DATA='2006-06-05' and NPP=2");
        ScriptedMessages messages;
        messages.answer(answer);
        const bool saved = saver.ClientDataSetDayDataBeforePost(ds, 0);
        QCOMPARE(saved, answer == MessageService::Button::Yes);
        QCOMPARE(messages.shown.size(), 1);
        // p1 and p2 together take A to 1000 − 900 − 500 = −400, with income p4 still forbidden.
        QVERIFY2(messages.shown[0].text.contains("остаток банка A на конец дня составит -400.00, ниже минимума 0.00"),
                 qPrintable(messages.shown[0].text));
        // On the server p2's Flags stay 1 after No and become 0 after Yes, and one confirmed check
        // is stored for A.
        QCOMPARE(count("select Flags from daydata where PAY_DATA='2006-06-05' and NPP=2"), saved ? 0 : 1);
        QCOMPARE(count("select count(*) from cash_checks where BankName='A' and Decision='confirmed'"), saved ? 1 : 0);
    }
}

// The details page: the projection per bank above the payments, the balance after each payment
// (red below the limit), and the mark of a day changed after its approval.
void TestCashApproval::panelAndBalanceColumn()
{
    allow({"1", "2", "4"});
    // Bank B is renamed to text with tags, to check that it is shown literally and sorts before A.
    TestDb::exec(m_db, {"UPDATE daydata SET BANK='<b>B</b>' WHERE PAY_DATA='2006-06-05' AND NPP=3",
                        "UPDATE startmoney SET BANK_NAME='<b>B</b>' WHERE BANK_NAME='B'"});
    CashDayPanel panel;
    panel.refresh(m_c, day, "AA");
    QVERIFY(panel.active());
    QTableWidget *grid = panel.GridCashProjection();
    // Three rows: two banks and the entry for payments without a bank.
    QCOMPARE(grid->rowCount(), 3);
    // Banks with start money in their order ('<' before 'A'), then the payments without a bank.
    QCOMPARE(grid->item(0, 0)->text(), QString("<b>B</b>"));
    QCOMPARE(grid->item(1, 0)->text(), QString("A"));
    // A's end of −100 and firmEnd of −400 come from p1, p2 and income p4, and both are below its
    // minimum of 0.
    QCOMPARE(grid->item(1, 4)->text(), QString("-100.00"));
    QCOMPARE(grid->item(1, 5)->text(), QString("-400.00"));
    QCOMPARE(grid->item(1, 9)->text(), QString("ниже минимума"));
    QCOMPARE(grid->item(2, 0)->text(), QString("(банк не указан)"));
    // No print has been stored yet, so nothing is marked as changed.
    QVERIFY(panel.LabelApprovalChanged()->isHidden());

    DataGrid payments("DBGridEh1");
    DataSet rows(&m_c, "ClientDataSetDayData");
    // The payment grid asks the panel for the balance and the below-limit flag of each NPP.
    PayGrid payGrid(PayGrid::Kind::Expenses, &payments, &rows);
    payGrid.addBalanceColumn([&](int npp) { return panel.balanceAfter(npp); },
                             [&](int npp) { return panel.belowLimit(npp); });
    payments.setColumnVisible(PayGrid::balanceField(), true);
    // Level1 <> 1 leaves out income p4, leaving p1, p2, p3, p5 and p6.
    rows.reopen("select NPP, KOMU, SUBJECT, PAY_SUM, BANK, PAY_DATA, PlantPrefix, Level1, Level2, Level3, Level4, "
                "Level5, Flags, ApproveTime, LastWriter, '' KindCode from daydata where PAY_DATA='2006-06-05' "
                "and Level1 <> 1 order by NPP");
    const int column = payments.columnIndex(PayGrid::balanceField());
    QVERIFY(column >= 0);
    const auto cell = [&](int row, int role) { return payments.model()->data(payments.model()->index(row, column), role); };
    // A's running balance is 1000 − 900 = 100 after p1 and 100 − 500 = −400 after p2. The second
    // is shown red because it is below the limit.
    QCOMPARE(cell(0, Qt::DisplayRole).toString(), QString("100.00"));
    QCOMPARE(cell(1, Qt::DisplayRole).toString(), QString("-400.00"));
    QCOMPARE(cell(2, Qt::DisplayRole).toString(), QString()); // forbidden: no balance
    QCOMPARE(cell(1, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(cell(0, Qt::ForegroundRole).value<QColor>() != QColor(Qt::red));

    // Approved, then the start money changes: the panel says so and lists it.
    ApprovalPrint::store(m_c, CashCheckStore::loadBranch(m_c, day, "AA"), "kassir", QDateTime::currentDateTime());
    // A print is stored and then A's start is raised, so the panel shows the changed mark with
    // that single difference.
    TestDb::exec(m_db, {"UPDATE startmoney SET START_SUM=1200 WHERE BANK_NAME='A'"});
    panel.refresh(m_c, day, "AA");
    QVERIFY(!panel.LabelApprovalChanged()->isHidden());
    QCOMPARE(panel.changes(), QStringList{"остаток на начало дня, A: 1 000.00 → 1 200.00"});
    QCOMPARE(ApprovalPrint::changedBranches(m_c, day), QSet<QString>{"AA"});
    panel.resize(900, 160);
    // A picture is saved only when the environment variable names a file.
    if (!qEnvironmentVariableIsEmpty("QUILLARY_GRAB"))
        panel.grab().save(qEnvironmentVariable("QUILLARY_GRAB"));

    // All branches at once: no panel.
    panel.refresh(m_c, day, QString());
    QVERIFY(!panel.active());
}

QTEST_MAIN(TestCashApproval)
#include "tst_cashapproval.moc"
