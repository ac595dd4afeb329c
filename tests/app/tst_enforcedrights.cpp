#include "../shell/DemoLogin.h"
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "bank/ui/BankTabs.h"
#include "budget/ui/BudgetTabs.h"
#include "cash/ui/CashReportTab.h"
#include "data/Connection.h"
#include "data/SqlText.h"
#include "register/ui/RegisterTabs.h"
#include "sales/ui/SalesTab.h"
#include "shell/LocalConfig.h"
#include "shell/ui/LogTab.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QDate Day(2006, 6, 5);
const QString Tag = QStringLiteral("er");
QString approver() { return QStringLiteral("qter_approver"); }
} // namespace

// The main window with every tab, for a login whose rights the server enforces: what its rights
// hide is not read, and what the server refuses is shown as an error.
class TestEnforcedRights : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void daySelectionReadsOnlyWhatTheRightsShow();
    void refusedStatementIsShownAsAnError();

private:
    void loginAndSelectDay(const QString &user);

    QString m_db = QStringLiteral("qt_enforcedrights");
    QTemporaryDir m_dir;
    DemoLogin::Script m_script;
    std::unique_ptr<DemoLogin::Window> m_window;
    std::unique_ptr<ScriptedMessages> m_messages;
};

void TestEnforcedRights::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    DemoLogin::create(m_db, Tag);
    // Payments and their approval, no bank, budget, log, cash or sales tab; a level above 0, so
    // the day selection would reload the bank views.
    TestDb::exec(m_db, {"INSERT INTO LevelList (UserName, AccessLevel, StartMoneyTab, MoneyMoveTab, PayDataTab, "
                        "PlusDataTab, ApproveRight, RussFam, RussName, RussOtch) VALUES ("
                        + SqlQuote(approver()) + ", 5, 1, 1, 1, 1, 1, 'Утвердитель', 'Иван', 'Ильич')"});
    TestDb::createAccounts({approver()}, QString::fromLatin1(LoginFixture::password()));
    TestDb::applyGrants(m_db);
    LoginFixture::writeLocalIni(LocalConfig::pathIn(m_dir.path()));
}

void TestEnforcedRights::init()
{
    m_script = DemoLogin::Script();
    ModalRunner::setHook([this](QDialog &d) { return m_script.answer(d); });
    m_messages = std::make_unique<ScriptedMessages>();
    m_window = std::make_unique<DemoLogin::Window>(m_db, LocalConfig::pathIn(m_dir.path()));
    TFormMain &form = *m_window->form;
    QVERIFY(RegisterTabs::install(form));
    QVERIFY(LogTab::install(form));
    QVERIFY(BankTabs::install(form));
    QVERIFY(CashReportTab::install(form));
    QVERIFY(SalesTab::install(form));
    QVERIFY(BudgetTabs::install(form));
}

void TestEnforcedRights::cleanup()
{
    m_window.reset();
    m_messages.reset();
    ModalRunner::setHook(nullptr);
}

void TestEnforcedRights::loginAndSelectDay(const QString &user)
{
    m_script.user = user;
    m_window->form->ActionLoginExecute();
    QCOMPARE(m_window->form->session().UserName, user);
    m_script.date = Day;
    m_window->form->action("ActionDaySelect")->trigger();
    QCOMPARE(m_window->form->session().CurrentDay, Day);
}

void TestEnforcedRights::daySelectionReadsOnlyWhatTheRightsShow()
{
    for (const QString &user : {approver(), DemoLogin::service(Tag)}) {
        loginAndSelectDay(user);
        QVERIFY(m_window->form->session().ServerRules);
        QVERIFY2(m_messages->shown.isEmpty(), qPrintable(user + ": " + m_messages->texts().join("; ")));
    }
}

void TestEnforcedRights::refusedStatementIsShownAsAnError()
{
    loginAndSelectDay(approver());
    // The month budget load is open to every login; the server refuses the calendar's table.
    m_messages->answer(MessageService::Button::No);
    m_window->form->action("ActionReloadBudMonth")->trigger();
    const QString shown = m_messages->texts().join("\n");
    QVERIFY2(shown.contains("command denied", Qt::CaseInsensitive), qPrintable(shown));
}

QTEST_MAIN(TestEnforcedRights)
#include "tst_enforcedrights.moc"
