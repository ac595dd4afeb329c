/*
 * Tests the main window against a database built by LoginFixture. It covers how a user's LevelList
 * rights show tabs, enable actions and reach controls inside tab pages. It also covers how logins,
 * day selection and closing change the session and write WorkLog records, and how the tool bar,
 * menus, timers and saved grid layouts behave. init installs a ModalRunner hook that passes every
 * modal dialog to DialogScript, which fills or rejects it and records its object name, so no
 * dialog blocks. Each test builds its own form through makeForm, and the data modules it makes
 * live in m_modules until cleanup, so they outlive the form. init also clears WorkLog and the
 * saved layout file, so counts and layouts start empty.
 */
#include "LoginFixture.h"
#include "RecordingMessages.h"
#include "TestDb.h"
#include "data/ComputationGuard.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/IniFile.h"
#include "data/SqlError.h"
#include "shell/LocalConfig.h"
#include "shell/TDataModuleMySQL.h"
#include "shell/ui/HeaderLayout.h"
#include "shell/ui/ModalRunner.h"
#include "shell/ui/TFormDateSelect.h"
#include "shell/ui/TFormMain.h"
#include "shell/ui/TFormPassword.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QStatusBar>
#include <QtTest>

using namespace LoginFixture;

namespace {
// Object names of the main tab pages in tab order. visibleTabs lists them in the same order, so
// comparisons depend on it.
const QStringList allTabs{"TabSheetStartMoney", "TabSheetMoneyMove", "TabSheetPayData", "TabSheetBankInfo",
                          "TabSheetBalansChange", "TabSheetBudget", "TabSheetLog", "TabSheetCashReport",
                          "TabSheetBudMonth", "TabSheetSales"};
// The actions whose enabled state follows a right. enabledRightActions walks them in this order.
const QStringList rightActions{"ActionOstCheck", "ActionAdvQuery", "ActionSendMessage", "ActionMacroExpert",
                               "ActionPrintOstatok", "ActionPrintMoneyMove", "ActionPrintAdvData",
                               "ActionPrintBankLines", "ActionPrintBalans", "ActionPrintBudget",
                               "ActionPrintCashReport", "ActionPrintBudMonth"};

// How the test answers the modal dialogs, and which ones were shown.
struct DialogScript {
    bool acceptLogin = true;
    QString user;
    QString password = QString::fromLatin1(LoginFixture::password());
    // Day dialogs are rejected unless a test asks otherwise, so a login run does not pick a day by
    // accident.
    bool acceptDate = false;
    QDate date;
    QStringList shown;
    QString proposed; // what the login dialog showed as the name

    // Returns the dialog's result code for ModalRunner. The login dialog gets the scripted name
    // and password, and the day dialog gets the scripted date. Any other dialog is rejected.
    int answer(QDialog &dialog)
    {
        shown << dialog.objectName();
        if (auto *login = qobject_cast<TFormPassword *>(&dialog)) {
            // Read before the name is overwritten, so a test can check which user name the dialog
            // offered.
            proposed = login->EditLogin()->text();
            if (!acceptLogin)
                return QDialog::Rejected;
            login->EditLogin()->setText(user);
            login->EditPassword()->setText(password);
            return QDialog::Accepted;
        }
        if (auto *day = qobject_cast<TFormDateSelect *>(&dialog)) {
            if (!acceptDate)
                return QDialog::Rejected;
            day->MonthCalendar1()->setSelectedDate(date);
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }
};

// Creates a named child so the form can find it with findChild. It adds the child to the parent's
// layout only when the parent has one, so children of layout-less panels are left for the form to
// place.
template <class W>
W *add(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    if (parent->layout())
        parent->layout()->addWidget(w);
    return w;
}

// Stand-ins for the controls later tabs put into their pages.
void installTabControls(TFormMain &form)
{
    auto *pay = new QWidget;
    new QVBoxLayout(pay);
    auto *panel = add<QWidget>(pay, "PanelComboBox");
    panel->setMinimumHeight(30);
    // A child of a panel with no layout, so only the form sets its geometry (layoutHandlers
    // expects x 10 and width 280).
    auto *combo = new QComboBox(panel);
    combo->setObjectName("ComboBoxPlantName");
    add<QPushButton>(pay, "ButApprove");
    add<QTableView>(pay, "DBGridEh1");
    add<QTableView>(pay, "DBGridEhDayIncome");
    auto *details = add<QTabWidget>(pay, "PageControlDetails");
    auto *plus = new QWidget;
    plus->setObjectName("TabSheetDetailPlus");
    details->addTab(new QWidget, "Платежи");
    details->addTab(plus, "Поступления");
    add<QTabBar>(pay, "TabControlPlantSelect");
    form.installTabContent("TabSheetPayData", pay);

    auto *log = new QWidget;
    new QVBoxLayout(log);
    add<QLabel>(log, "LabelLogKindLabel");
    add<QComboBox>(log, "ComboBoxLogKind");
    add<QComboBox>(log, "ComboBoxLogPlant");
    form.installTabContent("TabSheetLog", log);

    auto *balans = new QWidget;
    new QVBoxLayout(balans);
    auto *top = add<QWidget>(balans, "PanelBalansTop");
    top->setMinimumHeight(30);
    auto *holder = new QComboBox(top);
    holder->setObjectName("ComboBoxBankBalansHolder");
    // A fixed width of 100 lets layoutHandlers compute the centred position.
    holder->resize(100, 24);
    form.installTabContent("TabSheetBalansChange", balans);

    auto *budMonth = new QWidget;
    new QVBoxLayout(budMonth);
    add<QComboBox>(budMonth, "ComboBoxBudMonth");
    auto *months = add<QComboBox>(budMonth, "ComboBoxBudMonthM");
    // Months 1 to 12 in order, so index month − 1 is the current month.
    for (int m = 1; m <= 12; ++m)
        months->addItem(QString::number(m));
    auto *years = add<QComboBox>(budMonth, "ComboBoxBudMonthY");
    // Years from 2005 on, so the form can select the current year by its text.
    for (int y = 2005; y <= 2040; ++y)
        years->addItem(QString::number(y));
    form.installTabContent("TabSheetBudMonth", budMonth);

    auto *budget = new QWidget;
    new QVBoxLayout(budget);
    add<QComboBox>(budget, "ComboBoxBudgetTarget");
    form.installTabContent("TabSheetBudget", budget);
    auto *cash = new QWidget;
    new QVBoxLayout(cash);
    add<QComboBox>(cash, "ComboBoxCashTarget");
    form.installTabContent("TabSheetCashReport", cash);
}

// Uses isTabVisible and not widget visibility, because most forms are never shown.
QStringList visibleTabs(const TFormMain &form)
{
    QStringList out;
    for (int i = 0; i < form.PageControl1()->count(); ++i)
        if (form.PageControl1()->isTabVisible(i))
            out << form.PageControl1()->widget(i)->objectName();
    return out;
}

QStringList enabledRightActions(const TFormMain &form)
{
    QStringList out;
    for (const QString &name : rightActions)
        if (form.action(name)->isEnabled())
            out << name;
    return out;
}
} // namespace

// The main window: rights, login, closing, tabs, tool bar, timers and layouts.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rightsShowTabsAndActions_data();
    void rightsShowTabsAndActions();
    void rightsReachTheControlsOfTabs_data();
    void rightsReachTheControlsOfTabs();
    void branchSelectorsIndexForIndex();
    void failedHolderQueryLeavesTheAllUnitsItem();
    void secondLoginReplacesTheSessionCancelKeepsIt();
    void failedSecondLoginLeavesNoRights();
    void failedConnectionClosesTheWindow();
    void firstShowingRunsLoginThenDaySelection();
    void daySelectionSetsTheDay();
    void closingWritesTheExitRecord();
    void printButtonFollowsTheShownTab();
    void toolBarToggle();
    void menusAndToolBarOrder();
    void macroExpertToggles();
    void timersDoNothingWithoutADay();
    void timersWaitForAComputation();
    void gridLayoutsSurviveARestart();
    void layoutHandlers();

private:
    std::unique_ptr<TFormMain> makeForm(bool withDataModule = true);
    void loginAs(TFormMain &form, const QString &user);
    void setOnlyRight(const QString &column);
    int logCount(const QString &message);

    QString m_db = QStringLiteral("qt_shell_main");
    QTemporaryDir m_dir;
    QString m_ini;
    Connection m_admin;
    FakeClock m_clock;
    DialogScript m_script;
    std::unique_ptr<RecordingMessages> m_messages;
    std::vector<std::unique_ptr<TDataModuleMySQL>> m_modules;
};

void TestMainWindow::initTestCase()
{
    // Test mode sends standard locations such as the layout file's folder to test folders, not the
    // user's real ones.
    QStandardPaths::setTestModeEnabled(true);
    LoginFixture::create(m_db, "mw");
    TestDb::connect(m_admin, m_db);
    // The local ini lives in a temporary folder that is removed when the test object goes.
    m_ini = LocalConfig::pathIn(m_dir.path());
}

void TestMainWindow::init()
{
    // Removes the layout file a previous test saved, so forms start with their designed columns.
    QFile::remove(QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath("Quillary.INI"));
    m_admin.execute("DELETE FROM WorkLog");
    writeLocalIni(m_ini);
    m_script = DialogScript();
    // Every modal dialog the form opens goes to the script, which answers at once.
    ModalRunner::setHook([this](QDialog &d) { return m_script.answer(d); });
    m_messages = std::make_unique<RecordingMessages>();
    m_clock = FakeClock();
}

void TestMainWindow::cleanup()
{
    ModalRunner::setHook(nullptr);
    m_messages.reset();
    // Modules are cleared only after the test's form is gone, so the form never holds a dangling
    // module.
    m_modules.clear();
}

std::unique_ptr<TFormMain> TestMainWindow::makeForm(bool withDataModule)
{
    // Each form gets its own settings, and the automatic login on first show is turned off so
    // tests drive login themselves.
    auto form = std::make_unique<TFormMain>(CompanySettings());
    form->setLoginOnFirstShow(false);
    form->setLocalIniPath(m_ini);
    // Timers read this clock, which tests can reset in init.
    form->setClock(&m_clock);
    if (withDataModule) {
        m_modules.push_back(std::make_unique<TDataModuleMySQL>());
        // Points the fresh module at the test database before the form can log in through it.
        m_modules.back()->SQLConnection1().SetConnectionParam("Database", m_db);
        form->setDataModule(m_modules.back().get());
    }
    return form;
}

void TestMainWindow::loginAs(TFormMain &form, const QString &user)
{
    m_script.user = user;
    // ActionLoginExecute opens the login dialog, which the script fills with this user.
    form.ActionLoginExecute();
}

// Sets the named right column to 1 and every other right column to 0 for the editable user. An
// empty name or "*" matches no column and clears every right.
void TestMainWindow::setOnlyRight(const QString &column)
{
    QStringList sets;
    for (const QString &c : rightColumns())
        sets << c + " = " + (c == column ? "1" : "0");
    m_admin.execute("UPDATE LevelList SET " + sets.join(", ") + " WHERE UserName = " + SqlQuote(editable()));
}

int TestMainWindow::logCount(const QString &message)
{
    // Counts records with exactly this message, the way the login and exit tests check their
    // records.
    return m_admin.fetch("SELECT COUNT(*) FROM WorkLog WHERE Message = " + SqlQuote(message)).rows[0][0].toInt();
}

void TestMainWindow::rightsShowTabsAndActions_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QStringList>("actions");
    // With no right, no tab is visible and no right-bound action is enabled.
    QTest::newRow("none") << "" << QStringList() << QStringList();
    QTest::newRow("StartMoneyTab") << "StartMoneyTab" << QStringList{"TabSheetStartMoney"} << QStringList();
    QTest::newRow("MoneyMoveTab") << "MoneyMoveTab" << QStringList{"TabSheetMoneyMove"} << QStringList();
    QTest::newRow("PayDataTab") << "PayDataTab" << QStringList{"TabSheetPayData"} << QStringList();
    // The bank data right enables six actions, covering messages, macro analysis and four print
    // actions.
    QTest::newRow("BankDataTab") << "BankDataTab" << QStringList{"TabSheetBankInfo"}
                                 << QStringList{"ActionSendMessage", "ActionMacroExpert", "ActionPrintOstatok",
                                                "ActionPrintMoneyMove", "ActionPrintAdvData", "ActionPrintBankLines"};
    QTest::newRow("BankBalansTab") << "BankBalansTab" << QStringList{"TabSheetBalansChange"}
                                   << QStringList{"ActionPrintBalans"};
    // One budget right shows both the budget tab and the payment calendar tab, with their two
    // print actions.
    QTest::newRow("BudgetTab") << "BudgetTab" << QStringList{"TabSheetBudget", "TabSheetBudMonth"}
                               << QStringList{"ActionPrintBudget", "ActionPrintBudMonth"};
    QTest::newRow("LogTab") << "LogTab" << QStringList{"TabSheetLog"} << QStringList();
    QTest::newRow("CashReportTab") << "CashReportTab" << QStringList{"TabSheetCashReport"}
                                   << QStringList{"ActionPrintCashReport"};
    QTest::newRow("SalesReportTab") << "SalesReportTab" << QStringList{"TabSheetSales"} << QStringList();
    QTest::newRow("GraphQuery") << "GraphQuery" << QStringList() << QStringList{"ActionOstCheck"};
    QTest::newRow("LocatePay") << "LocatePay" << QStringList() << QStringList{"ActionAdvQuery"};
    // The all-rights user sees every tab and every right-bound action.
    QTest::newRow("all") << "*" << allTabs << rightActions;
}

void TestMainWindow::rightsShowTabsAndActions()
{
    QFETCH(QString, right);
    QFETCH(QStringList, tabs);
    QFETCH(QStringList, actions);
    auto form = makeForm();
    // Before any login the tabs keep their designed visibility.
    QCOMPARE(visibleTabs(*form), allTabs);
    setOnlyRight(right);
    // "*" names no column, so this row logs in as the user whose rights are all set.
    loginAs(*form, right == "*" ? allRights() : editable());
    // Any message box means the login went wrong, and its texts are shown in the failure.
    QVERIFY2(m_messages->shown.isEmpty(), qPrintable(m_messages->texts().join("; ")));
    QCOMPARE(visibleTabs(*form), tabs);
    QCOMPARE(enabledRightActions(*form), actions);
    // Actions without a right are always there.
    for (const char *always : {"ActionDaySelect", "ActionLogin", "ActionExit", "ActionHelpOnWork", "ActionHelpAbout",
                               "ActionShowToolbar", "ActionDBGridExport", "ActionReloadBudMonth",
                               "ActionPrintSalesSvod", "ActionPrintSalesPlant", "ActionPrintSalesMonth"})
        QVERIFY2(form->action(always)->isEnabled(), always);
}

void TestMainWindow::rightsReachTheControlsOfTabs_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("on");
    QTest::newRow("EditPayData") << "EditPayData" << true;
    QTest::newRow("ServiceFlag") << "ServiceFlag" << true;
    QTest::newRow("PlusDataTab") << "PlusDataTab" << true;
    QTest::newRow("ApproveRight") << "ApproveRight" << true;
    QTest::newRow("none") << "" << false;
}

void TestMainWindow::rightsReachTheControlsOfTabs()
{
    QFETCH(QString, right);
    QFETCH(bool, on);
    auto form = makeForm();
    installTabControls(*form);
    setOnlyRight(right);
    loginAs(*form, editable());
    const auto *grid = form->findChild<QTableView *>("DBGridEh1");
    const auto *income = form->findChild<QTableView *>("DBGridEhDayIncome");
    // Only EditPayData makes the two grids on the details page editable.
    const bool editable = right == "EditPayData";
    QCOMPARE(grid->editTriggers() != QAbstractItemView::NoEditTriggers, editable);
    QCOMPARE(income->editTriggers() != QAbstractItemView::NoEditTriggers, editable);
    const bool service = right == "ServiceFlag";
    // ServiceFlag shows the log category combo and its label, which stay hidden otherwise.
    QCOMPARE(!form->findChild<QWidget *>("ComboBoxLogKind")->isHidden(), service);
    QCOMPARE(!form->findChild<QWidget *>("LabelLogKindLabel")->isHidden(), service);
    const auto *details = form->findChild<QTabWidget *>("PageControlDetails");
    // Tab 1 of the details control is the incoming payments page, shown only with PlusDataTab.
    QCOMPARE(details->isTabVisible(1), right == "PlusDataTab");

    // The approve button: only with the right, and only while one branch is chosen.
    auto *button = form->findChild<QPushButton *>("ButApprove");
    auto *combo = form->findChild<QComboBox *>("ComboBoxPlantName");
    // Index 0 is the all-units item, and with it the approve button stays hidden whatever the
    // rights are.
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(button->isHidden());
    // Choosing a single branch and asking the form to recheck shows the button only with
    // ApproveRight.
    combo->setCurrentIndex(2);
    form->UpdateApproveButton();
    QCOMPARE(!button->isHidden(), right == "ApproveRight");
    Q_UNUSED(on);

    // Deleting a day: EditPayData, a branch and a day from 2000 on; hidden otherwise.
    QAction *del = form->action("ActionDeleteDay");
    // With no branch and no day in the session, the delete action is hidden.
    QVERIFY(!del->isVisible());
    form->session().CurrentPlantPrefix = "AL";
    form->session().CurrentDay = QDate(2008, 3, 5);
    // Changing the session does not update the actions, so updateActions has to be called to
    // reread it.
    form->updateActions();
    QCOMPARE(del->isVisible(), editable);
    QCOMPARE(del->isEnabled(), editable);
}

void TestMainWindow::branchSelectorsIndexForIndex()
{
    auto form = makeForm();
    installTabControls(*form);
    auto *plant = form->findChild<QComboBox *>("ComboBoxPlantName");
    // Counts index changes from here on, so that filling the combos at login can be checked to
    // emit none.
    QSignalSpy changes(plant, &QComboBox::currentIndexChanged);
    loginAs(*form, allRights());
    const Session &s = form->session();
    // The all-units caption comes first, then the branch names in the fixture's order, including
    // one with an apostrophe.
    const QStringList names{s.AllUnitsCaption, "Алмазный", "Головной", "Чайка", "Ель'ский"};
    QCOMPARE(s.AllUnitsCaption, QString("Все подразделения ОАО \"Колобра\""));
    for (const char *name : {"ComboBoxPlantName", "ComboBoxLogPlant", "ComboBoxCashTarget", "ComboBoxBudgetTarget",
                             "ComboBoxBudMonth"}) {
        const auto *combo = form->findChild<QComboBox *>(name);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        QCOMPARE(items, names);
        QCOMPARE(combo->currentIndex(), 0);
    }
    const auto *tabs = form->findChild<QTabBar *>("TabControlPlantSelect");
    QStringList tabTexts;
    for (int i = 0; i < tabs->count(); ++i)
        tabTexts << tabs->tabText(i);
    // The branch tab bar shows prefixes, with "Все" in front for every branch.
    QCOMPARE(tabTexts, (QStringList{"Все", "AL", "BR", "CH", "EE"}));
    // Index i of every branch combo maps to entry i here; index 0 is the empty prefix.
    QCOMPARE(s.PlantPrefixList, (QStringList{"", "AL", "BR", "CH", "EE"}));
    QCOMPARE(s.PlantOkpoList, (QStringList{"111, 555", "111", "305012", "", "555"}));
    QCOMPARE(form->findChild<QComboBox *>("ComboBoxBudMonthM")->currentIndex(), QDate::currentDate().month() - 1);
    QCOMPARE(form->findChild<QComboBox *>("ComboBoxBudMonthY")->currentText(),
             QString::number(QDate::currentDate().year()));
    const auto *holders = form->findChild<QComboBox *>("ComboBoxBankBalansHolder");
    // The holder combo has the all-units item plus the holders that AccountList returns.
    QCOMPARE(holders->count(), 3);
    QCOMPARE(holders->itemText(1), QString("А-Холдер"));
    // Filling is no choice of the user.
    QCOMPARE(changes.count(), 0);

    // After a second login the combos show all branches while the branch on show stays.
    plant->setCurrentIndex(2);
    form->session().CurrentPlantPrefix = "BR";
    loginAs(*form, allRights());
    QCOMPARE(plant->currentIndex(), 0);
    QCOMPARE(plant->count(), 5);
    QCOMPARE(form->session().CurrentPlantPrefix, QString("BR"));
}

// The holder combo and its code list start again from the all-units item before the query runs,
// so a failing query leaves them matching, not the previous login's holders.
void TestMainWindow::failedHolderQueryLeavesTheAllUnitsItem()
{
    auto form = makeForm();
    installTabControls(*form);
    loginAs(*form, allRights());
    const auto *holders = form->findChild<QComboBox *>("ComboBoxBankBalansHolder");
    QCOMPARE(holders->count(), 3);

    // Renaming the table makes the holder query fail during the second login.
    m_admin.execute("RENAME TABLE AccountList TO AccountListAway");
    // Renames the table back when the test ends, even if a comparison fails first.
    auto restore = qScopeGuard([this] { m_admin.execute("RENAME TABLE AccountListAway TO AccountList"); });
    bool failed = false;
    try {
        loginAs(*form, allRights());
    } catch (const SqlError &) {
        failed = true;
    }
    QVERIFY(failed);
    // Only the all-units item is left, and the code list holds one empty code, so index and list
    // still agree.
    QCOMPARE(holders->count(), 1);
    QCOMPARE(holders->itemText(0), form->session().AllUnitsCaption);
    QCOMPARE(holders->currentIndex(), 0);
    QCOMPARE(form->session().BalansHolderOkpoList, QStringList{QString()});
}

void TestMainWindow::secondLoginReplacesTheSessionCancelKeepsIt()
{
    auto form = makeForm();
    loginAs(*form, allRights());
    QCOMPARE(form->session().AccessLevel, 10);
    QCOMPARE(logCount("Зарегистрирован пользователь Иванов П.С."), 1);

    m_script.acceptLogin = false;
    // A rejected dialog leaves the user, rights, open connection and visible tabs as they were.
    loginAs(*form, noRights());
    QCOMPARE(form->session().UserName, allRights());
    QCOMPARE(form->session().AccessLevel, 10);
    QVERIFY(m_modules.back()->SQLConnection1().isOpen());
    QCOMPARE(visibleTabs(*form), allTabs);

    m_script.acceptLogin = true;
    // The second login is accepted this time, so the user without rights replaces the first user.
    loginAs(*form, noRights());
    // The dialog proposed the last name that connected.
    QCOMPARE(m_script.proposed, allRights());
    QCOMPARE(form->session().UserName, noRights());
    QCOMPARE(form->session().UserFIO, QString("Петров П.."));
    // The new user has no rights, so every tab hides.
    QCOMPARE(visibleTabs(*form), QStringList());
    QCOMPARE(logCount("Зарегистрирован пользователь Петров П.."), 1);
    // The accepted name is saved as the default for the next login dialog.
    QCOMPARE(LocalConfig(m_ini).defaultUserName(), noRights());
}

// A second login whose later steps fail must not run on with the previous user's rights.
void TestMainWindow::failedSecondLoginLeavesNoRights()
{
    auto form = makeForm();
    installTabControls(*form);
    loginAs(*form, allRights());
    QCOMPARE(visibleTabs(*form), allTabs);

    m_admin.execute("RENAME TABLE AccountList TO AccountListAway");
    auto restore = qScopeGuard([this] { m_admin.execute("RENAME TABLE AccountListAway TO AccountList"); });
    // The login throws partway through, after the new user is set.
    QVERIFY_THROWS_EXCEPTION(SqlError, loginAs(*form, noRights()));
    const Session &s = form->session();
    // The new name is kept, but the access level, full name and every right are cleared, so
    // nothing runs with the previous user's rights.
    QCOMPARE(s.UserName, noRights());
    QCOMPARE(s.AccessLevel, 0);
    QCOMPARE(s.UserFIO, QString());
    QVERIFY(!s.rights.StartMoneyTab && !s.rights.EditPayData && !s.rights.ApproveRight && !s.rights.ServiceFlag);
    QCOMPARE(visibleTabs(*form), QStringList());
    QVERIFY(!form->action("ActionOstCheck")->isEnabled());
    QVERIFY(!form->action("ActionAdvQuery")->isEnabled());
}

void TestMainWindow::failedConnectionClosesTheWindow()
{
    // A preset default name, to check that a failed connection does not overwrite it.
    IniFile(m_ini).writeString("MySQL", "DefaultUserName", "before");
    auto form = makeForm();
    QSignalSpy closed(form.get(), &TFormMain::closed);
    QSignalSpy days(form.get(), &TFormMain::daySelected);
    m_script.user = allRights();
    // A wrong password makes the connection fail.
    m_script.password = "wrong";
    m_script.acceptDate = true;
    m_script.date = QDate(2008, 3, 5);
    form->show();
    // Calls FormShow directly because the automatic login on first show is turned off.
    form->FormShow();
    // Exactly one message box, the connection error, captioned "Внимание".
    QCOMPARE(m_messages->texts(), QStringList{"Не могу подключиться к SQL-серверу."});
    QCOMPARE(m_messages->shown[0].caption, QString("Внимание"));
    // The window closes once and hides, and the day dialog is never shown.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!form->isVisible());
    QCOMPARE(m_script.shown, QStringList{"FormPassword"});
    QCOMPARE(days.count(), 0);
    QCOMPARE(LocalConfig(m_ini).defaultUserName(), QString("before"));
    // No login means no registration record.
    QCOMPARE(m_admin.fetch("SELECT COUNT(*) FROM WorkLog").rows[0][0].toInt(), 0);
}

void TestMainWindow::firstShowingRunsLoginThenDaySelection()
{
    auto form = makeForm();
    m_script.acceptLogin = false;
    // The login is rejected and the day dialog is rejected by default, so no day is set.
    form->FormShow();
    // A cancelled login does not stop the day selection.
    QCOMPARE(m_script.shown, (QStringList{"FormPassword", "FormDateSelect"}));
    QVERIFY(!form->session().CurrentDay.isValid());

    // The first showing of the window starts both by itself.
    auto shown = makeForm();
    // With this on, show() itself starts the login and then the day selection.
    shown->setLoginOnFirstShow(true);
    m_script.shown.clear();
    shown->show();
    // QTRY_COMPARE keeps processing events until the list matches, because the dialogs may start
    // after show() returns.
    QTRY_COMPARE(m_script.shown, (QStringList{"FormPassword", "FormDateSelect"}));
}

void TestMainWindow::daySelectionSetsTheDay()
{
    auto bare = makeForm(false);
    bare->ActionDaySelectExecute();
    QVERIFY(m_script.shown.isEmpty()); // no data module, no dialog

    auto form = makeForm();
    QSignalSpy days(form.get(), &TFormMain::daySelected);
    m_script.acceptDate = true;
    m_script.date = QDate(2008, 3, 5);
    // Triggering the action runs the same handler as ActionDaySelectExecute.
    form->action("ActionDaySelect")->trigger();
    QCOMPARE(form->session().CurrentDay, QDate(2008, 3, 5));
    // 5 March 2008 is not today, so the session marks the day as not today.
    QVERIFY(!form->session().CurrentDayIsToday);
    QCOMPARE(days.count(), 1);
    m_script.date = QDate::currentDate();
    form->ActionDaySelectExecute();
    QVERIFY(form->session().CurrentDayIsToday);
    m_script.acceptDate = false;
    // A rejected dialog keeps the current day and sends no signal, so the count stays at 2.
    form->ActionDaySelectExecute();
    QCOMPARE(form->session().CurrentDay, QDate::currentDate());
    QCOMPARE(days.count(), 2);
}

void TestMainWindow::closingWritesTheExitRecord()
{
    {
        // Before a login nothing is written.
        auto form = makeForm();
        // Closing a form that never logged in writes no exit record.
        form->close();
        QCOMPARE(m_admin.fetch("SELECT COUNT(*) FROM WorkLog").rows[0][0].toInt(), 0);
    }
    auto form = makeForm();
    loginAs(*form, allRights());
    QSignalSpy shutdown(form.get(), &TFormMain::dataShutdownRequested);
    // Exiting writes one security record with no DataDate, RedLine 0 and an empty branch prefix,
    // under the user's name.
    form->action("ActionExit")->trigger();
    const auto r = m_admin.fetch("SELECT MessKind, DataDate, UserName, RedLine, PlantPrefix FROM WorkLog WHERE Message = "
                                 + SqlQuote("Пользователь Иванов П.С. завершил работу с программой."));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0][0].toString(), QString("Безопасность"));
    QVERIFY(r.rows[0][1].isNull());
    QCOMPARE(r.rows[0][2].toString(), allRights());
    QCOMPARE(r.rows[0][3].toInt(), 0);
    QCOMPARE(r.rows[0][4].toString(), QString(""));
    // The exit also closes the connection and the plant list data set.
    QVERIFY(!m_modules.back()->SQLConnection1().isOpen());
    QVERIFY(!m_modules.back()->SQLClientDataSetPlantList().isOpen());
    // The shutdown request may come more than once, so only "at least one" is required.
    QVERIFY(shutdown.count() >= 1);
}

void TestMainWindow::printButtonFollowsTheShownTab()
{
    auto form = makeForm();
    // The tool bar's print button, whose default action follows the tab on show.
    QToolButton *button = form->ToolButton2();
    // The page shown at start is the details page, and the button prints it.
    QCOMPARE(form->PageControl1()->currentWidget()->objectName(), QString("TabSheetPayData"));
    QCOMPARE(button->defaultAction()->objectName(), QString("ActionPrintAdvData"));
    // Tabs with their own print action switch the button to it. The log and sales tabs keep
    // whatever the previous tab set, so the log prints the start money report after that tab and
    // the details report after the details tab.
    const QList<QPair<QString, QString>> steps{
        {"TabSheetStartMoney", "ActionPrintOstatok"},   {"TabSheetLog", "ActionPrintOstatok"},
        {"TabSheetSales", "ActionPrintOstatok"},        {"TabSheetBudMonth", "ActionPrintBudMonth"},
        {"TabSheetBankInfo", "ActionPrintBankLines"},   {"TabSheetBalansChange", "ActionPrintBalans"},
        {"TabSheetBudget", "ActionPrintBudget"},        {"TabSheetCashReport", "ActionPrintCashReport"},
        {"TabSheetMoneyMove", "ActionPrintMoneyMove"},  {"TabSheetPayData", "ActionPrintAdvData"},
        {"TabSheetLog", "ActionPrintAdvData"},
    };
    QSignalSpy shown(form.get(), &TFormMain::tabShown);
    for (const auto &step : steps) {
        form->PageControl1()->setCurrentWidget(form->tabSheet(step.first));
        QCOMPARE(button->defaultAction()->objectName(), step.second);
        // Each change of page sends tabShown with the page's object name.
        QCOMPARE(shown.takeLast().at(0).toString(), step.first);
    }
}

void TestMainWindow::toolBarToggle()
{
    auto form = makeForm(false);
    QAction *toggle = form->action("ActionShowToolbar");
    QVERIFY(toggle->isCheckable());
    // The tool bar starts shown, and each trigger flips the check state and the tool bar's
    // visibility together.
    QVERIFY(toggle->isChecked());
    QVERIFY(!form->ToolBar1()->isHidden());
    toggle->trigger();
    QVERIFY(!toggle->isChecked());
    QVERIFY(form->ToolBar1()->isHidden());
    toggle->trigger();
    QVERIFY(toggle->isChecked());
    QVERIFY(!form->ToolBar1()->isHidden());
}

void TestMainWindow::menusAndToolBarOrder()
{
    auto form = makeForm(false);
    QStringList menus;
    for (QAction *a : form->menuBar()->actions())
        menus << a->text();
    QCOMPARE(menus, (QStringList{"Реестр", "Печать", "Дата промотра", "Анализ", "Сервис", "Справка"}));
    // Lists a menu as object names, with "-" for separators and "[text]" for submenus.
    const auto items = [](QMenu *menu) {
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? "-" : a->menu() ? "[" + a->text() + "]" : a->objectName());
        return out;
    };
    const auto menuAt = [&](int i) { return form->menuBar()->actions().at(i)->menu(); };
    QCOMPARE(items(menuAt(0)), (QStringList{"ActionLogin", "-", "ActionSendMessage", "-", "ActionExit"}));
    QCOMPARE(items(menuAt(1)), (QStringList{"ActionPrintOstatok", "ActionPrintMoneyMove", "ActionPrintAdvData", "-",
                                            "ActionPrintBankLines", "ActionPrintBalans", "ActionPrintBudget", "-",
                                            "ActionPrintCashReport", "ActionPrintBudMonth", "[Отчет по продажам]"}));
    QCOMPARE(items(menuAt(3)), (QStringList{"ActionOstCheck", "ActionAdvQuery", "-", "ActionMacroExpert"}));
    QCOMPARE(items(menuAt(4)), (QStringList{"ActionShowToolbar", "ActionDBGridExport", "-", "ActionDeleteDay", "-",
                                            "ActionReloadBudMonth", "-", "ActionCashLimits"}));
    QStringList bar;
    for (QAction *a : form->ToolBar1()->actions()) {
        if (a->isSeparator())
            bar << "-";
        else if (QWidget *w = form->ToolBar1()->widgetForAction(a); w && w->objectName() == "ToolButton2")
            bar << "ToolButton2";
        else
            bar << a->objectName();
    }
    QCOMPARE(bar, (QStringList{"ActionDaySelect", "-", "ToolButton2", "-", "ActionOstCheck", "ActionAdvQuery", "-",
                               "ActionSendMessage", "-", "ActionHelpOnWork", "ActionHelpAbout", "-", "ActionExit"}));
    // F1 opens help on work. Ctrl+F1 and Alt+F1 both open About.
    QCOMPARE(form->action("ActionHelpOnWork")->shortcut(), QKeySequence(Qt::Key_F1));
    QCOMPARE(form->action("ActionHelpAbout")->shortcuts(),
             (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_F1), QKeySequence(Qt::ALT | Qt::Key_F1)}));
    QCOMPARE(form->action("ActionExit")->text(), QString("Вы&xод"));
    QCOMPARE(form->windowTitle(), QString("Реестр платежей 2.33"));
    QStringList captions;
    for (int i = 0; i < form->PageControl1()->count(); ++i)
        captions << form->PageControl1()->tabText(i);
    // Tabs one to nine get & accelerators 1 to 9, and the sales tab has none.
    QCOMPARE(captions, (QStringList{"&1 Остатки на начало дня", "&2 Движение за день", "&3 Подробности",
                                    "&4 Банковксие выписки", "&5 Изменения баланса", "&6 Бюджет", "&7 Журнал работы",
                                    "&8 Отчет по кассе", "&9 Платежный календарь", "Продажи"}));
    // The two day actions exist but are on no menu.
    QVERIFY(form->action("ActionStartDay") && form->action("ActionStopDay"));
    // The only associated object is the form itself, so the action is on no menu or tool bar.
    QVERIFY(form->action("ActionStartDay")->associatedObjects().size() == 1);
    // Hints are tooltips; pointing at a menu item or button writes nothing into the status bar.
    for (QAction *a : form->findChildren<QAction *>())
        QVERIFY2(a->statusTip().isEmpty(), qPrintable(a->objectName()));
    form->action("ActionOstCheck")->hover();
    // Hovering an action leaves the status bar empty, because no action has a status tip.
    QCOMPARE(form->statusBar()->currentMessage(), QString());
}

void TestMainWindow::macroExpertToggles()
{
    auto form = makeForm(false);
    QAction *toggle = form->action("ActionMacroExpert");
    QMdiSubWindow *sub = form->macroExpertSubWindow();
    QCOMPARE(sub->windowTitle(), QString("Макроэкономический анализ"));
    // Enabled by hand because no login has given the right.
    toggle->setEnabled(true);
    toggle->trigger();
    // Checked, the macro analysis window is maximized and the centre panel is hidden. Unchecked,
    // the window is minimized and the panel comes back.
    QVERIFY(toggle->isChecked());
    QVERIFY(form->PanelCenterView()->isHidden());
    QVERIFY(sub->isMaximized());
    toggle->trigger();
    QVERIFY(!toggle->isChecked());
    QVERIFY(!form->PanelCenterView()->isHidden());
    QVERIFY(sub->isMinimized());
}

void TestMainWindow::timersDoNothingWithoutADay()
{
    auto form = makeForm();
    QSignalSpy refresh(form.get(), &TFormMain::autoRefreshRequested);
    QSignalSpy reload(form.get(), &TFormMain::reloadDayRequested);
    QSignalSpy messages(form.get(), &TFormMain::messageCheckRequested);
    for (const char *name : {"TimerAutoRefresh", "TimerUpdateView", "TimerMessageCheck"})
        QVERIFY2(form->findChild<QTimer *>(name)->isActive(), name);
    // The intervals are 15 minutes for auto refresh, a quarter second for view updates and one
    // minute for message checks.
    QCOMPARE(form->findChild<QTimer *>("TimerAutoRefresh")->interval(), 900000);
    QCOMPARE(form->findChild<QTimer *>("TimerUpdateView")->interval(), 250);
    QCOMPARE(form->findChild<QTimer *>("TimerMessageCheck")->interval(), 60000);

    form->TimerAutoRefreshTimer();
    form->TimerUpdateViewTimer();
    form->TimerMessageCheckTimer(); // not connected
    // Without a login, a day or a pending reload, no tick sends anything.
    QCOMPARE(refresh.count() + reload.count() + messages.count(), 0);

    // Auto refresh runs only while the current day is today, so yesterday gives no signal.
    form->session().CurrentDay = QDate::currentDate().addDays(-1);
    form->session().CurrentDayIsToday = false;
    form->TimerAutoRefreshTimer();
    QCOMPARE(refresh.count(), 0);
    form->session().CurrentDay = QDate::currentDate();
    form->session().CurrentDayIsToday = true;
    form->TimerAutoRefreshTimer();
    QCOMPARE(refresh.count(), 1);

    // A pending reload request makes the next update tick send one reload and clear the request.
    // The second tick then has nothing to send.
    form->session().ReloadRequestTime = QDateTime::currentDateTime();
    form->TimerUpdateViewTimer();
    form->TimerUpdateViewTimer();
    QCOMPARE(reload.count(), 1);
    QVERIFY(!form->session().ReloadRequestTime.isValid());

    // Message checks need a logged-in user.
    loginAs(*form, noRights());
    form->TimerMessageCheckTimer();
    QCOMPARE(messages.count(), 1);
}

void TestMainWindow::timersWaitForAComputation()
{
    auto form = makeForm();
    QSignalSpy refresh(form.get(), &TFormMain::autoRefreshRequested);
    QSignalSpy reload(form.get(), &TFormMain::reloadDayRequested);
    QSignalSpy messages(form.get(), &TFormMain::messageCheckRequested);
    loginAs(*form, noRights());
    form->session().CurrentDay = QDate::currentDate();
    form->session().CurrentDayIsToday = true;
    {
        // A computation that pumps events: every tick that comes meanwhile waits.
        bool running = false;
        // While the guard lives, a computation is running, and ticks only note that they are owed.
        ComputationGuard guard(running);
        form->TimerMessageCheckTimer();
        form->TimerAutoRefreshTimer();
        form->session().ReloadRequestTime = QDateTime::currentDateTime();
        form->TimerUpdateViewTimer();
        QCOMPARE(refresh.count() + reload.count() + messages.count(), 0);
        // The reload request is kept for later, not dropped.
        QVERIFY(form->session().ReloadRequestTime.isValid());
    }
    // The first update tick after it runs each of them once.
    form->TimerUpdateViewTimer();
    QCOMPARE(reload.count(), 1);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(refresh.count(), 1);
    form->TimerUpdateViewTimer();
    QCOMPARE(reload.count() + messages.count() + refresh.count(), 3);
}

void TestMainWindow::gridLayoutsSurviveARestart()
{
    // Builds a start money grid with three columns in the form and registers it, so its column
    // widths are saved on close and restored when registered.
    auto makeGrid = [](TFormMain &form) {
        auto *view = new QTableView;
        view->setObjectName("DBGridEhStartMoney");
        auto *model = new QStandardItemModel(2, 3, view);
        view->setModel(model);
        form.installTabContent("TabSheetStartMoney", view);
        HeaderLayout::registerView(form.gridLayouts(), view);
        return view;
    };
    int designed = 0;
    {
        auto form = makeForm(false);
        QVERIFY(form->LayoutFileName().endsWith("/Quillary.INI"));
        // No layout file exists until a form closes.
        QVERIFY(!QFile::exists(form->LayoutFileName()));
        QTableView *view = makeGrid(*form);
        designed = view->horizontalHeader()->sectionSize(0);
        view->horizontalHeader()->resizeSection(0, 141);
        view->horizontalHeader()->resizeSection(2, 77);
        form->close();
        // Closing the form wrote the changed column widths to the layout file.
        QVERIFY(QFile::exists(form->LayoutFileName()));
    }
    {
        auto form = makeForm(false);
        QTableView *view = makeGrid(*form);
        // A new form restores both saved widths once the grid is registered.
        QCOMPARE(view->horizontalHeader()->sectionSize(0), 141);
        QCOMPARE(view->horizontalHeader()->sectionSize(2), 77);
        QVERIFY(QFile::remove(form->LayoutFileName()));
    }
    // Without the file the grids keep their designed columns.
    auto form = makeForm(false);
    // With the file removed, column 0 gets its designed width again.
    QCOMPARE(makeGrid(*form)->horizontalHeader()->sectionSize(0), designed);
}

void TestMainWindow::layoutHandlers()
{
    auto form = makeForm(false);
    installTabControls(*form);
    // Shown so that resizes reach the form's layout handlers.
    form->show();
    auto *panel = form->findChild<QWidget *>("PanelComboBox");
    panel->resize(300, 30);
    // The plant combo fills the 300-wide panel less 10 on each side: x 10 and width 280.
    QCOMPARE(form->findChild<QWidget *>("ComboBoxPlantName")->geometry().x(), 10);
    QCOMPARE(form->findChild<QWidget *>("ComboBoxPlantName")->width(), 280);
    auto *top = form->findChild<QWidget *>("PanelBalansTop");
    top->resize(301, 30);
    // A panel on a hidden page is laid out when its page is shown.
    form->PageControl1()->setCurrentWidget(form->tabSheet("TabSheetBalansChange"));
    auto *holder = form->findChild<QWidget *>("ComboBoxBankBalansHolder");
    // The holder is centred when its hidden page is shown: (301 − 100) / 2 = 100 with integer
    // division.
    QCOMPARE(holder->x(), (top->width() - holder->width()) / 2);
    top->resize(301, 30);
    // Resizing to the same size keeps the holder centred at 100.
    QCOMPARE(holder->x(), 100);
}

// Widgets are built here, so this needs a full application object, not the GUI-less main of the
// log view test.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
