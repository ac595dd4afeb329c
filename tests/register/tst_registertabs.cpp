/*
 * Drives the register's three tabs (opening balances pivot, money movement, payment details) and
 * the day hub of the main window through real widgets, and checks each view against figures the
 * test computes itself with SQL on a separate admin connection. initTestCase clones the demo
 * database once, adds two login records with their server accounts, and writes the local ini. init
 * builds a fresh data module and main form for every case and installs the tabs, plus a modal hook
 * that fills the login and day dialogs from m_user and m_date; cleanup tears them down in reverse.
 * Most cases call login, then selectDay and often chooseBranch, before they inspect grids, labels
 * and actions.
 */
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "TestMailbox.h"
#include "components/ui/DataGrid.h"
#include "components/ui/DataSetModel.h"
#include "components/ui/GridTableView.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/DayData.h"
#include "data/FormatFloat.h"
#include "data/IniFile.h"
#include "data/SqlError.h"
#include "data/SqlText.h"
#include "register/PayRowDisplay.h"
#include "register/StartMoneyPivot.h"
#include "register/ui/GridNavigator.h"
#include "register/ui/MoneyMoveTab.h"
#include "register/ui/PayDataTab.h"
#include "register/ui/RegisterTabs.h"
#include "register/ui/StartMoneyTab.h"
#include "shell/LocalConfig.h"
#include "shell/TDataModuleMySQL.h"
#include "shell/WorkstationClock.h"
#include "shell/ui/ModalRunner.h"
#include "shell/ui/TFormDateSelect.h"
#include "shell/ui/TFormMain.h"
#include "shell/ui/TFormPassword.h"
#include "shell/ui/TFormWait.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUuid>
#include <QtTest>
#include <memory>

namespace {

// Name of the database cloned from the demo for this run; the clone, the grants, the admin
// connection and every form's data module all point at it.
const QString Db = QStringLiteral("qt_regtabs");
// Format mask for money texts: money() passes a query result through FormatFloat with it, so
// expected strings come out in the same form as the labels and footers.
const QString Money = QStringLiteral("### ### ##0.00");
// The one password of both test accounts; the modal hook types it into the login dialog.
const char *Password = "Rt-5$q";

// Account name for a kind, e.g. "all" gives "qtrt_all"; the same name goes into LevelList, the
// server accounts and the login dialog.
QString user(const char *kind)
{
    return QStringLiteral("qtrt_") + QLatin1String(kind);
}

// The right flags of LevelList, in the order levelRow writes their values; every name here must be
// a column of that table, or the INSERT fails.
const QStringList RightColumns{"StartMoneyTab", "MoneyMoveTab", "PayDataTab", "BankDataTab", "BankBalansTab",
                               "BudgetTab", "LogTab", "GraphQuery", "LocatePay", "EditPayData", "VisaFlag",
                               "ServiceFlag", "CashReportTab", "SalesReportTab", "ApproveRight", "PlusDataTab"};

// An access record with every right on, but those named in `off`.
QString levelRow(const QString &name, const QStringList &off, const QString &fam)
{
    // The values start with the quoted user name and access level 10, then one 0 or 1 per entry of
    // RightColumns in the same order, so the column list and the value list stay aligned.
    QStringList values{SqlQuote(name), QStringLiteral("10")};
    for (const QString &right : RightColumns)
        values << (off.contains(right) ? QStringLiteral("0") : QStringLiteral("1"));
    // The first name and patronymic are fixed literals and only the family name varies;
    // forbidPaymentThroughTheGrid expects LastWriter to be that family name followed by the
    // initials of the two literals.
    return QStringLiteral("INSERT INTO LevelList (UserName, AccessLevel, %1, RussFam, RussName, RussOtch) "
                          "VALUES (%2, %3, 'Петр', 'Сидорович')")
        .arg(RightColumns.join(", "), values.join(", "), SqlQuote(fam));
}

// Clock whose setLocalTime reports success without changing anything, so whatever the form asks of
// the workstation clock leaves the host's time as it is.
class NoClock : public WorkstationClock
{
public:
    bool setLocalTime(const QDateTime &) override { return true; }
};

} // namespace

// The register's three tabs and the day hub in the main window, logged in through the real login
// on a copy of the demo database. Each case that changes data works on a day of its own.
class TestRegisterTabs : public QObject
{
    Q_OBJECT
private slots:
    // Runs once for the whole test: database, accounts and the ini that every case shares.
    void initTestCase();
    // Runs before every case, including each data row of a data-driven case, so no form state
    // carries over from one case to the next.
    void init();
    void cleanup();

    void dayFillsTheViews();
    void captionsShowTheDayBeforeTheRefreshes();
    void branchChoice_data();
    void branchChoice();
    void forbiddenSwitchShowsForbiddenRows();
    void branchChangeDuringALoadWaitsForIt();
    void branchJump_data();
    void branchJump();
    void titleClickSortsExpenses_data();
    void titleClickSortsExpenses();
    void forbidPaymentThroughTheGrid();
    void codeEditedAndPostedByTheNavigator();
    void rowEditSavedWholeWhenLeft();
    void approveSendsTheNotice();
    void deleteDay();
    void autoRefreshWhileToday();
    void rightsLimitTheEditing();
    void layoutsKeptAndViewsClosedOnExit();
    void pivotForTheScreenWidth_data();
    void pivotForTheScreenWidth();

private:
    void login(const QString &name);
    void selectDay(const QDate &day);
    void chooseBranch(const QString &prefix);
    int rowOf(const DataSet &rows, const QString &field, const QVariant &value) const;
    QVariant scalar(const QString &sql);
    QString money(const QString &sql) { return FormatFloat(Money, scalar(sql).toDouble()); }
    QVariantList values(const DataSet &rows, const QString &field) const;
    int logCount(const QString &message);

    // Temporary directory for the local ini; QTemporaryDir removes it with its contents when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    // Path of the ini written once in initTestCase and handed to every new form in init.
    QString m_ini;
    // Twelve random characters put into the AL branch's mail address, so the mailbox search in
    // approveSendsTheNotice matches only this run's notice.
    QString m_token;
    // Connection of its own to the cloned database for expected values and direct checks,
    // independent of the form's data module.
    Connection m_admin;
    NoClock m_clock;
    // The module, the form and the scripted messages are created by init and destroyed by cleanup;
    // the form holds a pointer to the module, so it is reset first.
    std::unique_ptr<TDataModuleMySQL> m_module;
    std::unique_ptr<TFormMain> m_form;
    std::unique_ptr<ScriptedMessages> m_messages;
    // Set by init from RegisterTabs::install and not cleared by cleanup, so it is only usable
    // between init and cleanup.
    RegisterTabs *m_tabs = nullptr;
    // m_user and m_date are read by the modal hook when the login or the day dialog opens; login
    // and selectDay set them just before triggering the action.
    QString m_user;
    QDate m_date;
};

void TestRegisterTabs::initTestCase()
{
    // QStandardPaths now returns test-only locations, so files that the form saves through it stay
    // out of the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    TestDb::cloneDemo(Db);
    // Id128 gives the UUID as 32 hex digits without braces or dashes; the first 12 are kept.
    m_token = QUuid::createUuid().toString(QUuid::Id128).left(12);
    // Two login records, one with every right and one without EditPayData, ApproveRight and
    // PlusDataTab, plus the per-run mail address for the AL branch's contact.
    TestDb::exec(Db, {levelRow(user("all"), {}, "Иванов"),
                      levelRow(user("view"), {"EditPayData", "ApproveRight", "PlusDataTab"}, "Петров"),
                      "UPDATE plantlist SET XRContact = " + SqlQuote("al-" + m_token + "@kolobra.example")
                          + " WHERE SENDPREFIX = 'AL'"});
    // Server accounts for both names with the shared password, then the grants on the cloned
    // database they log in to.
    TestDb::createAccounts({user("all"), user("view")}, QString::fromLatin1(Password));
    TestDb::applyGrants(Db);
    // The admin connection opens after the data is in place, so all of its queries see the test
    // records.
    TestDb::connect(m_admin, Db);

    // The ini lives in the temporary directory; IniFile writes the company name, the mail settings
    // and the server address the form will read.
    m_ini = LocalConfig::pathIn(m_dir.path());
    IniFile ini(m_ini);
    ini.writeString("main", "CorpName", "ОАО \"Колобра\"");
    // The test mailbox's port, so the notice that the approval mails goes where TestMailbox reads
    // its messages.
    ini.writeInteger("main", "SmtpPort", TestMailbox::port());
    ini.writeString("main", "NoticeFrom", "treasury@kolobra.example");
    // Host and port of the test server, taken from TestDb so the form connects to the same server
    // as the admin connection.
    ini.writeString("MySQL", "CompName", TestDb::host());
    ini.writeInteger("MySQL", "Port", TestDb::port());
    ini.writeInteger("MySQL", "Version", 5);
}

void TestRegisterTabs::init()
{
    // A fresh message service per case, so shown texts and scripted answers never leak between
    // cases.
    m_messages = std::make_unique<ScriptedMessages>();
    // Every modal dialog goes through this hook instead of running: the login dialog gets m_user
    // and the password, the day dialog gets m_date, and both are accepted; any other dialog is
    // rejected.
    ModalRunner::setHook([this](QDialog &dialog) {
        if (auto *login = qobject_cast<TFormPassword *>(&dialog)) {
            login->EditLogin()->setText(m_user);
            login->EditPassword()->setText(QString::fromLatin1(Password));
            return int(QDialog::Accepted);
        }
        if (auto *day = qobject_cast<TFormDateSelect *>(&dialog)) {
            day->MonthCalendar1()->setSelectedDate(m_date);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    // The module is told the database name before the form is built around it, so the first login
    // goes to the clone.
    m_module = std::make_unique<TDataModuleMySQL>();
    m_module->SQLConnection1().SetConnectionParam("Database", Db);
    m_form = std::make_unique<TFormMain>(CompanySettings());
    // The first show opens no login dialog, since login() drives it; clock, ini path and module
    // must be set before the tabs are installed.
    m_form->setLoginOnFirstShow(false);
    m_form->setLocalIniPath(m_ini);
    m_form->setClock(&m_clock);
    m_form->setDataModule(m_module.get());
    // The wait window is parented to the form and is reached later through TFormWait::instance(),
    // as in branchChangeDuringALoadWaitsForIt.
    new TFormWait(m_form.get());
    // Installs the register's tabs into the form and returns them; a null result stops the case
    // here through QVERIFY.
    m_tabs = RegisterTabs::install(*m_form);
    QVERIFY(m_tabs);
    // The pivot's column rules follow the screen; the tests pick the width.
    m_tabs->startMoneyTab()->setScreenWidth([] { return 1280; });
    // Normal state at a fixed size, so grid layouts and grabbed images don't follow the host's
    // screen.
    m_form->setWindowState(Qt::WindowNoState);
    m_form->resize(1280, 900);
    m_form->show();
}

void TestRegisterTabs::cleanup()
{
    // The form goes before the module it points to; the hook is cleared after, so no dialog opened
    // during teardown reaches the lambda with stale members.
    m_form.reset();
    m_module.reset();
    ModalRunner::setHook(nullptr);
    m_messages.reset();
}

// Sets the name the hook will type, runs the login action and checks that the session took it; a
// second call on the same form switches users, as rightsLimitTheEditing does.
void TestRegisterTabs::login(const QString &name)
{
    m_user = name;
    m_form->ActionLoginExecute();
    QCOMPARE(m_form->session().UserName, name);
}

// Sets the date the hook will pick in the calendar, triggers the day selection and checks the
// session's current day.
void TestRegisterTabs::selectDay(const QDate &day)
{
    m_date = day;
    m_form->action("ActionDaySelect")->trigger();
    QCOMPARE(m_form->session().CurrentDay, day);
}

// The combo's index for a branch is the prefix's index in the session's PlantPrefixList; a prefix
// not in the list stops the case at the QVERIFY.
void TestRegisterTabs::chooseBranch(const QString &prefix)
{
    auto *combo = m_form->findChild<QComboBox *>("ComboBoxPlantName");
    const int index = m_form->session().PlantPrefixList.indexOf(prefix);
    QVERIFY(index >= 0);
    combo->setCurrentIndex(index);
    // setCurrentIndex by itself does not emit activated in Qt, so the signal is emitted by hand to
    // reach the form's handler as a user choice would.
    emit combo->activated(index);
    QCOMPARE(m_form->session().CurrentPlantPrefix, prefix);
}

// First row whose field, as trimmed text, equals the value's text, or -1 when none does; trimming
// copes with padded text, and numbers compare as text, so 2 matches "2".
int TestRegisterTabs::rowOf(const DataSet &rows, const QString &field, const QVariant &value) const
{
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.value(r, field).toString().trimmed() == value.toString())
            return r;
    return -1;
}

QVariant TestRegisterTabs::scalar(const QString &sql)
{
    const auto result = m_admin.fetch(sql);
    return result.rows.isEmpty() ? QVariant() : result.rows[0].value(0);
}

// Every row's value of one field, in the data set's current row order; titleClickSortsExpenses
// reads the order after a sort with it.
QVariantList TestRegisterTabs::values(const DataSet &rows, const QString &field) const
{
    QVariantList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.value(r, field);
    return out;
}

// Counts WorkLog records whose Message is exactly this text, so the double space some messages
// carry must match too.
int TestRegisterTabs::logCount(const QString &message)
{
    return scalar("SELECT COUNT(*) FROM WorkLog WHERE Message = " + SqlQuote(message)).toInt();
}

// A day selection fills the pivot, the movement grid and the details of all branches, with the
// sums the database holds.
void TestRegisterTabs::dayFillsTheViews()
{
    login(user("all"));
    selectDay(QDate(2006, 6, 5));
    // Filter on the selected day, reused by every query of this case.
    const QString day = "PAY_DATA = '2006-06-05'";

    // All three day captions show the same day, prefixed by "на".
    for (const char *name : {"LabelCurDateStart", "LabelCurDateDay", "LabelCurrentDay"})
        QCOMPARE(m_form->findChild<QLabel *>(name)->text(), QString("на 05.06.2006"));
    QCOMPARE(m_form->findChild<QLabel *>("LabelTab1Caption")->text(),
             QString("Остаток средств на расчетных счетах ОАО \"Колобра\""));
    QCOMPARE(m_form->findChild<QLabel *>("LabelTab2Caption")->text(), QString("Реестр платежей по ОАО \"Колобра\""));

    // The pivot: one row per open branch, one column per bank, the bank and branch totals.
    auto *pivot = m_form->findChild<DataGrid *>("DBGridEhStartMoney");
    QVERIFY(pivot);
    const DataSet &pivotRows = *pivot->dataSet();
    // One pivot row per branch whose OFF_FLAG is not 'True'.
    QCOMPARE(pivotRows.rowCount(), scalar("SELECT COUNT(*) FROM plantlist WHERE OFF_FLAG <> 'True'").toInt());
    // Bank columns are every bank but '<Income>', plus the name column and the total column; e.g.
    // 6 such banks give 8 columns.
    QCOMPARE(pivot->columnCount(), scalar("SELECT COUNT(*) FROM banklist WHERE BankName <> '<Income>'").toInt() + 2);
    QCOMPARE(pivot->frozenCols(), 1);
    QCOMPARE(pivot->footerText("PlantName"), QString("Итого по банку:"));
    // Sum of the day's opening balances on real banks, without '<Income>'; it is also expected as
    // the movement's StartSum footer and as the DBGridEh2 footer.
    const QString bankTotals = "SELECT SUM(START_SUM) FROM startmoney WHERE " + day + " AND BANK_NAME <> '<Income>'";
    QCOMPARE(pivot->footerText("TotalSum"), FormatFloat(StartMoneyPivot::cellFormat(), scalar(bankTotals).toDouble()));
    // Skips the name column and the total column; at the default width of 1280 the bank titles are
    // the full bank names that the query matches BANK_NAME against.
    for (int c = 1; c < pivot->columnCount() - 1; ++c) {
        const GridColumn &bank = pivot->columnAt(c);
        QCOMPARE(pivot->footerText(bank.field),
                 FormatFloat(StartMoneyPivot::cellFormat(),
                             scalar("SELECT SUM(START_SUM) FROM startmoney WHERE " + day
                                    + " AND BANK_NAME = " + SqlQuote(bank.title))
                                 .toDouble()));
    }
    // The LU branch's row, found by its long name; its TotalSum must equal the bank total
    // restricted to that prefix.
    const int lugansk = rowOf(pivotRows, "LongName", "Луганский хлебокомбинат");
    QVERIFY(lugansk >= 0);
    QCOMPARE(pivotRows.value(lugansk, "TotalSum").toDouble(), scalar(bankTotals + " AND PlantPrefix = 'LU'").toDouble());

    // The movement: allowed payments, expected income and the end balance per branch.
    auto *move = m_form->findChild<DataGrid *>("DBGridEhMoneyMove");
    QVERIFY(move);
    QCOMPARE(move->columnAt(0).title, QString("Хлебокомбинат"));
    // The movement's payment footer counts only allowed payments, Flags = 0, of every branch.
    QCOMPARE(move->footerText("PAY_SUM"), money("SELECT SUM(PAY_SUM) FROM daydata WHERE " + day + " AND Flags = 0"));
    QCOMPARE(move->footerText("IncomeSum"),
             money("SELECT SUM(START_SUM) FROM startmoney WHERE " + day + " AND BANK_NAME = '<Income>'"));
    QCOMPARE(move->footerText("StartSum"), money(bankTotals));
    const DataSet &moveRows = *move->dataSet();
    const int moveLugansk = rowOf(moveRows, "PlantName", "Луганский х/к");
    QVERIFY(moveLugansk >= 0);
    // StopSum is the branch's opening balances on every bank, '<Income>' included, minus its
    // allowed payments of any Level1.
    QCOMPARE(FormatValue(Money, moveRows.value(moveLugansk, "StopSum")),
             money("SELECT (SELECT SUM(START_SUM) FROM startmoney WHERE " + day + " AND PlantPrefix = 'LU')"
                   " - (SELECT SUM(PAY_SUM) FROM daydata WHERE " + day + " AND PlantPrefix = 'LU' AND Flags = 0)"));

    // The details of all branches: allowed expenses, the header sums.
    auto *expenses = m_form->findChild<DataGrid *>("DBGridEh1");
    QVERIFY(expenses);
    // The expenses grid holds rows with Level1 0 or 2; the Level1 1 rows go to the income grid
    // checked below.
    const QString allowedExpenses = " FROM daydata WHERE " + day + " AND Level1 IN (0, 2) AND Flags = 0";
    QCOMPARE(expenses->dataSet()->rowCount(), scalar("SELECT COUNT(*)" + allowedExpenses).toInt());
    QCOMPARE(expenses->footerText("PAY_SUM"), money("SELECT SUM(PAY_SUM)" + allowedExpenses));
    QCOMPARE(expenses->footerText("SUBJECT"), QString("Итого за день"));
    auto *income = m_form->findChild<DataGrid *>("DBGridEhDayIncome");
    QCOMPARE(income->dataSet()->rowCount(),
             scalar("SELECT COUNT(*) FROM daydata WHERE " + day + " AND Level1 = 1 AND Flags = 0").toInt());
    QCOMPARE(m_form->findChild<QLabel *>("LabelIncomeSum")->text(),
             money("SELECT SUM(START_SUM) FROM startmoney WHERE " + day + " AND BANK_NAME = '<Income>'"));
    // The day's remainder is every opening balance of the day, income included, minus the allowed
    // expenses.
    QCOMPARE(m_form->findChild<QLabel *>("LabelDayOstatok")->text(),
             money("SELECT (SELECT SUM(START_SUM) FROM startmoney WHERE " + day + ") - (SELECT SUM(PAY_SUM)"
                   + allowedExpenses + ")"));
    QCOMPARE(m_form->findChild<DataGrid *>("DBGridEh2")->footerText("START_SUM"), money(bankTotals));

    // Every row's KindCode is calculated; the hint follows the current row.
    const DataSet &rows = *expenses->dataSet();
    // A row with Level1 2 is made current first, since the hint follows the current row.
    const int row = rowOf(rows, "Level1", 2);
    QVERIFY(row >= 0);
    expenses->setCurrentRow(row);
    // KindCode joins the five levels with dots, e.g. levels 2, 7, 1, 0, 0 give "2.7.1.0.0".
    QCOMPARE(rows.value(row, "KindCode").toString(),
             QString("%1.%2.%3.%4.%5")
                 .arg(rows.value(row, "Level1").toInt())
                 .arg(rows.value(row, "Level2").toInt())
                 .arg(rows.value(row, "Level3").toInt())
                 .arg(rows.value(row, "Level4").toInt())
                 .arg(rows.value(row, "Level5").toInt()));
    QVERIFY(!expenses->hint().isEmpty());
    // The hint is exactly what PayRowDisplay builds for the current row, and it starts with that
    // row's trimmed Name1.
    QCOMPARE(expenses->hint(), PayRowDisplay::ClientDataSetDayDataAfterScroll(rows));
    QVERIFY(expenses->hint().startsWith(rows.value(row, "Name1").toString().trimmed()));
}

// The day captions change before the views refresh: a refresh that fails leaves them on the new day.
void TestRegisterTabs::captionsShowTheDayBeforeTheRefreshes()
{
    login(user("all"));
    // A log-view refresher that throws; the day selection still completes, and the error reaches
    // the user only as a message.
    m_form->dayRefreshers().add(DaySelection::Refresh::LogView, [] { throw SqlError("Refresh failed"); });
    selectDay(QDate(2006, 6, 5));
    QCOMPARE(m_messages->texts(), QStringList{"Refresh failed"});
    for (const char *name : {"LabelCurDateStart", "LabelCurDateDay", "LabelCurrentDay"})
        QCOMPARE(m_form->findChild<QLabel *>(name)->text(), QString("на 05.06.2006"));
}

void TestRegisterTabs::branchChoice_data()
{
    // Each row picks the control that chooses the branch and the branch's prefix.
    QTest::addColumn<bool>("byTabs");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("combo") << false << "LU";
    QTest::newRow("tab control") << true << "KD";
}

// A branch chosen in the combo or on the bottom tab control: its rows and sums, the approve button
// and the day deletion; "Все" goes back to every branch.
void TestRegisterTabs::branchChoice()
{
    QFETCH(bool, byTabs);
    QFETCH(QString, prefix);
    login(user("all"));
    selectDay(QDate(2006, 6, 5));
    auto *combo = m_form->findChild<QComboBox *>("ComboBoxPlantName");
    auto *tabs = m_form->findChild<QTabBar *>("TabControlPlantSelect");
    auto *approve = m_form->findChild<QPushButton *>("ButApprove");
    QAction *deleteDay = m_form->action("ActionDeleteDay");
    QVERIFY(combo && tabs && approve);
    // With every branch shown there is neither approve button nor day deletion; both need a single
    // branch.
    QVERIFY(approve->isHidden());
    QVERIFY(!deleteDay->isVisible());

    const int index = m_form->session().PlantPrefixList.indexOf(prefix);
    // The tab bar's tabs carry the prefixes at the same indexes as PlantPrefixList; choosing a tab
    // moves the combo along.
    if (byTabs) {
        QCOMPARE(tabs->tabText(index), prefix);
        tabs->setCurrentIndex(index);
        QCOMPARE(combo->currentIndex(), index);
    } else {
        chooseBranch(prefix);
        QCOMPARE(tabs->currentIndex(), 0); // the tab control does not follow the combo
    }
    QCOMPARE(m_form->session().CurrentPlantPrefix, prefix);
    const QString where = " FROM daydata WHERE PAY_DATA = '2006-06-05' AND PlantPrefix = " + SqlQuote(prefix)
                          + " AND Level1 IN (0, 2) AND Flags = 0";
    const DataSet &rows = *m_form->findChild<DataGrid *>("DBGridEh1")->dataSet();
    QCOMPARE(rows.rowCount(), scalar("SELECT COUNT(*)" + where).toInt());
    for (int r = 0; r < rows.rowCount(); ++r)
        QCOMPARE(rows.value(r, "PlantPrefix").toString().trimmed(), prefix);
    // IFNULL keeps the remainder a number when the branch has no allowed expenses, since SUM over
    // no rows is NULL and the subtraction would be NULL too.
    QCOMPARE(m_form->findChild<QLabel *>("LabelDayOstatok")->text(),
             money("SELECT (SELECT SUM(START_SUM) FROM startmoney WHERE PAY_DATA = '2006-06-05' AND PlantPrefix = "
                   + SqlQuote(prefix) + ") - (SELECT IFNULL(SUM(PAY_SUM), 0)" + where + ")"));
    QVERIFY(!approve->isHidden());
    // The action's visibility is recomputed only by updateActions, so it is called before each
    // check of it.
    m_form->updateActions();
    QVERIFY(deleteDay->isVisible() && deleteDay->isEnabled());

    // Back to every branch.
    if (byTabs) {
        // Index 0 is "Все", every branch, which leaves the session's prefix empty.
        tabs->setCurrentIndex(0);
    } else {
        combo->setCurrentIndex(0);
        emit combo->activated(0);
    }
    QCOMPARE(m_form->session().CurrentPlantPrefix, QString());
    QCOMPARE(rows.rowCount(),
             scalar("SELECT COUNT(*) FROM daydata WHERE PAY_DATA = '2006-06-05' AND Level1 IN (0, 2) AND Flags = 0")
                 .toInt());
    QVERIFY(approve->isHidden());
    m_form->updateActions();
    QVERIFY(!deleteDay->isVisible());
}

// "Включая запрещенные" loads the forbidden rows too, drawn red.
void TestRegisterTabs::forbiddenSwitchShowsForbiddenRows()
{
    login(user("all"));
    selectDay(QDate(2006, 6, 5));
    chooseBranch("KD");
    auto *grid = m_form->findChild<DataGrid *>("DBGridEh1");
    const DataSet &rows = *grid->dataSet();
    const QString where = " FROM daydata WHERE PAY_DATA = '2006-06-05' AND PlantPrefix = 'KD' AND Level1 IN (0, 2)";
    const int forbidden = scalar("SELECT COUNT(*)" + where + " AND Flags <> 0").toInt();
    // The case needs at least one forbidden KD row on this day; without one the switch would prove
    // nothing.
    QVERIFY(forbidden > 0);
    QCOMPARE(rows.rowCount(), scalar("SELECT COUNT(*)" + where + " AND Flags = 0").toInt());

    auto *box = m_form->findChild<QCheckBox *>("CheckBoxShowDisabledSum");
    QCOMPARE(box->text(), QString("Включая запрещенные"));
    // The click turns ShowForbidden on and reloads the day with the forbidden rows.
    box->click();
    QVERIFY(m_form->session().ShowForbidden);
    QCOMPARE(rows.rowCount(), scalar("SELECT COUNT(*)" + where).toInt());
    // A forbidden row, Flags 1: its SUBJECT cell reports red through CellColorRole and its Flags
    // cell reads "Запрещен".
    const int red = rowOf(rows, "Flags", 1);
    QVERIFY(red >= 0);
    const QModelIndex cell = grid->model()->index(red, grid->columnIndex("SUBJECT"));
    QCOMPARE(cell.data(DataSetModel::CellColorRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(grid->model()->index(red, grid->columnIndex("Flags")).data().toString(), QString("Запрещен"));
    // The forbidden payments count in the day's sums now.
    QCOMPARE(m_form->findChild<QLabel *>("LabelDayOstatok")->text(),
             money("SELECT (SELECT SUM(START_SUM) FROM startmoney WHERE PAY_DATA = '2006-06-05' AND PlantPrefix = 'KD')"
                   " - (SELECT SUM(PAY_SUM)" + where + ")"));

    // A second click turns the switch off, and the reload drops every forbidden row again.
    box->click();
    QVERIFY(!m_form->session().ShowForbidden);
    QCOMPARE(rowOf(rows, "Flags", 1), -1);
}

// A branch chosen while a reload runs (the load lets clicks through) is loaded after it, never
// inside it, and the wait window stays up until the end.
void TestRegisterTabs::branchChangeDuringALoadWaitsForIt()
{
    login(user("all"));
    selectDay(QDate(2006, 6, 5));
    DayData *dayData = m_tabs->dayData();
    auto *combo = m_form->findChild<QComboBox *>("ComboBoxPlantName");
    // Chooses a branch like chooseBranch but without its checks, since inside a running load the
    // session need not have changed yet.
    auto choose = [&](const QString &prefix) {
        const int index = m_form->session().PlantPrefixList.indexOf(prefix);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    bool asked = false;
    bool waitShownAfter = false;
    QObject context;
    // On a reset of the Ostatok data set during a DayData load, KD is picked once, as a click let
    // through by the load would, and the wait window's state is noted; the connection ends with
    // `context` at the end of the case.
    connect(dayData->SQLClientDataSetOstatok(), &DataSet::reset, &context, [&] {
        // `asked` keeps the handler from firing again when the KD load resets the same data set.
        if (asked || !dayData->isLoading())
            return;
        asked = true;
        choose("KD");
        waitShownAfter = TFormWait::instance()->isVisible();
    });
    // AL starts the load; by the time the call returns, the KD choice made inside it has been
    // loaded too, and the wait window is gone.
    choose("AL");
    QVERIFY(asked);
    QVERIFY(waitShownAfter);
    QVERIFY(!TFormWait::instance()->isVisible());
    QCOMPARE(m_form->session().CurrentPlantPrefix, QString("KD"));
    QCOMPARE(dayData->loadedPlantPrefix(), QString("KD"));
    const DataSet &rows = *m_form->findChild<DataGrid *>("DBGridEh1")->dataSet();
    QCOMPARE(rows.rowCount(), scalar("SELECT COUNT(*) FROM daydata WHERE PAY_DATA = '2006-06-05' AND PlantPrefix = 'KD'"
                                     " AND Level1 IN (0, 2) AND Flags = 0").toInt());
    for (int r = 0; r < rows.rowCount(); ++r)
        QCOMPARE(rows.value(r, "PlantPrefix").toString().trimmed(), QString("KD"));
}

void TestRegisterTabs::branchJump_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("rowField");
    QTest::addColumn<QString>("rowValue");
    QTest::addColumn<QString>("prefix");
    // Two movement rows, one name with "х/к" and one without, and a pivot row by full name; each
    // must lead to its prefix.
    QTest::newRow("movement, short name") << "DBGridEhMoneyMove" << "PlantName" << "Луганский х/к" << "LU";
    QTest::newRow("movement, no х/к") << "DBGridEhMoneyMove" << "PlantName" << "Аппарат управления" << "AP";
    QTest::newRow("pivot, full name") << "DBGridEhStartMoney" << "LongName" << "Краснолучский хлебокомбинат" << "KL";
}

// A click on a branch name opens "&3 Подробности" on that branch; a click elsewhere does nothing.
void TestRegisterTabs::branchJump()
{
    QFETCH(QString, grid);
    QFETCH(QString, rowField);
    QFETCH(QString, rowValue);
    QFETCH(QString, prefix);
    login(user("all"));
    selectDay(QDate(2006, 6, 5));
    auto *source = m_form->findChild<DataGrid *>(grid);
    QVERIFY(source);
    // The grid's grandparent is the page that holds it; that page is shown so the clicks land on a
    // visible view.
    QWidget *sourcePage = source->parentWidget()->parentWidget();
    m_form->PageControl1()->setCurrentWidget(sourcePage);
    const int row = rowOf(*source->dataSet(), rowField, rowValue);
    QVERIFY(row >= 0);

    // Any other column: nothing happens.
    GridTableView *view = source->view();
    // A cell of the last column, scrolled into view and clicked at the centre of its rectangle.
    const QModelIndex other = source->model()->index(row, source->columnCount() - 1);
    static_cast<QTableView *>(view)->scrollTo(other);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(other).center());
    QCOMPARE(m_form->PageControl1()->currentWidget(), sourcePage);
    QCOMPARE(m_form->session().CurrentPlantPrefix, QString());

    // The name column (frozen in the pivot).
    const QModelIndex name = source->model()->index(row, 0);
    // With a frozen column the name cell is drawn by the frozen view, so the click goes to that
    // view's viewport; the movement grid has none and takes the click on its main view.
    QTableView *nameView = source->frozenCols() > 0 ? view->frozenView() : static_cast<QTableView *>(view);
    nameView->scrollTo(name);
    QTest::mouseClick(nameView->viewport(), Qt::LeftButton, {}, nameView->visualRect(name).center());
    // The jump shows the details page, sets the session's branch, moves the combo to it, and
    // reloads the expenses for it.
    QCOMPARE(m_form->PageControl1()->currentWidget(), m_form->tabSheet("TabSheetPayData"));
    QCOMPARE(m_form->session().CurrentPlantPrefix, prefix);
    auto *combo = m_form->findChild<QComboBox *>("ComboBoxPlantName");
    QCOMPARE(combo->currentIndex(), m_form->session().PlantPrefixList.indexOf(prefix));
    const DataSet &rows = *m_form->findChild<DataGrid *>("DBGridEh1")->dataSet();
    QCOMPARE(rows.rowCount(), scalar("SELECT COUNT(*) FROM daydata WHERE PAY_DATA = '2006-06-05' AND PlantPrefix = "
                                     + SqlQuote(prefix) + " AND Level1 IN (0, 2) AND Flags = 0")
                                  .toInt());
}

void TestRegisterTabs::titleClickSortsExpenses_data()
{
    // Each row gives a column title and the SQL keys the same order must follow.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("keys");
    QTest::newRow("sum") << "Сумма" << "PAY_SUM";
    QTest::newRow("cost item") << "Статья затрат" << "Level1, Level2, Level3, Level4, Level5";
}

// A title click in either grid re-sorts the expenses.
void TestRegisterTabs::titleClickSortsExpenses()
{
    QFETCH(QString, title);
    QFETCH(QString, keys);
    login(user("all"));
    selectDay(QDate(2006, 6, 5));
    chooseBranch("RO");
    auto *grid = m_form->findChild<DataGrid *>("DBGridEh1");
    int column = -1;
    // The last column with that title wins; a missing title leaves -1 and stops the case at the
    // QVERIFY.
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnAt(c).title == title)
            column = c;
    QVERIFY(column >= 0);
    const int count = grid->dataSet()->rowCount();
    // The header signal is emitted directly, as a title click would emit it.
    emit grid->view()->horizontalHeader()->sectionClicked(column);
    const auto expected = m_admin.fetch("SELECT " + keys + " FROM daydata WHERE PAY_DATA = '2006-06-05' AND "
                                        "PlantPrefix = 'RO' AND Level1 IN (0, 2) AND Flags = 0 ORDER BY " + keys);
    QCOMPARE(grid->dataSet()->rowCount(), count);
    // Sorting keeps every row; the expected order comes from the server's ORDER BY on the same
    // keys.
    QCOMPARE(grid->dataSet()->rowCount(), expected.rows.size());
    // Rows with equal keys may come in either order; the keys must come as the server sorts them.
    const QStringList fields = keys.split(", ");
    // Keys compare as doubles, so a sum read as text or number matches either way.
    for (int r = 0; r < expected.rows.size(); ++r)
        for (int f = 0; f < fields.size(); ++f)
            QCOMPARE(grid->dataSet()->value(r, fields[f]).toDouble(), expected.rows[r].value(f).toDouble());

    // A title click in the income grid sorts the expenses too.
    auto *income = m_form->findChild<DataGrid *>("DBGridEhDayIncome");
    // After the NPP click in the income grid the expenses come in strictly rising NPP, so two
    // equal NPP values would fail too.
    emit income->view()->horizontalHeader()->sectionClicked(income->columnIndex("NPP"));
    const QVariantList nppAfter = values(*grid->dataSet(), "NPP");
    for (int i = 1; i < nppAfter.size(); ++i)
        QVERIFY(nppAfter[i - 1].toInt() < nppAfter[i].toInt());
}

// Forbidding a payment through the status drop-down: the row, its log record, and after the update
// timer's reload the row gone from the grid and from the sums.
void TestRegisterTabs::forbidPaymentThroughTheGrid()
{
    login(user("all"));
    const QDate day(2006, 6, 6);
    selectDay(day);
    chooseBranch("AN");
    auto *grid = m_form->findChild<DataGrid *>("DBGridEh1");
    const DataSet &rows = *grid->dataSet();
    // The lowest NPP among the branch's allowed rows with Level1 2 on this day.
    const int npp = scalar("SELECT MIN(NPP) FROM daydata WHERE PAY_DATA = '2006-06-06' AND PlantPrefix = 'AN'"
                           " AND Level1 = 2 AND Flags = 0").toInt();
    // The five levels before the edit, to show that forbidding a payment leaves its cost item
    // alone.
    const QVariantList levelsBefore = m_admin.fetch("SELECT Level1, Level2, Level3, Level4, Level5 FROM daydata WHERE "
                                                    "PAY_DATA = '2006-06-06' AND PlantPrefix = 'AN' AND NPP = "
                                                    + QString::number(npp)).rows[0].toList();
    const int row = rowOf(rows, "NPP", npp);
    QVERIFY(row >= 0);
    const int countBefore = rows.rowCount();
    const QString ostatokBefore = m_form->findChild<QLabel *>("LabelDayOstatok")->text();

    // The drop-down of the status column, set to "Запрещен" and posted with Enter.
    const QModelIndex status = grid->model()->index(row, grid->columnIndex("Flags"));
    // The status cell is made current before its editor opens.
    grid->view()->setCurrentIndex(status);
    grid->view()->edit(status);
    auto *editor = qobject_cast<QComboBox *>(grid->view()->indexWidget(status));
    QVERIFY(editor);
    // Item 0 is the allowed status and item 1 the forbidden one, which is stored as Flags 1.
    QCOMPARE(editor->itemText(0), QString("Разрешен"));
    QCOMPARE(editor->itemText(1), QString("Запрещен"));
    editor->setCurrentIndex(1);
    QTest::keyClick(editor, Qt::Key_Return);
    // Enter moved on to the row's last editable cell; the row is not saved before its edit ends.
    QCOMPARE(grid->currentField(), QString("LastWriter"));
    QCOMPARE(grid->currentRow(), row);
    QCOMPARE(scalar("SELECT Flags FROM daydata WHERE PAY_DATA = '2006-06-06' AND PlantPrefix = 'AN' AND NPP = "
                    + QString::number(npp)).toInt(), 0);
    // Enter on the last editable cell ends it.
    QTest::keyClick(grid->view(), Qt::Key_Return);
    // QTRY_VERIFY polls up to its default five seconds; the save sets ReloadRequestTime, and the
    // reload itself waits for the update timer.
    QTRY_VERIFY(m_form->session().ReloadRequestTime.isValid());

    const QString key = " FROM daydata WHERE PAY_DATA = '2006-06-06' AND PlantPrefix = 'AN' AND NPP = " + QString::number(npp);
    QCOMPARE(scalar("SELECT Flags" + key).toInt(), 1);
    // LastWriter is the logged-in user's family name and the initials of the fixed names from
    // levelRow.
    QCOMPARE(scalar("SELECT LastWriter" + key).toString().trimmed(), QString("Иванов П.С."));
    QCOMPARE(m_admin.fetch("SELECT Level1, Level2, Level3, Level4, Level5" + key).rows[0].toList(), levelsBefore);
    // The log text carries a double space after the status word and ends with the payment's NPP.
    QCOMPARE(logCount(QString("Запрещен  платеж филиала Антрацитовский хлебокомбинат от 06.06.2006 №%1").arg(npp)), 1);
    QVERIFY(m_form->session().ReloadRequestTime.isValid());
    QVERIFY(m_messages->shown.isEmpty());

    // The update timer reloads the day: the forbidden row leaves the grid and the sums.
    m_form->TimerUpdateViewTimer();
    // The reload clears the pending request and drops the forbidden row from the grid and from the
    // remainder.
    QVERIFY(!m_form->session().ReloadRequestTime.isValid());
    QCOMPARE(rows.rowCount(), countBefore - 1);
    QCOMPARE(rowOf(rows, "NPP", npp), -1);
    QVERIFY(m_form->findChild<QLabel *>("LabelDayOstatok")->text() != ostatokBefore);
    QCOMPARE(m_form->findChild<QLabel *>("LabelDayOstatok")->text(),
             money("SELECT (SELECT SUM(START_SUM) FROM startmoney WHERE PAY_DATA = '2006-06-06' AND PlantPrefix = 'AN')"
                   " - (SELECT SUM(PAY_SUM) FROM daydata WHERE PAY_DATA = '2006-06-06' AND PlantPrefix = 'AN'"
                   " AND Level1 IN (0, 2) AND Flags = 0)"));
    // A second tick has nothing to do.
    m_form->TimerUpdateViewTimer();
    QCOMPARE(rows.rowCount(), countBefore - 1);
}

// A code typed into the cost item column: refused with a message when malformed (nothing stored,
// the typed text stays), stored when posted with the navigator's "Сохранить изменения".
void TestRegisterTabs::codeEditedAndPostedByTheNavigator()
{
    login(user("all"));
    selectDay(QDate(2006, 6, 9));
    chooseBranch("SV");
    auto *grid = m_form->findChild<DataGrid *>("DBGridEh1");
    auto *navigator = m_form->findChild<GridNavigator *>("DBNavigator1");
    QVERIFY(navigator);
    QCOMPARE(navigator->button(GridNavigator::Post)->toolTip(), QString("Сохранить изменения"));
    QCOMPARE(navigator->button(GridNavigator::First)->toolTip(), QString("Первая запись"));
    const DataSet &rows = *grid->dataSet();
    // More than one row, so Last and First lead to different rows.
    QVERIFY(rows.rowCount() > 1);
    navigator->button(GridNavigator::Last)->click();
    QCOMPARE(grid->currentRow(), rows.rowCount() - 1);
    navigator->button(GridNavigator::First)->click();
    QCOMPARE(grid->currentRow(), 0);
    const int npp = rows.value(0, "NPP").toInt();
    const QString key = " FROM daydata WHERE PAY_DATA = '2006-06-09' AND PlantPrefix = 'SV' AND NPP = " + QString::number(npp);
    const QVariantList before = m_admin.fetch("SELECT Level1, Level2, Level3, Level4, Level5" + key).rows[0].toList();
    // Total WorkLog count before the edits, to show that a refused code writes no record.
    const int records = scalar("SELECT COUNT(*) FROM WorkLog").toInt();

    const QModelIndex code = grid->model()->index(0, grid->columnIndex("KindCode"));
    // Makes the code cell current, opens its line editor, types the text and presses the
    // navigator's post button.
    auto typeCode = [&](const QString &text) {
        grid->view()->setCurrentIndex(code);
        grid->view()->edit(code);
        auto *edit = qobject_cast<QLineEdit *>(grid->view()->indexWidget(code));
        QVERIFY(edit);
        edit->setText(text);
        navigator->button(GridNavigator::Post)->click();
    };
    // An empty level between dots is refused with an error titled "Ошибка"; nothing is stored, no
    // log record is written, and the cell keeps the typed text.
    typeCode("2..0.0.0");
    QCOMPARE(m_messages->texts(), QStringList{"Статья затрат указана неверно."});
    QCOMPARE(m_messages->shown[0].caption, QString("Ошибка"));
    QCOMPARE(m_admin.fetch("SELECT Level1, Level2, Level3, Level4, Level5" + key).rows[0].toList(), before);
    QCOMPARE(scalar("SELECT COUNT(*) FROM WorkLog").toInt(), records);
    QCOMPARE(code.data().toString(), QString("2..0.0.0"));

    // Spaces around a well-formed code are accepted; the levels are stored and no second message
    // appears.
    typeCode(" 2.7.1.0.0 ");
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_admin.fetch("SELECT Level1, Level2, Level3, Level4, Level5" + key).rows[0].toList(),
             (QVariantList{2, 7, 1, 0, 0}));
    // The log record names the row's status, still allowed since only the code changed.
    QCOMPARE(logCount(QString("Разрешен  платеж филиала Свердловский хлебокомбинат от 09.06.2006 №%1").arg(npp)), 1);
    // After the reload KindCode is rebuilt from the stored levels, without the typed spaces.
    m_form->TimerUpdateViewTimer();
    QCOMPARE(rows.value(rowOf(rows, "NPP", npp), "KindCode").toString(), QString("2.7.1.0.0"));
}

// Two cells of one row edited, then the row left: one UPDATE with both changes, one log record,
// and after the reload the cursor is on the same payment and column, not on the first row.
void TestRegisterTabs::rowEditSavedWholeWhenLeft()
{
    login(user("all"));
    selectDay(QDate(2006, 6, 8));
    chooseBranch("AN");
    auto *grid = m_form->findChild<DataGrid *>("DBGridEh1");
    const DataSet &rows = *grid->dataSet();
    QVERIFY(rows.rowCount() > 3);
    // Row 2 and its next row are used, so more than three rows are needed.
    const int row = 2;
    const int npp = rows.value(row, "NPP").toInt();
    const int nextNpp = rows.value(row + 1, "NPP").toInt();
    const QString key = " FROM daydata WHERE PAY_DATA = '2006-06-08' AND PlantPrefix = 'AN' AND NPP = " + QString::number(npp);
    const int records = scalar("SELECT COUNT(*) FROM WorkLog").toInt();

    // Both changes go through the model's setData, without an editor.
    QVERIFY(grid->model()->setData(grid->model()->index(row, grid->columnIndex("KindCode")), "2.7.1.0.0"));
    grid->setCurrentCell(row, "Flags");
    QVERIFY(grid->model()->setData(grid->model()->index(row, grid->columnIndex("Flags")), 1));
    // While the cursor stays on the row nothing is saved: no log record and Flags still 0 in the
    // table.
    QCOMPARE(scalar("SELECT COUNT(*) FROM WorkLog").toInt(), records);
    QCOMPARE(scalar("SELECT Flags" + key).toInt(), 0);

    // Leaving the row saves it, with both changes in one update and one log record; QTRY_COMPARE
    // waits for the save.
    grid->setCurrentCell(row + 1, "Flags");
    QTRY_COMPARE(scalar("SELECT COUNT(*) FROM WorkLog").toInt(), records + 1);
    QCOMPARE(scalar("SELECT Flags" + key).toInt(), 1);
    QCOMPARE(m_admin.fetch("SELECT Level1, Level2, Level3, Level4, Level5" + key).rows[0].toList(),
             (QVariantList{2, 7, 1, 0, 0}));
    // The cursor stays where the user put it, through the save and the day's reload.
    QCOMPARE(rows.value(grid->currentRow(), "NPP").toInt(), nextNpp);
    QCOMPARE(grid->currentField(), QString("Flags"));
    m_form->TimerUpdateViewTimer();
    QCOMPARE(rows.value(grid->currentRow(), "NPP").toInt(), nextNpp);
    QCOMPARE(grid->currentField(), QString("Flags"));
    // The reload writes no log record of its own.
    QCOMPARE(scalar("SELECT COUNT(*) FROM WorkLog").toInt(), records + 1);
}

// ButApprove with the question answered Yes: the allowed rows stamped, the notice mailed to the
// branch's address, both log records written.
void TestRegisterTabs::approveSendsTheNotice()
{
    login(user("all"));
    const QDate day(2006, 6, 7);
    selectDay(day);
    chooseBranch("AL");
    auto *approve = m_form->findChild<QPushButton *>("ButApprove");
    QVERIFY(!approve->isHidden());
    QCOMPARE(approve->text(), QString("Утвердить"));
    const QString where = " FROM daydata WHERE PAY_DATA = '2006-06-07' AND PlantPrefix = 'AL'";
    const int allowed = scalar("SELECT COUNT(*)" + where + " AND Flags = 0").toInt();
    const int forbidden = scalar("SELECT COUNT(*)" + where + " AND Flags = 1").toInt();
    QVERIFY(allowed > 0);
    // Integer percent of allowed rows, truncated: 9 allowed and 3 forbidden give 75, 2 and 1 give
    // 66.
    const int percent = allowed * 100 / (allowed + forbidden);
    // Clears the stamps first, so the count after the click counts only rows this approval
    // stamped.
    TestDb::exec(Db, {"UPDATE daydata SET ApproveTime = NULL WHERE PAY_DATA = '2006-06-07' AND PlantPrefix = 'AL'"});

    // The scripted answer to the question the approval asks; its default button must be No.
    m_messages->answer(MessageService::Button::Yes);
    approve->click();
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown[0].caption, QString("Утверждение заявки"));
    QCOMPARE(m_messages->shown[0].defaultButton, MessageService::Button::No);

    // Every allowed row of the branch's day is stamped with an approve time and the logged-in
    // writer.
    QCOMPARE(scalar("SELECT COUNT(*)" + where + " AND Flags = 0 AND ApproveTime IS NOT NULL"
                    " AND LastWriter = 'Иванов П.С.'").toInt(), allowed);
    // The notice body is matched exactly as the form writes it, percent included.
    const QString body = QString("PEECTP HA 07.06.2006 YTB. HA %1%").arg(percent);
    const QString address = "al-" + m_token + "@kolobra.example";
    QStringList mails;
    // Mail delivery may lag, so the mailbox is polled up to 50 times, 100 ms apart, for a message
    // to this run's address.
    for (int i = 0; i < 50 && mails.isEmpty(); ++i) {
        mails = TestMailbox::messagesContaining(TestMailbox::directory(), address);
        if (mails.isEmpty())
            QTest::qWait(100);
    }
    QCOMPARE(mails.size(), 1);
    QVERIFY(mails[0].contains(body));
    // One log record for the mail, with the address and the body, and one for the approval with
    // its percent.
    QCOMPARE(logCount("Mail to: " + address + " << " + body + " >> "), 1);
    QCOMPARE(logCount(QString("Заявка по филиалу Алчевский хлебокомбинат за 07.06.2006 утверждена на %1%").arg(percent)), 1);
    // The day was reloaded: the grid shows the stamps.
    const DataSet &rows = *m_form->findChild<DataGrid *>("DBGridEh1")->dataSet();
    QVERIFY(rows.rowCount() > 0);
    for (int r = 0; r < rows.rowCount(); ++r)
        QVERIFY(!rows.value(r, "ApproveTime").isNull());
    auto *grid = m_form->findChild<DataGrid *>("DBGridEh1");
    grid->setCurrentRow(0);
    // The cursor goes to row 0 and the last row is read, so the colour checked is that of a row
    // that is not current; a stamped row shows green (0, 128, 0).
    QCOMPARE(grid->model()->index(rows.rowCount() - 1, 1).data(DataSetModel::CellColorRole).value<QColor>(),
             QColor(0, 128, 0));
}

// ActionDeleteDay after "Yes": the branch's rows of the day gone, the others kept, the log record.
void TestRegisterTabs::deleteDay()
{
    login(user("all"));
    selectDay(QDate(2006, 6, 8));
    QAction *action = m_form->action("ActionDeleteDay");
    m_form->updateActions();
    QVERIFY(!action->isVisible());
    chooseBranch("KL");
    m_form->updateActions();
    QVERIFY(action->isVisible() && action->isEnabled());
    // Rows of other branches on this day and KL rows of other days; deleting the day must leave
    // all of them.
    const QString others = "SELECT COUNT(*) FROM daydata WHERE (PAY_DATA = '2006-06-08' AND PlantPrefix <> 'KL')"
                           " OR (PAY_DATA <> '2006-06-08' AND PlantPrefix = 'KL')";
    const int otherRows = scalar(others).toInt();

    // No keeps everything.
    m_messages->answer(MessageService::Button::No);
    action->trigger();
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown[0].caption, QString("УДАЛИТЬ ДАННЫЕ"));
    // The question text holds the branch's long name and the day between "\n\r" breaks, as the
    // form builds it.
    QCOMPARE(m_messages->shown[0].text,
             QString("Вы действительно хотите удалить данные\n\rпо филиалу Краснолучский хлебокомбинат\n\rза 08.06.2006 года?"));
    QVERIFY(scalar("SELECT COUNT(*) FROM daydata WHERE PAY_DATA = '2006-06-08' AND PlantPrefix = 'KL'").toInt() > 0);

    m_messages->answer(MessageService::Button::Yes);
    action->trigger();
    // Yes removes the branch's day from daydata, startmoney and constlog.
    for (const char *table : {"daydata", "startmoney", "constlog"})
        QCOMPARE(scalar(QString("SELECT COUNT(*) FROM %1 WHERE PAY_DATA = '2006-06-08' AND PlantPrefix = 'KL'")
                            .arg(QLatin1String(table)))
                     .toInt(),
                 0);
    QCOMPARE(scalar(others).toInt(), otherRows);
    // One log record of the deletion, kind 'Редактирование', tagged with the branch's prefix.
    QCOMPARE(scalar("SELECT COUNT(*) FROM WorkLog WHERE Message = 'Удалены данные по филиалу Краснолучский "
                    "хлебокомбинат за 08.06.2006' AND MessKind = 'Редактирование' AND PlantPrefix = 'KL'")
                 .toInt(),
             1);
    // The day view of the branch is empty now.
    QCOMPARE(m_form->findChild<DataGrid *>("DBGridEh1")->dataSet()->rowCount(), 0);
    // The view reloads empty and the remainder shows zero through the money mask.
    QCOMPARE(m_form->findChild<QLabel *>("LabelDayOstatok")->text(), QString("0.00"));
}

// The 15-minute timer reloads the day, the movement and the pivot only while the day is today.
void TestRegisterTabs::autoRefreshWhileToday()
{
    login(user("all"));
    // A past day, so CurrentDayIsToday stays false after the selection.
    selectDay(QDate(2006, 6, 2));
    chooseBranch("ST");
    auto *move = m_form->findChild<DataGrid *>("DBGridEhMoneyMove");
    auto *pivot = m_form->findChild<DataGrid *>("DBGridEhStartMoney");
    const DataSet &rows = *m_form->findChild<DataGrid *>("DBGridEh1")->dataSet();
    const int count = rows.rowCount();
    const QString movePay = move->footerText("PAY_SUM");
    // Behind the form's back: one allowed payment of 1234.5 for ST and 1000 more on one bank's
    // opening balance.
    TestDb::exec(Db, {"INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, SUBJECT, PAY_SUM, BANK, Level1, Level2, "
                      "Level3, Level4, Level5, Flags) VALUES ('ST', '2006-06-02', 900, 'ООО Тест', 'Проверка', 1234.5, "
                      "'ПУМБ', 2, 1, 0, 0, 0, 0)",
                      "UPDATE startmoney SET START_SUM = START_SUM + 1000 WHERE PAY_DATA = '2006-06-02' AND "
                      "PlantPrefix = 'ST' AND BANK_NAME = 'Укргазбанк'"});
    // Read after the change in the table but before any refresh, so it still holds the old total.
    const QString pivotTotal = pivot->footerText("TotalSum");

    // With a past day the auto refresh leaves the grid and the footers as they were.
    m_form->TimerAutoRefreshTimer(); // not today: nothing
    QCOMPARE(rows.rowCount(), count);
    QCOMPARE(move->footerText("PAY_SUM"), movePay);

    // The flag is set directly instead of moving the clock; the next tick then reloads the day,
    // the movement and the pivot.
    m_form->session().CurrentDayIsToday = true;
    m_form->TimerAutoRefreshTimer();
    // The reload brings the inserted row, the new payment sum and the raised bank total.
    QCOMPARE(rows.rowCount(), count + 1);
    QCOMPARE(move->footerText("PAY_SUM"),
             money("SELECT SUM(PAY_SUM) FROM daydata WHERE PAY_DATA = '2006-06-02' AND Flags = 0"));
    QVERIFY(move->footerText("PAY_SUM") != movePay);
    QVERIFY(pivot->footerText("TotalSum") != pivotTotal);
    QCOMPARE(pivot->footerText("TotalSum"),
             FormatFloat(StartMoneyPivot::cellFormat(),
                         scalar("SELECT SUM(START_SUM) FROM startmoney WHERE PAY_DATA = '2006-06-02' AND "
                                "BANK_NAME <> '<Income>'").toDouble()));
    // No message was shown during either tick.
    QVERIFY(m_messages->shown.isEmpty());
}

// Without EditPayData the payment grids are read-only; without ApproveRight there is no approve
// button; without PlusDataTab no income sub-tab.
void TestRegisterTabs::rightsLimitTheEditing()
{
    login(user("view"));
    selectDay(QDate(2006, 6, 5));
    chooseBranch("LU");
    auto *expenses = m_form->findChild<DataGrid *>("DBGridEh1");
    QVERIFY(expenses->dataSet()->rowCount() > 0);
    // None of the three editable fields can be edited without EditPayData.
    for (const char *field : {"KindCode", "Flags", "LastWriter"})
        QVERIFY(!(expenses->model()->flags(expenses->model()->index(0, expenses->columnIndex(field)))
                  & Qt::ItemIsEditable));
    QVERIFY(m_form->findChild<QPushButton *>("ButApprove")->isHidden());
    auto *details = m_form->findChild<QTabWidget *>("PageControlDetails");
    // Without PlusDataTab the income sub-tab is hidden in the details.
    QVERIFY(!details->isTabVisible(details->indexOf(m_form->findChild<QWidget *>("TabSheetDetailPlus"))));

    // The same form after a login with every right.
    login(user("all"));
    // The same grid and data set are read after the second login; the fuller rights make the three
    // fields editable.
    for (const char *field : {"KindCode", "Flags", "LastWriter"})
        QVERIFY(expenses->model()->flags(expenses->model()->index(0, expenses->columnIndex(field)))
                & Qt::ItemIsEditable);
    // These columns stay read-only even with every right.
    for (const char *field : {"NPP", "KOMU", "SUBJECT", "PAY_SUM", "BANK"})
        QVERIFY(!(expenses->model()->flags(expenses->model()->index(0, expenses->columnIndex(field)))
                  & Qt::ItemIsEditable));
    QVERIFY(details->isTabVisible(details->indexOf(m_form->findChild<QWidget *>("TabSheetDetailPlus"))));
    QCOMPARE(details->tabText(details->indexOf(m_form->findChild<QWidget *>("TabSheetDetailMinus"))), QString("Расходы"));
}

// Closing the window keeps the widths of the register's grids for the next start and closes the
// views' data sets.
void TestRegisterTabs::layoutsKeptAndViewsClosedOnExit()
{
    // The layout file is removed first, so the widths checked after the restart come only from
    // this case's save.
    const QString layoutFile = m_form->LayoutFileName();
    QFile::remove(layoutFile);
    // Exactly three grids keep their layout: the pivot, the movement and the expenses.
    QCOMPARE(m_form->gridLayouts().sections().size(), 3);
    for (const char *grid : {"DBGridEhStartMoney", "DBGridEhMoneyMove", "DBGridEh1"})
        QVERIFY2(m_form->gridLayouts().sections().contains(grid), grid);
    login(user("all"));
    selectDay(QDate(2006, 6, 5));
    auto *expenses = m_form->findChild<DataGrid *>("DBGridEh1");
    auto *move = m_form->findChild<DataGrid *>("DBGridEhMoneyMove");
    // Widths changed by 37 and 23 pixels, so the restored values can't be mistaken for the
    // defaults.
    const int komu = expenses->columnWidth("KOMU") + 37;
    const int start = move->columnWidth("StartSum") + 23;
    expenses->view()->horizontalHeader()->resizeSection(expenses->columnIndex("KOMU"), komu);
    move->view()->horizontalHeader()->resizeSection(move->columnIndex("StartSum"), start);
    // Closing saves the layouts and closes the data sets of all three views.
    m_form->close();
    QVERIFY(!move->dataSet()->isOpen());
    QVERIFY(!m_form->findChild<DataGrid *>("DBGridEhStartMoney")->dataSet()->isOpen());
    QVERIFY(!expenses->dataSet()->isOpen());

    // A new form and module over the same ini read the saved layout file, and the widths come
    // back.
    cleanup();
    init();
    QCOMPARE(m_form->findChild<DataGrid *>("DBGridEh1")->columnWidth("KOMU"), komu);
    QCOMPARE(m_form->findChild<DataGrid *>("DBGridEhMoneyMove")->columnWidth("StartSum"), start);
    // The file is removed again, so later cases start from the default widths.
    QFile::remove(layoutFile);
}

void TestRegisterTabs::pivotForTheScreenWidth_data()
{
    // One width on each side of 1020, where the pivot's narrow rules start.
    QTest::addColumn<int>("width");
    QTest::newRow("1280") << 1280;
    QTest::newRow("1000") << 1000;
}

// The narrow-screen rules of the pivot, and a look at the three tabs at that width (saved as PNG
// into QUILLARY_REGTABS_PNG when set).
void TestRegisterTabs::pivotForTheScreenWidth()
{
    QFETCH(int, width);
    // Below 1020 the narrow rules are expected: the short name title, a smaller first and last
    // column, 8-point Arial and shortened bank titles.
    const bool narrow = width < 1020;
    // The screen width the pivot sees comes from this function, overriding the 1280 set in init.
    m_tabs->startMoneyTab()->setScreenWidth([width] { return width; });
    m_form->resize(width, 740);
    login(user("all"));
    selectDay(QDate(2006, 6, 5));
    chooseBranch("LU");

    auto *pivot = m_form->findChild<DataGrid *>("DBGridEhStartMoney");
    QCOMPARE(pivot->columnAt(0).width, narrow ? 117 : 170);
    QCOMPARE(pivot->columnAt(0).title, narrow ? QString("Филиал") : QString("Хлебокомбинат"));
    QCOMPARE(pivot->columnAt(pivot->columnCount() - 1).width, narrow ? 80 : 95);
    QCOMPARE(pivot->font().family() == "Arial", narrow);
    if (narrow)
        QCOMPARE(pivot->font().pointSize(), 8);
    QStringList titles;
    for (int c = 1; c < pivot->columnCount() - 1; ++c)
        titles << pivot->columnAt(c).title;
    // The full bank titles are listed in the failure text, so a mismatch shows what the pivot
    // produced.
    QVERIFY2(titles.contains(narrow ? "Укргаз." : "Укргазбанк"), qPrintable(titles.join(", ")));
    const QFontMetrics metrics(pivot->font());
    for (int c = 1; c < pivot->columnCount() - 1; ++c) {
        const GridColumn &bank = pivot->columnAt(c);
        // Each bank column is as wide as the larger of the mask text plus 2 and its title plus 4,
        // less 6 when narrow; e.g. 60 and 70 pixels give max(62, 74) = 74, or 68 narrow.
        const int expected = qMax(metrics.horizontalAdvance("## ### ###") + 2, metrics.horizontalAdvance(bank.title) + 4)
                             - (narrow ? 6 : 0);
        QCOMPARE(bank.width, expected);
    }

    // Images are written only when the environment variable names a directory; otherwise the case
    // ends after the checks.
    const QString dir = qEnvironmentVariable("QUILLARY_REGTABS_PNG");
    if (dir.isEmpty())
        return;
    for (const char *tab : {"TabSheetStartMoney", "TabSheetMoneyMove", "TabSheetPayData"}) {
        m_form->PageControl1()->setCurrentWidget(m_form->tabSheet(tab));
        // The short wait lets the new page paint before the window is grabbed.
        QTest::qWait(50);
        QVERIFY(m_form->grab().save(QDir(dir).filePath(QString("%1_%2.png").arg(QLatin1String(tab)).arg(width))));
    }
    QWidget *strip = m_form->findChild<QTabBar *>("TabControlPlantSelect")->parentWidget();
    const QPixmap bottom = strip->grab();
    // The branch strip under the window is saved at twice its size.
    QVERIFY(bottom.scaled(bottom.size() * 2).save(QDir(dir).filePath(QString("bottom_%1.png").arg(width))));
}

// QTEST_MAIN provides main(), which builds the application and runs every private slot of the test
// in order.
QTEST_MAIN(TestRegisterTabs)
#include "tst_registertabs.moc"
