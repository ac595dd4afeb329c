/*
 * Qt tests for DayDeletion and the DeleteDay action rule, run against a fresh test database.
 * Before each test, init reseeds daydata, startmoney, constlog and WorkLog with rows for two
 * branches and two days, so every test starts from the same state. snapshot turns the row counts
 * into one string list, so the whole effect of a call can be compared at once. ScriptedMessages
 * supplies the answer to the confirmation and records every message shown. The reload callback
 * given to DayDeletion only counts its calls in m_reloads. cleanup drops the trigger that
 * failureDeletesNothing creates, so deletions in later tests are not refused.
 */
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "data/Connection.h"
#include "register/DayDeletion.h"
#include "shell/ActionRules.h"
#include "shell/Session.h"
#include "shell/WorkLog.h"

#include <QtTest>
#include <memory>

// Deleting a branch's day: what goes, what stays, the confirmation, and a failure half way.
class TestDeleteDay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void actionRule_data();
    void actionRule();
    void deletesOnlyThatBranchAndDay();
    void declined_data();
    void declined();
    void preconditions_data();
    void preconditions();
    void failureDeletesNothing_data();
    void failureDeletesNothing();

private:
    // Rows per table for (branch, day) plus everything else, as one comparable snapshot.
    QStringList snapshot();
    // Counts the rows of one table for a branch prefix and a day. The three values are pasted into
    // the SQL text with arg, so they must be plain literals like the fixed ones snapshot passes.
    int rows(const QString &table, const QString &prefix, const QString &day);
    // The log rows written by the code under test; the seeded record is left out by its message
    // text.
    QList<QVariantList> logRows();

    // Name of the test database; TestDb::exec runs setup statements on it apart from m_c.
    QString m_db;
    Connection m_c;
    Session m_session;
    std::unique_ptr<WorkLog> m_log;
    std::unique_ptr<DayDeletion> m_deletion;
    // Number of times the deletion asked for a reload; reset to zero in init.
    int m_reloads = 0;
};

namespace {
// The name passed to the deletion; it must appear both in the confirmation text and in the log
// message checked below.
const QString branchName = QStringLiteral("Хлебокомбинат №1");
}

// Runs once. The session, log and deletion object built here are shared by every test, which steer
// it by changing m_session.
void TestDeleteDay::initTestCase()
{
    m_db = TestDb::createFresh("qt_deleteday");
    TestDb::connect(m_c, m_db);
    m_session.UserName = "sidorov";
    m_session.UserFIO = "Сидоров С.С.";
    m_log = std::make_unique<WorkLog>(m_c, m_session);
    // The reload callback only counts calls, so tests can check whether the deletion asked for the
    // day to be reloaded and how often.
    m_deletion = std::make_unique<DayDeletion>(m_c, m_session, *m_log, [this] { ++m_reloads; });
}

// Runs before each test. It restores the right, the day and the branch that tests change, then
// reseeds the tables.
void TestDeleteDay::init()
{
    m_reloads = 0;
    m_session.rights.EditPayData = true;
    m_session.CurrentDay = QDate(2006, 6, 5);
    m_session.CurrentPlantPrefix = "AA";
    // The trigger is dropped first so the DELETEs below cannot be refused. In the seed, branch AA
    // has two daydata rows and two startmoney rows (a bank row and '<Income>') on 2006-06-05, and
    // one row of each on 2006-06-06. BB has one row of each on 2006-06-05. The one earlier WorkLog
    // record makes the log count start at 1.
    TestDb::exec(m_db, {
        "DROP TRIGGER IF EXISTS refuse_delete",
        "DELETE FROM daydata", "DELETE FROM startmoney", "DELETE FROM constlog", "DELETE FROM WorkLog",
        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP) VALUES ('AA','2006-06-05',1), ('AA','2006-06-05',2),"
        " ('AA','2006-06-06',1), ('BB','2006-06-05',1)",
        "INSERT INTO startmoney (PlantPrefix, PAY_DATA, BANK_NAME, START_SUM, PostMoment) VALUES"
        " ('AA','2006-06-05','Банк',100,NOW()), ('AA','2006-06-05','<Income>',50,NOW()),"
        " ('AA','2006-06-06','Банк',100,NOW()), ('BB','2006-06-05','Банк',100,NOW())",
        "INSERT INTO constlog (PlantPrefix, PAY_DATA, ConstName, ConstVal, PostMoment) VALUES"
        " ('AA','2006-06-05','DirFIO','Директор',NOW()), ('AA','2006-06-06','DirFIO','Директор',NOW()),"
        " ('BB','2006-06-05','DirFIO','Директор',NOW())",
        "INSERT INTO WorkLog (RecordTime, MessKind, Message, PlantPrefix) VALUES ('2006-06-01 10:00:00',"
        " 'Безопасность', 'earlier record', '')",
    });
}

// Also runs after a failing test, so the trigger never outlives failureDeletesNothing.
void TestDeleteDay::cleanup()
{
    TestDb::exec(m_db, {"DROP TRIGGER IF EXISTS refuse_delete"});
}

int TestDeleteDay::rows(const QString &table, const QString &prefix, const QString &day)
{
    // The count is the single value in the first result row.
    return m_c.fetch(QString("SELECT count(*) FROM %1 WHERE PlantPrefix='%2' AND PAY_DATA='%3'").arg(table, prefix, day))
        .rows[0][0]
        .toInt();
}

// 3 tables × 2 prefixes × 2 days give 12 lines, plus one log line, 13 entries in all. Each line
// reads like "daydata AA 2006-06-05: 2".
QStringList TestDeleteDay::snapshot()
{
    QStringList out;
    for (const QString table : {"daydata", "startmoney", "constlog"})
        for (const QString prefix : {"AA", "BB"})
            for (const QString day : {"2006-06-05", "2006-06-06"})
                out.append(QString("%1 %2 %3: %4").arg(table, prefix, day).arg(rows(table, prefix, day)));
    // The log line counts all of WorkLog, seeded record included, so one new record shows as "log:
    // 2".
    out.append(QString("log: %1").arg(m_c.fetch("SELECT count(*) FROM WorkLog").rows[0][0].toInt()));
    return out;
}

QList<QVariantList> TestDeleteDay::logRows()
{
    const auto r = m_c.fetch("SELECT Message, MessKind, DataDate, RedLine, PlantPrefix, UserFIO FROM WorkLog"
                             " WHERE Message <> 'earlier record'");
    QList<QVariantList> out;
    // Each row is copied into a QVariantList, so tests read its columns by index in the order of
    // the SELECT.
    for (const auto &row : r.rows)
        out.append(QVariantList(row.begin(), row.end()));
    return out;
}

// Each row breaks one condition. The dates show the cutoff: 2000-01-01 is accepted, while
// 1999-12-31 and an invalid QDate are not. An empty prefix stands for the all-branches item.
void TestDeleteDay::actionRule_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("all three") << true << "AA" << QDate(2006, 6, 5) << true;
    QTest::newRow("first day of 2000") << true << "AA" << QDate(2000, 1, 1) << true;
    QTest::newRow("without the right") << false << "AA" << QDate(2006, 6, 5) << false;
    QTest::newRow("all branches (item 0)") << true << "" << QDate(2006, 6, 5) << false;
    QTest::newRow("no day chosen") << true << "AA" << QDate() << false;
    QTest::newRow("before 2000") << true << "AA" << QDate(1999, 12, 31) << false;
}

// Uses a local Session instead of m_session, so only the three fields set here reach
// ActionRules::enabled.
void TestDeleteDay::actionRule()
{
    QFETCH(bool, right);
    QFETCH(QString, prefix);
    QFETCH(QDate, day);
    QFETCH(bool, enabled);
    Session s;
    s.rights.EditPayData = right;
    s.CurrentPlantPrefix = prefix;
    s.CurrentDay = day;
    QCOMPARE(ActionRules::enabled(ActionRule::DeleteDay, s), enabled);
}

// With Yes scripted, this deletes AA for the session day 2006-06-05 set in init.
void TestDeleteDay::deletesOnlyThatBranchAndDay()
{
    ScriptedMessages messages;
    messages.answer(MessageService::Button::Yes);

    QCOMPARE(m_deletion->ActionDeleteDayExecute("AA", branchName), DayDeletion::Result::Deleted);

    QCOMPARE(messages.shown.size(), 1);
    // The confirmation names the branch and shows the session day as dd.MM.yyyy, with "\n\r"
    // between its lines.
    QCOMPARE(messages.shown[0].text,
             QString("Вы действительно хотите удалить данные\n\rпо филиалу Хлебокомбинат №1\n\rза 05.06.2006 года?"));
    QCOMPARE(messages.shown[0].caption, QString("УДАЛИТЬ ДАННЫЕ"));
    QCOMPARE(messages.shown[0].icon, MessageService::Icon::Question);
    // No as the default button is what the Enter case in declined relies on.
    QCOMPARE(messages.shown[0].defaultButton, MessageService::Button::No);
    // Only the AA 2006-06-05 counts fall to zero. AA's other day and all of BB keep their rows,
    // and the log grows from 1 to 2.
    QCOMPARE(snapshot(), (QStringList{
                             "daydata AA 2006-06-05: 0", "daydata AA 2006-06-06: 1",
                             "daydata BB 2006-06-05: 1", "daydata BB 2006-06-06: 0",
                             "startmoney AA 2006-06-05: 0", "startmoney AA 2006-06-06: 1",
                             "startmoney BB 2006-06-05: 1", "startmoney BB 2006-06-06: 0",
                             "constlog AA 2006-06-05: 0", "constlog AA 2006-06-06: 1",
                             "constlog BB 2006-06-05: 1", "constlog BB 2006-06-06: 0", "log: 2"}));
    const auto log = logRows();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0][0].toString(), QString("Удалены данные по филиалу Хлебокомбинат №1 за 05.06.2006"));
    QCOMPARE(log[0][1].toString(), QString("Редактирование"));
    // The record's data date is today, not the deleted day, and its red line flag is 1.
    QCOMPARE(log[0][2].toDate(), QDate::currentDate());
    QCOMPARE(log[0][3].toInt(), 1);
    QCOMPARE(log[0][4].toString(), QString("AA"));
    QCOMPARE(log[0][5].toString(), QString("Сидоров С.С."));
    QCOMPARE(m_reloads, 1);
}

// An explicit No and Enter, which takes the default button, must both decline.
void TestDeleteDay::declined_data()
{
    QTest::addColumn<bool>("enter");
    QTest::newRow("No") << false;
    QTest::newRow("Enter (No is the default)") << true;
}

void TestDeleteDay::declined()
{
    QFETCH(bool, enter);
    const QStringList before = snapshot();
    ScriptedMessages messages;
    if (enter)
        messages.pressEnter();
    else
        messages.answer(MessageService::Button::No);

    QCOMPARE(m_deletion->ActionDeleteDayExecute("AA", branchName), DayDeletion::Result::Declined);

    QCOMPARE(messages.shown.size(), 1);
    // The recorded answer is No in both rows, so Enter did pick the default button.
    QCOMPARE(messages.shown[0].answer, MessageService::Button::No);
    QCOMPARE(snapshot(), before);
    QCOMPARE(m_reloads, 0);
}

// Without the right, no message is shown at all. A missing branch or a day before 2000 each show
// exactly one error text.
void TestDeleteDay::preconditions_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("without the right") << false << "AA" << QDate(2006, 6, 5) << int(DayDeletion::Result::NotAllowed)
                                       << QStringList{};
    QTest::newRow("no branch") << true << "" << QDate(2006, 6, 5) << int(DayDeletion::Result::NoBranch)
                               << QStringList{"Не выбран филиал."};
    QTest::newRow("day before 2000") << true << "AA" << QDate(1999, 12, 31) << int(DayDeletion::Result::NoDay)
                                     << QStringList{"Не выбрана дата."};
}

// The right and the day go into m_session, the session the deletion object was built with. The
// branch prefix goes in as the argument. init restores both before the next test.
void TestDeleteDay::preconditions()
{
    QFETCH(bool, right);
    QFETCH(QString, prefix);
    QFETCH(QDate, day);
    QFETCH(int, result);
    QFETCH(QStringList, messages);
    m_session.rights.EditPayData = right;
    m_session.CurrentDay = day;
    const QStringList before = snapshot();
    ScriptedMessages scripted;
    // Yes is scripted so that any confirmation would be accepted. The unchanged snapshot then
    // shows that the precondition alone stopped the deletion.
    scripted.answer(MessageService::Button::Yes);

    QCOMPARE(int(m_deletion->ActionDeleteDayExecute(prefix, branchName)), result);

    QCOMPARE(scripted.texts(), messages);
    // Every message shown in these cases is an error box.
    for (const auto &shown : scripted.shown) {
        QCOMPARE(shown.caption, QString("Ошибка"));
        QCOMPARE(shown.icon, MessageService::Icon::Error);
    }
    QCOMPARE(snapshot(), before);
    QCOMPARE(m_reloads, 0);
}

void TestDeleteDay::failureDeletesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("third deletion fails") << "constlog";
    QTest::newRow("second deletion fails") << "startmoney";
}

// The record and the three deletions are one transaction: a refused deletion leaves every table
// and the log as they were, shows the message, and the day is reloaded all the same.
void TestDeleteDay::failureDeletesNothing()
{
    QFETCH(QString, table);
    // The trigger raises SQLSTATE 45000 on the first row to be deleted from that table, so that
    // DELETE fails after the earlier ones ran.
    TestDb::exec(m_db, {"CREATE TRIGGER refuse_delete BEFORE DELETE ON " + table
                        + " FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'kept'"});
    const QStringList before = snapshot();
    ScriptedMessages messages;
    messages.answer(MessageService::Button::Yes);

    QCOMPARE(m_deletion->ActionDeleteDayExecute("AA", branchName), DayDeletion::Result::Failed);

    // last() is used because the error comes after the confirmation that was answered Yes.
    QCOMPARE(messages.texts().last(), QString("Не удалось удалить выбранные данные."));
    QCOMPARE(messages.shown.last().caption, QString("Ошибка"));
    QCOMPARE(snapshot(), before);
    QVERIFY(logRows().isEmpty());
    QCOMPARE(m_reloads, 1);
    // The failed transaction must be closed, so the shared connection is not left inside it for
    // later tests.
    QVERIFY(!m_c.inTransaction());
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestDeleteDay)
#include "tst_deleteday.moc"
