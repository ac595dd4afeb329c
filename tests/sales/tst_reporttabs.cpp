/*
 * Drives the cash report and sales tabs of the main window through a scripted demo login.
 * initTestCase creates the demo database and writes a local ini file into a temporary directory.
 * Before each test, init builds a fresh window whose modal dialogs are answered by m_script and
 * whose messages are caught by ScriptedMessages, and then installs the register, cash and sales
 * tabs. After each test, cleanup fails if any message was shown. login() signs in as the service
 * user and selects 20.06.2006, after which the tests check captions, grids, the print action on
 * ToolButton2, and saved screenshots.
 */
#include "../shell/DemoLogin.h"
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "cash/CashReport.h"
#include "cash/ui/CashReportTab.h"
#include "components/ui/DataGrid.h"
#include "data/DataSet.h"
#include "sales/SalesViews.h"
#include "register/ui/RegisterTabs.h"
#include "sales/ui/SalesTab.h"
#include "shell/LocalConfig.h"
#include "shell/ui/LinkLabel.h"
#include "shell/ui/TFormBudgetInterval.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
const QString Tag = QStringLiteral("rt");
const QDate Day(2006, 6, 20);
} // namespace

// The cash report and sales tabs in the main window, logged in on a copy of the demo database:
// the day selection moves them, the interval dialogs recompute them.
class TestReportTabs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void daySelectionMovesBothTabs();
    void intervalDialogs();

private:
    void login();
    void show(const QString &page);

    QString m_db = QStringLiteral("qt_reporttabs");
    QTemporaryDir m_dir;
    DemoLogin::Script m_script;
    std::unique_ptr<DemoLogin::Window> m_window;
    std::unique_ptr<ScriptedMessages> m_messages;
    CashReportTab *m_cash = nullptr;
    SalesTab *m_sales = nullptr;
};

void TestReportTabs::initTestCase()
{
    // Qt's standard paths point to test locations, so nothing touches the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    DemoLogin::create(m_db, Tag);
    LoginFixture::writeLocalIni(LocalConfig::pathIn(m_dir.path()));
}

void TestReportTabs::init()
{
    m_script = DemoLogin::Script();
    // Every modal dialog is answered by the script, and the script is reset for each test so that
    // one test's answers do not carry into the next.
    ModalRunner::setHook([this](QDialog &d) { return m_script.answer(d); });
    m_messages = std::make_unique<ScriptedMessages>();
    m_window = std::make_unique<DemoLogin::Window>(m_db, LocalConfig::pathIn(m_dir.path()));
    // The day's data sets, as at start-up: the day selection moves the other views only with them.
    QVERIFY(RegisterTabs::install(*m_window->form));
    m_cash = CashReportTab::install(*m_window->form);
    m_sales = SalesTab::install(*m_window->form);
    QVERIFY(m_cash && m_sales);
}

void TestReportTabs::cleanup()
{
    // The failure text lists every message that was shown.
    QVERIFY2(m_messages->shown.isEmpty(), qPrintable(m_messages->texts().join("; ")));
    // The window is destroyed first, while the message catcher and the dialog hook still exist for
    // anything shown as it closes.
    m_window.reset();
    m_messages.reset();
    ModalRunner::setHook(nullptr);
}

void TestReportTabs::login()
{
    // The user is set before the login action runs, so the login dialog is answered with this
    // user.
    m_script.user = DemoLogin::service(Tag);
    m_window->form->ActionLoginExecute();
    QCOMPARE(m_window->form->session().UserName, m_script.user);
    // The date is set before the day-select action fires, so the day dialog chooses Day.
    m_script.date = Day;
    m_window->form->action("ActionDaySelect")->trigger();
    QCOMPARE(m_window->form->session().CurrentDay, Day);
}

void TestReportTabs::show(const QString &page)
{
    TFormMain &form = *m_window->form;
    // The window leaves any maximised state so that the 1280×800 size holds and every screenshot
    // matches.
    form.setWindowState(Qt::WindowNoState);
    form.resize(1280, 800);
    form.show();
    form.PageControl1()->setCurrentWidget(form.tabSheet(page));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A short wait lets pending paint events run before anything is grabbed.
    QTest::qWait(20);
}

void TestReportTabs::daySelectionMovesBothTabs()
{
    login();
    // Cash: the chosen day, all branches (the combo was filled at login).
    QCOMPARE(m_cash->ComboBoxCashTarget()->currentIndex(), 0);
    QVERIFY(m_cash->ComboBoxCashTarget()->count() > 5);
    QCOMPARE(m_cash->LabelCashCaption()->text(), QString("Отчет по кассе за 20.06.2006"));
    QVERIFY(m_cash->DBGridEhCashReport()->dataSet()->rowCount() > 0);
    QVERIFY(!m_cash->DBText2()->text().isEmpty());
    show("TabSheetCashReport");
    QCOMPARE(m_window->form->ToolButton2()->defaultAction()->objectName(), QString("ActionPrintCashReport"));
    // Re-arranging the sales panels from another tab leaves that tab's print action.
    m_sales->ShowSalesMode();
    QCOMPARE(m_window->form->ToolButton2()->defaultAction()->objectName(), QString("ActionPrintCashReport"));
    m_window->form->grab().save(QDir::temp().filePath("quillary_cashtab.png"));

    // Sales: the month up to the day, its sales days counted, nothing computed yet.
    const DayViewState &views = m_window->form->dayViews();
    QCOMPARE(views.SalesIntervalStart, QDate(2006, 6, 1));
    QCOMPARE(views.SalesIntervalStop, Day);
    // The interval runs from 1 to 20 June, so it can hold no more than 20 sales days.
    QVERIFY(views.SalesDayCount > 10 && views.SalesDayCount <= 20);
    // This prompt stays until an interval is chosen in the dialog.
    QCOMPARE(m_sales->LabelSaleInterval()->text(), QString("выберите интервал отчета"));
    show("TabSheetSales");
    QCOMPARE(m_window->form->ToolButton2()->defaultAction()->objectName(), QString("ActionPrintSalesSvod"));
}

void TestReportTabs::intervalDialogs()
{
    login();
    QStringList captions;
    // Handles dialogs the script does not answer itself. Each interval dialog has its title
    // recorded and gets 1 to 30 June before being accepted, and any other dialog is rejected.
    m_script.other = [&captions](QDialog &d) {
        auto *interval = qobject_cast<TFormBudgetInterval *>(&d);
        if (!interval)
            return int(QDialog::Rejected);
        captions << d.windowTitle();
        interval->MonthCalendarStart()->setSelectedDate(QDate(2006, 6, 1));
        interval->MonthCalendarStop()->setSelectedDate(QDate(2006, 6, 30));
        return int(QDialog::Accepted);
    };
    m_cash->LabelCashCaptionClick();
    QCOMPARE(m_cash->LabelCashCaption()->text(), QString("Отчет по кассе за период с 01.06.2006 по 30.06.2006"));
    // When the report covers a period rather than one day, its rows show their date.
    QVERIFY(m_cash->DBGridEhCashReport()->column("PAY_DATE")->visible);
    show("TabSheetCashReport");
    m_window->form->grab().save(QDir::temp().filePath("quillary_cashtab_month.png"));

    m_sales->LabelSaleIntervalClick();
    // The titles show that each label click opened its own interval dialog, in this order.
    QCOMPARE(captions, QStringList({"Интервал отчета по кассе", "Интервал просмотра данных по продажам"}));
    QCOMPARE(m_sales->LabelSaleInterval()->text(), QString("за период с 01.06.2006 по 30.06.2006"));
    const DataSet *svod = m_sales->views().SQLClientDataSetSalesSvod();
    QVERIFY(svod->rowCount() >= 9);
    QVERIFY(m_sales->DBGridEhSalesSvod()->footerValue("ShipSum").toDouble() > 0);
    show("TabSheetSales");
    m_window->form->grab().save(QDir::temp().filePath("quillary_salestab.png"));

    // A branch's customers, coloured by their debt days.
    int row = 0;
    // Branches whose ShipSum is NULL are skipped, so the click lands on a branch that has sales.
    while (row < svod->rowCount() && svod->value(row, "ShipSum").isNull())
        ++row;
    // A click in the "Филиал" column loads that branch's customers and switches the print action
    // to the customer list.
    m_sales->DBGridEhSalesSvodCellClick(row, "Филиал");
    QCOMPARE(m_window->form->ToolButton2()->defaultAction()->objectName(), QString("ActionPrintSalesPlant"));
    QVERIFY(m_sales->DBGridEhSalesPlant()->dataSet()->rowCount() > 0);
    QTest::qWait(20);
    m_window->form->grab().save(QDir::temp().filePath("quillary_salestab_plant.png"));
}

QTEST_MAIN(TestReportTabs)
#include "tst_reporttabs.moc"
