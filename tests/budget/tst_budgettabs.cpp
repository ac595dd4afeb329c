/*
 * Drives the budget tab and the payment calendar tab of the main window through a scripted login,
 * then checks what they show against queries run on the admin connection. Each test gets an
 * emptied bud_month table, a new window, and scripted answers for dialogs and messages; init
 * installs them and cleanup removes them. login() then picks the fixed day. Several tests use
 * InsidePump to run checks, or second starts, while a reload or computation is still pumping
 * events, and so prove that ComputationGuard refuses re-entry and disables the controls meanwhile.
 * Others grab the pixels of a selected cell through selectedCellInk to check the colour rules as
 * actually drawn.
 */
#include "../shell/DemoLogin.h"
#include "ScriptedMessages.h"
#include "MonthChecks.h"
#include "TestDb.h"
#include "budget/BudMonthView.h"
#include "budget/BudgetView.h"
#include "budget/ui/BudMonthTab.h"
#include "budget/ui/BudgetTab.h"
#include "budget/ui/BudgetTabs.h"
#include "budget/BudMonthCalc.h"
#include "messaging/ui/UserMessaging.h"
#include "data/ComputationGuard.h"
#include "components/ui/DataGrid.h"
#include "components/ui/GridTableView.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/SqlText.h"
#include "shell/LocalConfig.h"
#include "shell/ui/LinkLabel.h"
#include "shell/ui/TFormBudgetInterval.h"
#include "shell/ui/TFormWait.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The day the scripted day-selection dialog answers with in login(); the expected interval labels,
// footer sums and the start of the budget period are all tied to it.
const QDate Day(2006, 6, 5);
// Passed to DemoLogin::create to name the demo copy, and to DemoLogin::service and
// DemoLogin::plain to derive the login names used in the tests.
const QString Tag = QStringLiteral("bu");

// Runs `check` from inside the event pump of whatever runs next, once `ready` says so.
class InsidePump : public QObject
{
public:
    // A zero-interval timer fires on every pass of any event loop, including nested loops that the
    // code under test runs while it works. The check therefore runs on the first pass where
    // ready() is true; until then each tick just polls ready().
    InsidePump(std::function<bool()> ready, std::function<void()> check)
        : m_ready(std::move(ready)), m_check(std::move(check))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_ran || !m_ready())
                return;
            // m_ran is set and the timer stopped before m_check runs, because the check may itself
            // pump events; otherwise a nested tick could run the check a second time.
            m_ran = true;
            m_timer.stop();
            m_check();
        });
        m_timer.start();
    }
    // Tests assert this afterwards, so a check that never found its moment fails instead of
    // passing silently.
    bool ran() const { return m_ran; }

private:
    QTimer m_timer;
    std::function<bool()> m_ready;
    std::function<void()> m_check;
    bool m_ran = false;
};

// Text pixels of a cell drawn selected: whether any is (nearly) white, navy or red.
struct CellInk {
    bool white = false, navy = false, red = false;
};

// Makes the cell current and the only selection, scrolls it into view, grabs exactly its visual
// rectangle and tests every pixel against three colour bands. A flag is set if even one pixel
// matches, so the result shows presence, not the dominant colour. For example, (0,0,128) counts as
// navy, (255,0,0) as red, and (255,255,255) as white.
CellInk selectedCellInk(DataGrid *grid, int row, const QString &field)
{
    grid->setCurrentCell(row, field);
    QTableView *view = grid->view();
    const QModelIndex index = grid->model()->index(row, grid->columnIndex(field));
    view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    // visualRect is only meaningful for a visible cell; without scrolling, the grab could capture
    // other cells or nothing of this one.
    view->scrollTo(index);
    const QImage image = view->viewport()->grab(view->visualRect(index)).toImage();
    CellInk ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // White needs all three channels above 220; navy needs red and green below 60 with
            // blue above 90; red needs red above 180 with green and blue below 80.
            ink.white |= c.red() > 220 && c.green() > 220 && c.blue() > 220;
            ink.navy |= c.red() < 60 && c.green() < 60 && c.blue() > 90;
            ink.red |= c.red() > 180 && c.green() < 80 && c.blue() < 80;
        }
    }
    return ink;
}
} // namespace

// The budget and payment calendar tabs in the main window, logged in on a copy of the demo database.
class TestBudgetTabs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void daySelectionLoadsTheBudget();
    void intervalAndBranch();
    void showPlusMinus();
    void emptyMonthAsksAndNoLeavesItEmpty();
    void computeBrowseAndEdit();
    void yearNotANumberFailsLikeALoad();
    void budgetReloadTakesNoSecondStart();
    void calendarComputationTakesNoSecondStart();
    void messageWaitsForTheComputation();
    void computationWaitsForTheMonthsHolder();
    void selectedCellsWhiteRedRowsRed();

private:
    void login();
    void show(const QString &page);
    void chooseMonth(int month, const QString &year, int plantIndex = 0);
    // Reads the first cell of the first row of a query run on m_admin, which is a Connection
    // object separate from the window's own.
    QVariant scalar(const QString &sql) { return m_admin.fetch(sql).rows.value(0).value(0); }

    // Name of the demo copy created once in initTestCase; every window built in init opens it.
    QString m_db = QStringLiteral("qt_budgettabs");
    // Holds the local ini for the whole test case; the window reads its configuration from this
    // directory.
    QTemporaryDir m_dir;
    Connection m_admin;
    // Answers for every modal dialog (login user, day, other dialogs); it is reset in each init so
    // one test's answers cannot leak into the next.
    DemoLogin::Script m_script;
    std::unique_ptr<DemoLogin::Window> m_window;
    // Records each message shown, with text, caption and icon, and answers it with the preset
    // button.
    std::unique_ptr<ScriptedMessages> m_messages;
    // Used only between init and cleanup, while m_window exists.
    BudgetTabs *m_tabs = nullptr;
};

void TestBudgetTabs::initTestCase()
{
    // Makes QStandardPaths point at test locations so the run does not read or write the user's
    // real configuration.
    QStandardPaths::setTestModeEnabled(true);
    DemoLogin::create(m_db, Tag);
    TestDb::connect(m_admin, m_db);
    LoginFixture::writeLocalIni(LocalConfig::pathIn(m_dir.path()));
    // The demo copy must hold plenty of plan rows for Day's month; without them the later
    // comparisons could pass with empty data on both sides.
    QVERIFY(scalar("SELECT COUNT(*) FROM BudCalendar WHERE ChkDay BETWEEN '2006-06-01' AND '2006-06-30'").toInt() > 100);
}

void TestBudgetTabs::init()
{
    // Computations and inserts persist in the shared database, so the calendar table is emptied
    // before each test; the "empty month asks to compute" behaviour relies on this.
    m_admin.execute("DELETE FROM bud_month");
    m_script = DemoLogin::Script();
    // Routes every modal dialog shown through ModalRunner to m_script; cleanup clears the hook
    // again because the lambda captures this.
    ModalRunner::setHook([this](QDialog &d) { return m_script.answer(d); });
    m_messages = std::make_unique<ScriptedMessages>();
    m_window = std::make_unique<DemoLogin::Window>(m_db, LocalConfig::pathIn(m_dir.path()));
    // The test requires install to return a tab set for the new window's form.
    m_tabs = BudgetTabs::install(*m_window->form);
    QVERIFY(m_tabs);
}

void TestBudgetTabs::cleanup()
{
    m_window.reset();
    m_messages.reset();
    ModalRunner::setHook(nullptr);
}

// Logs in with the scripted service user, then answers the day-selection dialog with Day. Both
// results are checked in the session, so a failure shows here rather than as a confusing mismatch
// later.
void TestBudgetTabs::login()
{
    m_script.user = DemoLogin::service(Tag);
    m_window->form->ActionLoginExecute();
    QCOMPARE(m_window->form->session().UserName, m_script.user);
    m_script.date = Day;
    m_window->form->action("ActionDaySelect")->trigger();
    QCOMPARE(m_window->form->session().CurrentDay, Day);
}

// Clears any maximised or minimised state and fixes the size, so that grid heights and pixel grabs
// are reproducible; it waits for exposure before anything is grabbed.
void TestBudgetTabs::show(const QString &page)
{
    TFormMain &form = *m_window->form;
    form.setWindowState(Qt::WindowNoState);
    form.resize(1280, 800);
    form.show();
    form.PageControl1()->setCurrentWidget(form.tabSheet(page));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

// Only sets the three combos; nothing reloads until the caller triggers a reload or recalculation.
// The month combo is zero-based, so month 6 selects index 5. The year is set as text so tests can
// type a non-number such as "2oo6". plantIndex follows the order of session().PlantPrefixList, as
// computeBrowseAndEdit relies on.
void TestBudgetTabs::chooseMonth(int month, const QString &year, int plantIndex)
{
    BudMonthTab *tab = m_tabs->budMonthTab();
    tab->ComboBoxBudMonth()->setCurrentIndex(plantIndex);
    tab->ComboBoxBudMonthM()->setCurrentIndex(month - 1);
    tab->ComboBoxBudMonthY()->setCurrentText(year);
}

void TestBudgetTabs::daySelectionLoadsTheBudget()
{
    // No explicit reload happens here: login's day selection alone must fill the tab.
    login();
    show("TabSheetBudget");
    BudgetTab *tab = m_tabs->budgetTab();
    QCOMPARE(tab->LabelBudgetInterval()->text(), QString("за 05.06.2006"));
    QCOMPARE(tab->ComboBoxBudgetTarget()->currentIndex(), 0);
    QVERIFY(tab->ComboBoxBudgetTarget()->count() > 2);
    DataGrid *expense = tab->DBGridEhBudget();
    QVERIFY(expense->model()->rowCount() > 10);
    QVERIFY(tab->DBGridEhBudgetPlus()->model()->rowCount() > 3);
    // The footer sums the fact of the allowed payments of the day on expense items.
    const double fact = scalar("SELECT SUM(d.PAY_SUM) FROM daydata d JOIN KindList k ON k.Level1=d.Level1 AND "
                               "k.Level2=d.Level2 AND k.Level3=d.Level3 AND k.Level4=d.Level4 AND k.Level5=d.Level5 "
                               "WHERE d.PAY_DATA='2006-06-05' AND d.Flags=0 AND d.Level1<>1 AND "
                               "k.StartDate<='2006-06-05' AND k.StopDate>='2006-06-05'")
                            .toDouble();
    // The sums are compared in whole cents, so that differences in the order of floating-point
    // additions between the grid and the server do not matter.
    QCOMPARE(qRound64(expense->footerValue("PaySum").toDouble() * 100), qRound64(fact * 100));
    QCOMPARE(expense->footerText("Name"), QString("Расходов по всем статьям затрат:"));
    QCOMPARE(expense->columnAt(1).title, QString("Статья затрат| Наименование"));
    // Red where the fact exceeds the plan, navy elsewhere.
    const DataSet &set = *expense->dataSet();
    int red = 0;
    for (int row = 0; row < set.rowCount(); ++row) {
        const QColor c = expense->model()->index(row, 2).data(Qt::ForegroundRole).value<QColor>();
        const bool above = set.value(row, "PaySum").toDouble() > set.value(row, "PlanSum").toDouble();
        QCOMPARE(c == QColor(Qt::red), above);
        red += above;
    }
    // At least one red row keeps the colour check from passing vacuously.
    QVERIFY(red > 0);
    // The screenshot is only saved to the temp directory for inspection; nothing compares it.
    tab->grab().save(QDir::temp().filePath("quillary_budget_tab.png"));
}

void TestBudgetTabs::intervalAndBranch()
{
    login();
    BudgetTab *tab = m_tabs->budgetTab();
    // Answers the interval dialog with the whole month and rejects any other dialog.
    m_script.other = [](QDialog &d) {
        auto *dialog = qobject_cast<TFormBudgetInterval *>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        // QCOMPARE returns from the enclosing function on failure, so it is wrapped in a void
        // lambda; the outer lambda must return an int.
        [&] { QCOMPARE(dialog->windowTitle(), QString("Интервал просмотра данных по бюджету")); }();
        dialog->setInterval(QDate(2006, 6, 1), QDate(2006, 6, 30));
        return int(QDialog::Accepted);
    };
    tab->LabelBudgetIntervalClick();
    QCOMPARE(tab->LabelBudgetInterval()->text(), QString("за период с 01.06.2006 по 30.06.2006"));
    const double all = tab->DBGridEhBudget()->footerValue("PaySum").toDouble();
    // Index 1 is the first branch after the all-branches entry; the change handler is called
    // directly, because setting the index alone is not relied on to reload.
    tab->ComboBoxBudgetTarget()->setCurrentIndex(1);
    tab->ComboBoxBudgetTargetChange();
    const QString prefix = m_window->form->session().PlantPrefixList.value(1);
    const double branch = tab->DBGridEhBudget()->footerValue("PaySum").toDouble();
    // A branch total strictly between zero and the all-branches total shows that the filter
    // narrowed the data without emptying it.
    QVERIFY(branch > 0 && branch < all);
    QVERIFY(tab->view()->lastExpenseSql().contains("daydata.PlantPrefix='" + prefix + "'"));
    // Rows with payments name the branch; rows without are empty.
    const DataSet &set = *tab->DBGridEhBudget()->dataSet();
    const QString name = scalar("SELECT PLANT_NAME FROM plantlist WHERE SENDPREFIX='" + prefix + "'").toString();
    for (int row = 0; row < set.rowCount(); ++row)
        QCOMPARE(set.value(row, "PlantName").toString(), set.value(row, "PaySum").isNull() ? QString() : name);
}

void TestBudgetTabs::showPlusMinus()
{
    login();
    show("TabSheetBudget");
    BudgetTab *tab = m_tabs->budgetTab();
    // With both grids shown, the income grid takes half of the height below the top panel, using
    // integer division.
    const int half = (tab->height() - tab->PanelBudgetTop()->height()) / 2;
    QCOMPARE(tab->DBGridEhBudgetPlus()->height(), half);
    // The two actions behave as check toggles. Unchecking minus hides the expense grid. Unchecking
    // plus as well would leave nothing checked, so the income grid stays. Checking minus again
    // shows expenses and hides income, and checking plus restores both with the even split.
    tab->CmdShowMinus()->trigger();
    QVERIFY(tab->DBGridEhBudgetPlus()->isVisible());
    QVERIFY(!tab->DBGridEhBudget()->isVisible());
    tab->CmdShowPlus()->trigger(); // none checked: the grids stay
    QVERIFY(tab->DBGridEhBudgetPlus()->isVisible());
    tab->CmdShowMinus()->trigger();
    QVERIFY(!tab->DBGridEhBudgetPlus()->isVisible());
    QVERIFY(tab->DBGridEhBudget()->isVisible());
    tab->CmdShowPlus()->trigger();
    QVERIFY(tab->DBGridEhBudgetPlus()->isVisible() && tab->DBGridEhBudget()->isVisible());
    QCOMPARE(tab->DBGridEhBudgetPlus()->height(), half);
}

void TestBudgetTabs::emptyMonthAsksAndNoLeavesItEmpty()
{
    login();
    BudMonthTab *tab = m_tabs->budMonthTab();
    // The year list reaches the next year and the current one is selected.
    const int year = QDate::currentDate().year();
    QCOMPARE(tab->ComboBoxBudMonthY()->currentText(), QString::number(year));
    QCOMPARE(tab->ComboBoxBudMonthY()->itemText(tab->ComboBoxBudMonthY()->count() - 1), QString::number(year + 1));
    chooseMonth(6, "2006");
    // Answering No must leave the month uncomputed: exactly one question, an empty grid and no
    // stored rows.
    m_messages->answer(MessageService::Button::No);
    tab->ActionReloadBudMonthExecute();
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown[0].text, QString("Произвести расчет платежного календаря?"));
    QCOMPARE(m_messages->shown[0].caption, QString("Платежный календарь"));
    QCOMPARE(tab->DBGridEhBudMonth()->model()->rowCount(), 0);
    QCOMPARE(scalar("SELECT COUNT(*) FROM bud_month").toInt(), 0);
}

void TestBudgetTabs::computeBrowseAndEdit()
{
    login();
    show("TabSheetBudMonth");
    BudMonthTab *tab = m_tabs->budMonthTab();
    chooseMonth(6, "2006");
    m_messages->answer(MessageService::Button::Yes);
    tab->ActionReloadBudMonthExecute();
    // The compute question is the only message, so no error was shown during the computation.
    QCOMPARE(m_messages->texts(), QStringList{"Произвести расчет платежного календаря?"}); // no error
    DataGrid *grid = tab->DBGridEhBudMonth();
    const int all = grid->model()->rowCount();
    QVERIFY(all > 20);
    QCOMPARE(all, scalar("SELECT COUNT(*) FROM bud_month WHERE BudYear=2006 AND BudMonth=6 AND PlantPrefix=''").toInt());
    // Two frozen leading columns, one column per day up to 31, and twelve more columns.
    QCOMPARE(grid->columnCount(), 2 + 31 + 12);
    QCOMPARE(grid->frozenCols(), 2);
    QCOMPARE(grid->columnAt(grid->columnIndex("Delta20")).title, QString("Итого за две декады|Разница"));

    // Depth 2, then expenses only.
    tab->RadioButtonDet(2)->click();
    // Depth 2 keeps only the rows whose third level is zero.
    QCOMPARE(grid->model()->rowCount(),
             scalar("SELECT COUNT(*) FROM bud_month WHERE BudYear=2006 AND BudMonth=6 AND PlantPrefix='' AND Level3=0").toInt());
    // Depth goes back to 5 first, so that only the income checkbox changes the count that follows.
    tab->RadioButtonDet(5)->click();
    tab->CheckBoxBudMonthIncome()->click();
    QCOMPARE(grid->model()->rowCount(),
             scalar("SELECT COUNT(*) FROM bud_month WHERE BudYear=2006 AND BudMonth=6 AND PlantPrefix='' AND Level1<>1").toInt());
    tab->CheckBoxBudMonthIncome()->click();
    QCOMPARE(grid->model()->rowCount(), all);

    // "Только декады" hides the 31 day columns.
    tab->CheckBoxDecadOnly()->click();
    int hidden = 0;
    for (int c = 0; c < grid->columnCount(); ++c)
        hidden += grid->view()->isColumnHidden(c);
    // Exactly the 31 day columns are hidden, with no other column.
    QCOMPARE(hidden, 31);
    tab->CheckBoxDecadOnly()->click();

    // Red rows: a fact above the plan in any period.
    const DataSet &set = *grid->dataSet();
    int red = 0;
    for (int row = 0; row < set.rowCount(); ++row) {
        const bool colour = grid->model()->index(row, 1).data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
        // The drawn colour must agree row by row with BudMonthView::factAbovePlan, so the display
        // and the rule cannot drift apart.
        QCOMPARE(colour, BudMonthView::factAbovePlan(set, row));
        red += colour;
    }
    QVERIFY(red > 0);
    // A negative difference shows without its sign.
    for (int row = 0; row < set.rowCount(); ++row) {
        if (set.value(row, "MonthDelta").toDouble() < 0) {
            const QString text = grid->model()->index(row, grid->columnIndex("MonthDelta")).data().toString();
            QVERIFY2(!text.contains('-') && !text.trimmed().isEmpty(), qPrintable(text));
            break;
        }
    }
    tab->grab().save(QDir::temp().filePath("quillary_budmonth_tab.png"));

    // An edit reaches the server through the row's key.
    const int row = 3;
    const QString code = set.value(row, "LevelCode").toString();
    QVERIFY(grid->model()->setData(grid->model()->index(row, grid->columnIndex("D07")), 4321.5));
    QCOMPARE(scalar("SELECT D07 FROM bud_month WHERE BudYear=2006 AND BudMonth=6 AND PlantPrefix='' AND LevelCode='" + code
                    + "'")
                 .toDouble(),
             4321.5);
    // Exactly one row holds the value, so the update touched no other row.
    QCOMPARE(scalar("SELECT COUNT(*) FROM bud_month WHERE D07=4321.5").toInt(), 1);
    // The code is read-only.
    QVERIFY(!grid->model()->setData(grid->model()->index(row, 0), "x"));
    // A row gone from the server (recomputed or deleted meanwhile) is not reported as saved.
    m_admin.execute("DELETE FROM bud_month WHERE BudYear=2006 AND BudMonth=6 AND PlantPrefix='' AND LevelCode='" + code + "'");
    // After the server row is deleted, setData must return false, show the vanished-row error and
    // leave both the data set and the table unchanged.
    QVERIFY(!grid->model()->setData(grid->model()->index(row, grid->columnIndex("D08")), 17.5));
    // The first message is the compute question, the second the error.
    QCOMPARE(m_messages->shown.size(), 2);
    QCOMPARE(m_messages->shown[1].text, BudMonthView::vanishedRowText());
    QCOMPARE(m_messages->shown[1].icon, MessageService::Icon::Error);
    QVERIFY(set.value(row, "D08").toDouble() != 17.5);
    QCOMPARE(scalar("SELECT COUNT(*) FROM bud_month WHERE D08=17.5").toInt(), 0);
    // The recorder is cleared so the later counts start from zero: each recalculation below adds
    // exactly one question and no error, giving 2 after the loop and 3 at the end.
    m_messages->clear();

    // "AP" and a branch compute too; in every view each period total is the sum of its days.
    const QStringList prefixes = m_window->form->session().PlantPrefixList;
    for (const QString &prefix : {QString("AP"), prefixes.value(1)}) {
        chooseMonth(6, "2006", prefixes.indexOf(prefix));
        m_messages->answer(MessageService::Button::Yes);
        tab->BudBudMonthRecalcClick();
        QVERIFY(grid->model()->rowCount() > 20);
        QVERIFY(scalar("SELECT COUNT(*) FROM bud_month WHERE PlantPrefix='" + prefix + "' AND MonthFakt<>0").toInt() > 0);
        CHECK_PERIODS_MATCH_DAYS(m_admin, prefix, 2006, 6);
    }
    // The head company's receipts on its transit accounts come from its statements alone, once.
    const double transit = scalar("SELECT SUM(PlusSum) FROM BankPayReg WHERE PayDate BETWEEN '2006-06-01' AND "
                                  "'2006-06-30' AND AccountOKPO=305012 AND AgentOKPO<>305012 AND CONCAT(AccountNum) "
                                  "LIKE '9%' AND AgentOKPO NOT IN (SELECT OKPO FROM plantlist WHERE FILIAL=1 AND "
                                  "OKPO IS NOT NULL)")
                               .toDouble();
    QVERIFY(transit > 0);
    // The AP row of that receipts item must equal the transit statement sum to the cent.
    QCOMPARE(qRound64(scalar("SELECT MonthFakt FROM bud_month WHERE BudYear=2006 AND BudMonth=6 AND PlantPrefix='AP' "
                             "AND Level1=1 AND Level2=7 AND Level3=2 AND Level4=0")
                          .toDouble()
                      * 100),
             qRound64(transit * 100));
    QCOMPARE(m_messages->shown.size(), 2);
    // The all-branches rows are deleted so that the last recalculation really recomputes them from
    // scratch.
    m_admin.execute("DELETE FROM bud_month WHERE PlantPrefix=''");
    chooseMonth(6, "2006", 0);
    m_messages->answer(MessageService::Button::Yes);
    tab->BudBudMonthRecalcClick();
    CHECK_PERIODS_MATCH_DAYS(m_admin, "", 2006, 6);
    QCOMPARE(m_messages->shown.size(), 3);
}

void TestBudgetTabs::yearNotANumberFailsLikeALoad()
{
    login();
    BudMonthTab *tab = m_tabs->budMonthTab();
    // A hand-inserted row makes the month non-empty, so a reload shows it without asking to
    // compute.
    m_admin.execute("INSERT INTO bud_month (BudYear, BudMonth, PlantPrefix, LevelCode) VALUES (2006, 6, '', 'x')");
    chooseMonth(6, "2006");
    tab->findChild<QPushButton *>("ButReloadBudMonth")->click();
    QCOMPARE(tab->DBGridEhBudMonth()->model()->rowCount(), 1);
    QVERIFY(m_messages->shown.isEmpty());

    // A typed year that is not a number: an error, an empty grid, and no offer to compute year 0.
    chooseMonth(6, "2oo6");
    tab->findChild<QPushButton *>("ButReloadBudMonth")->click();
    // The bad year gives one error message naming the typed text, and the grid is cleared as on a
    // failed load.
    QCOMPARE(m_messages->texts(), QStringList{BudMonthView::badYearText("2oo6")});
    QCOMPARE(m_messages->shown[0].icon, MessageService::Icon::Error);
    QCOMPARE(tab->DBGridEhBudMonth()->model()->rowCount(), 0);
    m_messages->clear();
    // Recalculating with the same bad year is refused with the same error; the table still holds
    // only the inserted row.
    tab->findChild<QPushButton *>("BudBudMonthRecalc")->click();
    QCOMPARE(m_messages->texts(), QStringList{BudMonthView::badYearText("2oo6")});
    QCOMPARE(scalar("SELECT COUNT(*) FROM bud_month").toInt(), 1);
}

void TestBudgetTabs::budgetReloadTakesNoSecondStart()
{
    login();
    BudgetTab *tab = m_tabs->budgetTab();
    // The spy counts completed reloads; while it is empty, the first reload is still running.
    QSignalSpy reloads(tab->view(), &BudgetView::reloaded);
    int dialogs = 0;
    // Counts every dialog opened; any second start through the label would open the interval
    // dialog and raise the count.
    m_script.other = [&](QDialog &d) {
        ++dialogs;
        if (auto *dialog = qobject_cast<TFormBudgetInterval *>(&d))
            dialog->setInterval(QDate(2006, 6, 1), QDate(2006, 6, 30));
        return int(QDialog::Accepted);
    };
    bool running = false, comboEnabled = true, labelEnabled = true;
    // A second start from inside the first reload's pump: the combo again, the interval label.
    InsidePump inside([&] { return reloads.isEmpty(); }, [&] {
        running = ComputationGuard::anyRunning();
        comboEnabled = tab->ComboBoxBudgetTarget()->isEnabled();
        labelEnabled = tab->LabelBudgetInterval()->isEnabled();
        emit tab->ComboBoxBudgetTarget()->activated(2);
        tab->ComboBoxBudgetTargetChange();
        tab->LabelBudgetIntervalClick();
        emit tab->LabelBudgetInterval()->clicked();
    });
    tab->ComboBoxBudgetTarget()->setCurrentIndex(2);
    tab->ComboBoxBudgetTargetChange();
    QVERIFY(inside.ran());
    // Only the first reload ran and no interval dialog opened; the controls were disabled during
    // the reload and re-enabled after it; the interval kept Day.
    QCOMPARE(reloads.count(), 1);
    QCOMPARE(dialogs, 0);
    QVERIFY(running);
    QVERIFY(!comboEnabled && !labelEnabled);
    QVERIFY(tab->ComboBoxBudgetTarget()->isEnabled() && tab->LabelBudgetInterval()->isEnabled());
    QVERIFY(!ComputationGuard::anyRunning());
    QCOMPARE(tab->LabelBudgetInterval()->text(), QString("за 05.06.2006"));
    QCOMPARE(tab->view()->BudgetPeriodStart, Day);
    QVERIFY(m_messages->shown.isEmpty());
    // The result is the one of the branch reloaded alone.
    const double fact = tab->DBGridEhBudget()->footerValue("PaySum").toDouble();
    // Reloading the same branch again must give the same footer, so the refused starts left
    // nothing mixed into the first result.
    tab->ComboBoxBudgetTargetChange();
    QCOMPARE(reloads.count(), 2);
    QCOMPARE(tab->DBGridEhBudget()->footerValue("PaySum").toDouble(), fact);
}

void TestBudgetTabs::calendarComputationTakesNoSecondStart()
{
    login();
    BudMonthTab *tab = m_tabs->budMonthTab();
    const QStringList prefixes = m_window->form->session().PlantPrefixList;
    const QString P = prefixes.value(1);
    // The month as one computation alone gives it.
    {
        // Computes the branch's month directly on the admin connection as a reference; the scope
        // ends the calculator before its rows are read.
        BudMonthCalc calc(m_admin, "qtbu_reference", m_window->form->session().settings.MainOKPO.toLongLong());
        calc.CalcBudMonth(P, 2006, 6);
    }
    // Rows are ordered by LevelCode so that the reference fetch and the later fetch line up for an
    // exact comparison.
    const QString rowsSql = "SELECT LevelCode, " + MonthChecks::daySum(30) + ", Fakt01_10, Fakt01_20, MonthFakt, "
                            "MonthPlan, MonthDelta FROM bud_month WHERE BudYear=2006 AND BudMonth=6 AND PlantPrefix='"
                            + P + "' ORDER BY LevelCode";
    const auto reference = m_admin.fetch(rowsSql).rows;
    QVERIFY(reference.size() > 20);
    // The reference rows are deleted so that the window must compute the month itself.
    m_admin.execute("DELETE FROM bud_month");

    chooseMonth(6, "2006", 1);
    Connection &connection = m_window->form->dataModule()->SQLConnection1();
    bool running = false, tabEnabled = true;
    // Ready while the window's connection is inside a transaction, meaning while the computation
    // runs. The check then tries a recalculation, a reload through the tab, the action and the
    // button, and a depth change.
    InsidePump inside([&] { return connection.inTransaction(); }, [&] {
        running = ComputationGuard::anyRunning();
        tabEnabled = tab->isEnabled() && tab->findChild<QPushButton *>("BudBudMonthRecalc")->isEnabled();
        tab->BudBudMonthRecalcClick();
        tab->ActionReloadBudMonthExecute();
        m_window->form->action("ActionReloadBudMonth")->trigger();
        tab->findChild<QPushButton *>("BudBudMonthRecalc")->click();
        tab->RadioButtonDet(2)->click();
    });
    m_messages->answer(MessageService::Button::Yes);
    tab->ActionReloadBudMonthExecute();
    QVERIFY(inside.ran());
    // Only the first start asked to compute; its stored rows equal the reference exactly, and the
    // grid shows all of them.
    QCOMPARE(m_messages->texts(), QStringList{"Произвести расчет платежного календаря?"});
    QCOMPARE(m_admin.fetch(rowsSql).rows, reference);
    QCOMPARE(tab->DBGridEhBudMonth()->model()->rowCount(), reference.size());
    QVERIFY(running);
    // The tab and its recalculation button were disabled during the computation and are enabled
    // again after it.
    QVERIFY(!tabEnabled);
    QVERIFY(tab->isEnabled());
}

void TestBudgetTabs::messageWaitsForTheComputation()
{
    login();
    TFormMain &form = *m_window->form;
    // Message polling is installed here only; the other tests run without it.
    QVERIFY(UserMessaging::install(form));
    const QString user = form.session().UserName;
    m_admin.execute("INSERT INTO Messages (FromVal, ToVal, WriteTime, Message, FromFIO) VALUES ('demo', "
                    + SqlQuote(user) + ", '2026-03-02 10:15:30', 'Отчет готов', 'Петренко О.И.')");
    Connection &connection = form.dataModule()->SQLConnection1();
    QList<bool> shownInTransaction;
    // Records, for each display of the inserted message, whether a transaction or computation was
    // in progress at that moment.
    m_messages->onShow = [&](const QString &text) {
        if (text.contains("Отчет готов"))
            shownInTransaction.append(connection.inTransaction() || ComputationGuard::anyRunning());
    };
    // The minute of the message check comes while the month is computed.
    InsidePump inside([&] { return connection.inTransaction(); }, [&] { form.TimerMessageCheckTimer(); });
    chooseMonth(6, "2006");
    m_messages->answer(MessageService::Button::Yes);
    m_tabs->budMonthTab()->BudBudMonthRecalcClick();
    QVERIFY(inside.ran());
    // The message was not shown during the computation and is still stored.
    QVERIFY(shownInTransaction.isEmpty());
    QCOMPARE(scalar("SELECT COUNT(*) FROM Messages").toInt(), 1);
    // The next tick of the update timer shows it, once, and deletes it.
    form.TimerUpdateViewTimer();
    QCOMPARE(shownInTransaction, QList<bool>{false});
    QCOMPARE(scalar("SELECT COUNT(*) FROM Messages").toInt(), 0);
    // A second tick must not show it again, because the first display deleted it.
    form.TimerUpdateViewTimer();
    QCOMPARE(shownInTransaction.size(), 1);
}

void TestBudgetTabs::computationWaitsForTheMonthsHolder()
{
    login();
    TFormWait wait;
    QLabel *note = wait.findChild<QLabel *>("LabelNote");
    QVERIFY(note);
    // Another user computes the company's June 2006: his connection holds the month, and the
    // lock that names him.
    Connection other;
    TestDb::connect(other, m_db);
    const QString login = DemoLogin::plain(Tag);
    // With a zero timeout, each GET_LOCK returns 1 when obtained, so 2 means the other connection
    // holds both the month lock and the lock carrying its user's hash.
    QCOMPARE(other.fetch("SELECT GET_LOCK('quillary.bud_month.2006.6.', 0) + GET_LOCK(CONCAT("
                         "'quillary.bud_month.2006.6.', '.', MD5(" + SqlQuote(login) + ")), 0)")
                 .rows[0][0]
                 .toInt(),
             2);
    QString shown;
    // Once it computes, the month and the lock that names the user are his.
    const QString mine = "CONCAT('quillary.bud_month.2006.6.', '.', MD5(" + SqlQuote(m_script.user) + "))";
    QVariantList held;
    Connection &connection = m_window->form->dataModule()->SQLConnection1();
    // During the computation, asks from the other connection who holds the month lock and the
    // current user's lock, and what its own connection id is.
    InsidePump during([&] { return connection.inTransaction(); }, [&] {
        const auto ids = other.fetch("SELECT IS_USED_LOCK('quillary.bud_month.2006.6.'), IS_USED_LOCK(" + mine
                                     + "), CONNECTION_ID()");
        held = {ids.rows[0][0], ids.rows[0][1], ids.rows[0][2]};
    });
    // Ready once the wait form's note is visible with text. The check confirms that nothing was
    // computed while waiting, then releases the month lock so the computation can go on.
    InsidePump inside([&] { return !note->isHidden() && !note->text().isEmpty(); }, [&] {
        shown = note->text();
        wait.grab().save(QDir::temp().filePath("quillary_wait_holder.png"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM bud_month").toInt(), 0);
        other.execute("DO RELEASE_LOCK('quillary.bud_month.2006.6.')");
    });
    chooseMonth(6, "2006");
    m_messages->answer(MessageService::Button::Yes);
    m_tabs->budMonthTab()->BudBudMonthRecalcClick();
    QVERIFY(inside.ran());
    // The note must name the holder's login, in the exact text built by lockWaitText.
    QCOMPARE(shown, BudMonthView::lockWaitText(login, 1));
    QVERIFY(shown.contains(login));
    QCOMPARE(m_messages->texts(), QStringList{"Произвести расчет платежного календаря?"});
    QVERIFY(m_tabs->budMonthTab()->DBGridEhBudMonth()->model()->rowCount() > 20);
    QVERIFY(note->isHidden());
    QVERIFY(during.ran());
    QVERIFY(!held[0].isNull());
    // Both locks were held by the same connection, and that connection was not the other user's;
    // afterwards both are free again.
    QCOMPARE(held[1], held[0]);
    QVERIFY(held[0] != held[2]);
    const auto after = other.fetch("SELECT IS_USED_LOCK('quillary.bud_month.2006.6.'), IS_USED_LOCK(" + mine + ")");
    QVERIFY(after.rows[0][0].isNull() && after.rows[0][1].isNull());
}

void TestBudgetTabs::selectedCellsWhiteRedRowsRed()
{
    login();
    show("TabSheetBudget");
    DataGrid *expense = m_tabs->budgetTab()->DBGridEhBudget();
    const DataSet &budget = *expense->dataSet();
    int ordinary = -1, red = -1;
    for (int row = 0; row < budget.rowCount(); ++row)
        (BudgetView::factAbovePlan(budget, row) ? red : ordinary) = row;
    QVERIFY(ordinary >= 0 && red >= 0);
    CellInk ink = selectedCellInk(expense, ordinary, "Name");
    // A selected ordinary cell draws white text with no navy or red; a selected red row keeps its
    // red text.
    QVERIFY(ink.white && !ink.navy && !ink.red);
    ink = selectedCellInk(expense, red, "Name");
    QVERIFY(ink.red && !ink.white);
    QCOMPARE(expense->model()->index(ordinary, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 128));

    // Two calendar rows with a plan of 100: a fact of 50 gives an ordinary row, a fact of 150 a
    // red one. The month is then non-empty, so the reload asks nothing.
    m_admin.execute("INSERT INTO bud_month (BudYear, BudMonth, PlantPrefix, Level1, Level2, LevelCode, LevelName, "
                    "MonthPlan, MonthFakt) VALUES (2006, 6, '', 2, 1, '2.1', 'Сырье', 100, 50), "
                    "(2006, 6, '', 2, 2, '2.2', 'Энергия', 100, 150)");
    show("TabSheetBudMonth");
    BudMonthTab *tab = m_tabs->budMonthTab();
    chooseMonth(6, "2006");
    tab->ActionReloadBudMonthExecute();
    DataGrid *grid = tab->DBGridEhBudMonth();
    QCOMPARE(grid->model()->rowCount(), 2);
    ink = selectedCellInk(grid, 0, "MonthPlan");
    QVERIFY(ink.white && !ink.navy && !ink.red);
    ink = selectedCellInk(grid, 1, "MonthPlan");
    QVERIFY(ink.red && !ink.white);
    QCOMPARE(grid->model()->index(0, grid->columnIndex("MonthPlan")).data(Qt::ForegroundRole).value<QColor>(),
             QColor(0, 0, 128));
    tab->grab().save(QDir::temp().filePath("quillary_budmonth_selected.png"));
}

QTEST_MAIN(TestBudgetTabs)
#include "tst_budgettabs.moc"
