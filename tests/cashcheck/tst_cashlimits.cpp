/*
 * Tests the cash limits dialog and its menu action against a real database built by the
 * cash-checks upgrade. initTestCase builds that database once, with two branches and three banks,
 * then opens the shared connection and a session that holds the limits right. init empties the
 * limits and log tables before each test, and cleanup drops the refusing trigger, so the tests
 * need no order. Each test drives the dialog's widgets through fill, clicks a button and reads the
 * rows back through scalarRows. CHECKSUM TABLE snapshots prove that a refused or failed change
 * stored nothing. ScriptedMessages records the message boxes and scripts their answers, while
 * ModalRunner hooks count or inspect the dialogs the main window opens.
 */
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "cashcheck/ui/TFormCashLimits.h"
#include "data/Connection.h"
#include "data/SqlText.h"
#include "shell/ActionRules.h"
#include "shell/Session.h"
#include "shell/TDataModuleMySQL.h"
#include "shell/ui/ModalRunner.h"
#include "shell/ui/TFormMain.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// The limits dialog against a database with the cash checks' tables: each change is stored with
// its event log record or not at all.
class TestCashLimits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void addChangeDeleteWriteTheRowAndTheLog();
    void failingLogLeavesNoChange_data();
    void failingLogLeavesNoChange();
    void duplicateIsRefused();
    void loginWithoutTheRightCannotOpenIt();
    void actionNeedsTheRightAndTheTables_data();
    void actionNeedsTheRightAndTheTables();
    void markupInABankNameShowsAsWritten();
    void loginFindsTheLimitsTable_data();
    void loginFindsTheLimitsTable();

private:
    // Returns each result row as its cells joined by '|', with a NULL cell written as "NULL", so a
    // row ('AL', NULL) reads "AL|NULL".
    QStringList scalarRows(const QString &sql);
    // CHECKSUM TABLE returns one row of table name and checksum, and the checksum changes when any
    // row's content changes, so two equal strings show that nothing was written in between.
    QString tableState() { return scalarRows("CHECKSUM TABLE cash_limits").join(' '); }
    void fill(TFormCashLimits &dialog, const QString &branch, const QString &bank, double minimum, double margin,
              const QString &level, const QDate &from);

    const QString m_db = QStringLiteral("qt_cashlimits");
    // Shared by the dialog under test and by the tests' own reads, so each read sees what the
    // dialog committed.
    Connection m_c;
    // The dialog writes this UserName into ChangedBy and WorkLog.UserName, which the tests compare
    // as "limiter".
    Session m_session;
};

namespace {
// Used as a bank name to check that the grid, the bank combo and the messages show it as written
// rather than as rich text.
const QString Markup = QStringLiteral("<b>Жирный</b><img src=\"/dev/zero\">");
}

void TestCashLimits::initTestCase()
{
    TestDb::createFresh(m_db);
    TestDb::applyUpgrade(m_db, "002_cash_checks.sql");
    // The markup bank gets npp 3, and markupInABankNameShowsAsWritten expects it at bank combo
    // index 2, the third of these.
    TestDb::exec(m_db, {"INSERT INTO plantlist (SENDPREFIX, PLANT_NAME) VALUES ('AL', 'Алмазный'), ('KD', 'Краснодонский')",
                        "INSERT INTO banklist (BankName, npp) VALUES ('Аваль', 1), ('Надра', 2), (" + SqlQuote(Markup) + ", 3)"});
    TestDb::connect(m_c, m_db);
    m_session.UserName = "limiter";
    m_session.UserFIO = "Лимитов Л.Л.";
    m_session.rights.LimitsRight = true;
}

void TestCashLimits::init()
{
    // Runs before every test, so each one starts with no limits and no log, and the exact counts
    // it compares hold.
    TestDb::exec(m_db, {"DELETE FROM cash_limits", "DELETE FROM WorkLog"});
}

void TestCashLimits::cleanup()
{
    // QtTest calls cleanup even after a failed test, so the trigger that failingLogLeavesNoChange
    // creates never leaks into a later test.
    TestDb::exec(m_db, {"DROP TRIGGER IF EXISTS worklog_refuse"});
}

QStringList TestCashLimits::scalarRows(const QString &sql)
{
    QStringList out;
    for (const auto &row : m_c.fetch(sql).rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        out << cells.join('|');
    }
    return out;
}

void TestCashLimits::fill(TFormCashLimits &dialog, const QString &branch, const QString &bank, double minimum,
                          double margin, const QString &level, const QDate &from)
{
    dialog.ComboBranch()->setCurrentIndex(dialog.ComboBranch()->findData(branch));
    // The bank combo is editable, so the name is typed as text instead of picked by index.
    dialog.ComboBank()->setEditText(bank);
    dialog.EditMinBalance()->setValue(minimum);
    dialog.EditWarnMargin()->setValue(margin);
    dialog.ComboLevel()->setCurrentIndex(dialog.ComboLevel()->findText(level));
    dialog.EditValidFrom()->setDate(from);
}

void TestCashLimits::addChangeDeleteWriteTheRowAndTheLog()
{
    ScriptedMessages messages;
    TFormCashLimits dialog(m_c, m_session);
    dialog.load();
    QCOMPARE(dialog.ComboBranch()->itemText(0), QString("все филиалы"));
    QCOMPARE(dialog.ComboBranch()->itemData(0).toString(), QString());

    // Worked example: a minimum of -1500 is stored as -1500, and the log writes it as "-1 500.00"
    // with a space between groups and two decimals.
    fill(dialog, "AL", "Аваль", -1500, 200, "Stop", QDate(2006, 6, 1));
    dialog.ButAdd()->click();
    QCOMPARE(scalarRows("SELECT PlantPrefix, BankName, MinBalance, WarnMargin, LimitLevel, ValidFrom, ChangedBy FROM cash_limits"),
             QStringList{"AL|Аваль|-1500|200|Stop|2006-06-01|limiter"});
    QCOMPARE(dialog.GridLimits()->rowCount(), 1);
    // Sorting by Message as well as RecordTime keeps the order fixed when records share a
    // timestamp.
    const QString logColumns = "SELECT MessKind, RedLine, PlantPrefix, DataDate, UserName, Message FROM WorkLog ORDER BY RecordTime, Message";
    QCOMPARE(scalarRows(logColumns),
             QStringList{"Редактирование|0|AL|2006-06-01|limiter|Добавлен лимит остатка: филиал AL, банк Аваль, с 01.06.2006: "
                         "минимум -1 500.00, запас 200.00, уровень Stop"});

    // Change acts on the selected grid row; the expected message lists only the fields that
    // changed, so the unchanged margin of 200 is absent.
    dialog.GridLimits()->setCurrentCell(0, 0);
    fill(dialog, "AL", "Аваль", 100, 200, "Warn", QDate(2006, 6, 1));
    dialog.ButChange()->click();
    QCOMPARE(scalarRows("SELECT PlantPrefix, BankName, MinBalance, LimitLevel FROM cash_limits"), QStringList{"AL|Аваль|100|Warn"});
    QCOMPARE(scalarRows("SELECT Message FROM WorkLog WHERE Message LIKE 'Изменен%'"),
             QStringList{"Изменен лимит остатка: филиал AL, банк Аваль, с 01.06.2006: минимум -1 500.00 → 100.00, "
                         "уровень Stop → Warn"});

    dialog.GridLimits()->setCurrentCell(0, 0);
    messages.answer(MessageService::Button::Yes);
    dialog.ButDelete()->click();
    QCOMPARE(scalarRows("SELECT COUNT(*) FROM cash_limits"), QStringList{"0"});
    QCOMPARE(scalarRows("SELECT PlantPrefix, Message FROM WorkLog WHERE Message LIKE 'Удален%'"),
             QStringList{"AL|Удален лимит остатка: филиал AL, банк Аваль, с 01.06.2006: минимум 100.00, запас 200.00, "
                         "уровень Warn"});
    QCOMPARE(dialog.GridLimits()->rowCount(), 0);
    QCOMPARE(messages.shown.size(), 1); // the question before the deletion only
}

void TestCashLimits::failingLogLeavesNoChange_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("add") << "ButAdd";
    QTest::newRow("change") << "ButChange";
    QTest::newRow("delete") << "ButDelete";
}

void TestCashLimits::failingLogLeavesNoChange()
{
    QFETCH(QString, button);
    // The stored row gives change and delete something to act on at row 0. The trigger makes every
    // WorkLog insert fail with SQLSTATE 45000 and the given text.
    TestDb::exec(m_db, {"INSERT INTO cash_limits (PlantPrefix, BankName, MinBalance, LimitLevel, ValidFrom) "
                        "VALUES ('', 'Надра', 10, 'Warn', '2006-01-01')",
                        "CREATE TRIGGER worklog_refuse BEFORE INSERT ON WorkLog FOR EACH ROW"
                        " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'log refused by the server'"});
    const QString before = tableState();
    ScriptedMessages messages;
    messages.answer(MessageService::Button::Yes);
    TFormCashLimits dialog(m_c, m_session);
    dialog.load();
    dialog.GridLimits()->setCurrentCell(0, 0);
    fill(dialog, "KD", "Надра", 500, 0, "Stop", QDate(2006, 2, 1));
    // The data rows name the buttons by object name, so the buttons must carry exactly these
    // names.
    dialog.findChild<QPushButton *>(button)->click();
    QVERIFY2(messages.texts().join('\n').contains("log refused by the server"), qPrintable(messages.texts().join('\n')));
    // An unchanged checksum and an empty log show that the limit change was undone together with
    // its failed log record.
    QCOMPARE(tableState(), before);
    QCOMPARE(scalarRows("SELECT COUNT(*) FROM WorkLog"), QStringList{"0"});
}

void TestCashLimits::duplicateIsRefused()
{
    // Two rows for bank Надра from the same date, one for all branches (empty prefix) and one for
    // AL.
    TestDb::exec(m_db, {"INSERT INTO cash_limits (PlantPrefix, BankName, MinBalance, LimitLevel, ValidFrom) "
                        "VALUES ('', 'Надра', 10, 'Warn', '2006-01-01'), ('AL', 'Надра', 20, 'Warn', '2006-01-01')"});
    const QString before = tableState();
    ScriptedMessages messages;
    TFormCashLimits dialog(m_c, m_session);
    dialog.load();
    // A new row with the key of a stored one, and a stored row changed to the key of another.
    fill(dialog, "", "Надра", 0, 0, "Stop", QDate(2006, 1, 1));
    dialog.ButAdd()->click();
    // Gives the second grid row the key ('', Надра, 2006-01-01), which the other stored row
    // already holds; both refusals name that all-branches key.
    dialog.GridLimits()->setCurrentCell(1, 0);
    fill(dialog, "", "Надра", 30, 0, "Warn", QDate(2006, 1, 1));
    dialog.ButChange()->click();
    QCOMPARE(messages.texts(),
             QStringList(2, "Лимит уже есть: филиал все филиалы, банк Надра, с 01.01.2006. Измените его или выберите другую дату."));
    QCOMPARE(tableState(), before);
    QCOMPARE(scalarRows("SELECT COUNT(*) FROM WorkLog"), QStringList{"0"});
    // A negative margin is refused before anything is stored.
    messages.clear();
    fill(dialog, "KD", "Надра", 0, 0, "Warn", QDate(2006, 3, 1));
    // The spin box would clamp -5 to its own minimum, so the minimum is lowered to let the
    // dialog's own check see a negative margin.
    dialog.EditWarnMargin()->setMinimum(-100);
    dialog.EditWarnMargin()->setValue(-5);
    dialog.ButAdd()->click();
    QCOMPARE(messages.texts(), QStringList{"Запас не может быть отрицательным."});
    QCOMPARE(tableState(), before);
}

void TestCashLimits::loginWithoutTheRightCannotOpenIt()
{
    ScriptedMessages messages;
    int opened = 0;
    // Counts every modal dialog and rejects it, so opened stays 0 only if the action never shows
    // the dialog.
    ModalRunner::setHook([&opened](QDialog &) {
        ++opened;
        return int(QDialog::Rejected);
    });
    TFormMain form{CompanySettings()};
    form.setLoginOnFirstShow(false);
    form.session().rights.LimitsRight = false;
    // The tables are marked present, so the missing right alone is what blocks the dialog.
    form.session().CashChecks = true;
    CashLimitsAction::ActionCashLimitsExecute(form);
    // The hook is cleared before the comparisons, because a failing QCOMPARE returns early and
    // would leave it set.
    ModalRunner::setHook({});
    QCOMPARE(opened, 0);
    QCOMPARE(messages.texts(), QStringList{"Доступ к этой информации для Вашей учетной записи запрещен."});
}

void TestCashLimits::actionNeedsTheRightAndTheTables_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("tables");
    QTest::newRow("both") << true << true;
    QTest::newRow("no right") << false << true;
    QTest::newRow("no tables") << true << false;
}

void TestCashLimits::actionNeedsTheRightAndTheTables()
{
    QFETCH(bool, right);
    QFETCH(bool, tables);
    TFormMain form{CompanySettings()};
    form.setLoginOnFirstShow(false);
    form.session().rights.LimitsRight = right;
    form.session().CashChecks = tables;
    form.updateActions();
    QAction *action = form.action("ActionCashLimits");
    QVERIFY(action);
    QCOMPARE(action->text(), QString("Лимиты остатков по банкам…"));
    QCOMPARE(action->isEnabled(), right && tables);
    // The enabled state of the menu action and ActionRules must agree: both need the right and the
    // tables.
    QCOMPARE(ActionRules::enabled(ActionRule::CashLimits, form.session()), right && tables);
}

void TestCashLimits::markupInABankNameShowsAsWritten()
{
    TestDb::exec(m_db, {"INSERT INTO cash_limits (PlantPrefix, BankName, MinBalance, LimitLevel, ValidFrom) VALUES ('AL', "
                        + SqlQuote(Markup) + ", 0, 'Stop', '2006-01-01')"});
    ScriptedMessages messages;
    TFormCashLimits dialog(m_c, m_session);
    dialog.load();
    QCOMPARE(dialog.ComboBank()->findText(Markup), 2);
    QCOMPARE(dialog.GridLimits()->item(0, 1)->text(), Markup);
    // No tooltip is set on the bank cell, so the markup reaches the user only as the cell's text.
    QCOMPARE(dialog.GridLimits()->item(0, 1)->data(Qt::ToolTipRole), QVariant());
    dialog.GridLimits()->setCurrentCell(0, 0);
    QCOMPARE(dialog.ComboBank()->currentText(), Markup);
    // The refusal names it as written (the message service shows plain text).
    dialog.ButAdd()->click();
    QCOMPARE(messages.texts(), QStringList{"Лимит уже есть: филиал AL, банк " + Markup
                                           + ", с 01.01.2006. Измените его или выберите другую дату."});
}

void TestCashLimits::loginFindsTheLimitsTable_data()
{
    QTest::addColumn<bool>("tables");
    QTest::newRow("with the tables") << true;
    QTest::newRow("without them") << false;
}

void TestCashLimits::loginFindsTheLimitsTable()
{
    QFETCH(bool, tables);
    // Without the tables, the test uses a fresh database that never got the cash-checks upgrade.
    const QString db = tables ? m_db : TestDb::createFresh("qt_cashlimits_plain");
    TDataModuleMySQL module;
    TestDb::connect(module.SQLConnection1(), db);
    TFormMain form{CompanySettings()};
    form.setLoginOnFirstShow(false);
    form.setDataModule(&module);
    CashLimitsAction::install(form);
    form.session().rights.LimitsRight = true;
    // The form checks the connected database on login; CashChecks, and with it the action's
    // enabled state, follow whether the limits table exists.
    emit form.loggedIn();
    QCOMPARE(form.session().CashChecks, tables);
    QCOMPARE(form.action("ActionCashLimits")->isEnabled(), tables);
    if (!tables)
        return;
    // The action opens the dialog with the rows of the table.
    TestDb::exec(m_db, {"INSERT INTO cash_limits (PlantPrefix, BankName, MinBalance, LimitLevel, ValidFrom) "
                        "VALUES ('KD', 'Аваль', 10, 'Warn', '2006-01-01')"});
    int rows = -1;
    // Reads the grid while the dialog runs modally, then rejects it so that trigger returns.
    ModalRunner::setHook([&rows](QDialog &dialog) {
        if (auto *limits = qobject_cast<TFormCashLimits *>(&dialog))
            rows = limits->GridLimits()->rowCount();
        return int(QDialog::Rejected);
    });
    form.action("ActionCashLimits")->trigger();
    ModalRunner::setHook({});
    QCOMPARE(rows, 1);
}

QTEST_MAIN(TestCashLimits)
#include "tst_cashlimits.moc"
