/*
 * Builds the register's shared objects in dependency order: the day data sets, then the work log,
 * mail client, branch notice, approval, deletion and row saver, and last the three tabs that take
 * references to them. install places the tabs into the form's pages, keeps their grids' column
 * widths, connects the form's signals and actions, declares the prints and reads the notice
 * settings. After a change, the approval reloads through the page's branch handler, the deletion
 * through the day selection, and the saver by recording a reload request in the session.
 */
#include "RegisterTabs.h"

#include "MoneyMoveTab.h"
#include "PayDataTab.h"
#include "StartMoneyTab.h"
#include "components/ui/DataGrid.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/DayData.h"
#include "data/Currency.h"
#include "data/IniFile.h"
#include "printing/ui/DayRegisterAction.h"
#include "printing/ui/PrintDBGridEh.h"
#include "printing/ui/PrintableView.h"
#include "register/BranchNotice.h"
#include "register/CostItemCode.h"
#include "register/DayApproval.h"
#include "register/DayDeletion.h"
#include "register/MoneyMove.h"
#include "register/NoticeSettings.h"
#include "register/PayRowSaver.h"
#include "register/SmtpClient.h"
#include "register/StartMoneyPivot.h"
#include "shell/DayReload.h"
#include "shell/ErrorDisplay.h"
#include "shell/TDataModuleMySQL.h"
#include "shell/WorkLog.h"
#include "shell/ui/GridColumnDefs.h"
#include "shell/ui/TFormMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

RegisterTabs::RegisterTabs(TFormMain &form) : QObject(&form), m_form(form)
{
    TDataModuleMySQL *module = form.dataModule();
    Connection &connection = module->SQLConnection1();
    Session &session = form.session();

    // DayData is a child of this object and is handed to the form as its day data.
    m_dayData = new DayData(connection, this);
    CostItemCode::attachKindCode(*m_dayData);
    m_dayData->usePlantList(&module->SQLClientDataSetPlantList());
    // A QPointer is used so that the closer held by the data module does nothing once DayData is
    // gone.
    QPointer<DayData> dayData(m_dayData);
    module->setDayDatasetsCloser([dayData] {
        if (dayData)
            dayData->CloseDayDatasets();
    });
    form.setDayData(m_dayData);

    m_log = std::make_unique<WorkLog>(connection, session);
    m_smtp = std::make_unique<SmtpClient>();
    m_notice = std::make_unique<BranchNotice>(connection, session, *m_log, *m_smtp, NoticeSettings(),
                                              BranchNotice::Wait(), [] { QApplication::beep(); });
    // The callback reaches m_payData, which is only assigned at the end of the constructor, so the
    // approval must not call it before construction ends.
    m_approval = std::make_unique<DayApproval>(connection, session, *m_log, *m_notice,
                                               [this] { m_payData->ComboBoxPlantNameChange(); });
    m_deletion = std::make_unique<DayDeletion>(connection, session, *m_log,
                                               [this] { m_form.daySelection().reloadDay(); });
    // The saver does not reload anything itself; it only records a reload request in the session,
    // stamped with the current time.
    m_saver = std::make_unique<PayRowSaver>(connection, session, *m_log, [&session] {
        DayReload::requestReload(session, QDateTime::currentDateTime());
    });

    m_startMoney = new StartMoneyTab(form);
    m_moneyMove = new MoneyMoveTab(form);
    // The page takes references to the day data, saver and approval, so all three are created
    // first.
    m_payData = new PayDataTab(form, *m_dayData, *m_saver, *m_approval);
}

RegisterTabs::~RegisterTabs() = default;

// Without a data module, nothing is created and the caller gets nullptr.
RegisterTabs *RegisterTabs::install(TFormMain &form)
{
    if (!form.dataModule())
        return nullptr;
    auto *tabs = new RegisterTabs(form);
    form.installTabContent(QStringLiteral("TabSheetStartMoney"), tabs->m_startMoney);
    form.installTabContent(QStringLiteral("TabSheetMoneyMove"), tabs->m_moneyMove);
    form.installTabContent(QStringLiteral("TabSheetPayData"), tabs->m_payData);
    form.PanelComboBoxResize();
    GridColumnDefs::keepWidths(form.gridLayouts(), tabs->m_startMoney->DBGridEhStartMoney());
    GridColumnDefs::keepWidths(form.gridLayouts(), tabs->m_moneyMove->DBGridEhMoneyMove());
    GridColumnDefs::keepWidths(form.gridLayouts(), tabs->m_payData->DBGridEh1());
    // Signals are connected only after the tabs exist and sit in their pages, so the first day
    // selection already reaches all three.
    tabs->connectForm();
    tabs->declarePrints();
    tabs->readNoticeSettings();
    return tabs;
}

void RegisterTabs::connectForm()
{
    MoneyMoveTab *moneyMove = m_moneyMove;
    StartMoneyTab *startMoney = m_startMoney;
    PayDataTab *payData = m_payData;
    // The day selection calls these refreshers by kind, so the movement and pivot can be rebuilt
    // without knowing the tabs.
    m_form.dayRefreshers().add(DaySelection::Refresh::MoneyMove, [moneyMove] { moneyMove->RefreshMoneyMove(); });
    m_form.dayRefreshers().add(DaySelection::Refresh::StartMoneyPivot,
                               [startMoney] { startMoney->BuildStartMoneyPivot(); });

    // Each day selection updates the day shown on all three tabs.
    connect(&m_form, &TFormMain::daySelected, this, [=](const QDate &day) {
        startMoney->showDay(day);
        moneyMove->showDay(day);
        payData->showDay(day);
    });
    // A payment row was written: the branch change handler reloads the day.
    connect(&m_form, &TFormMain::reloadDayRequested, this,
            [payData] { ErrorDisplay::guard([payData] { payData->ComboBoxPlantNameChange(); }); });
    // Errors from the timer's refresh are shown by ErrorDisplay::guard instead of escaping the
    // signal.
    connect(&m_form, &TFormMain::autoRefreshRequested, this, [this] { ErrorDisplay::guard([this] { autoRefresh(); }); });
    connect(&m_form, &TFormMain::branchListsFilled, payData, &PayDataTab::branchListsFilled);
    connect(&m_form, &TFormMain::rightsApplied, payData, &PayDataTab::applyRights);
    connect(&m_form, &TFormMain::loggedIn, this, &RegisterTabs::readNoticeSettings);
    connect(&m_form, &TFormMain::dataShutdownRequested, this, &RegisterTabs::closeViews);
    connect(m_form.action(QStringLiteral("ActionDeleteDay")), &QAction::triggered, this,
            [this] { ErrorDisplay::guard([this] { ActionDeleteDayExecute(); }); });

    // A click on the pivot or movement grid passes the clicked row and field, with the data set
    // behind that grid, to the page so it can open that branch.
    connect(startMoney->DBGridEhStartMoney(), &DataGrid::cellClicked, payData, [=](int row, const QString &field) {
        ErrorDisplay::guard([&] {
            payData->jumpToBranch(BranchJump::Source::StartMoney, *startMoney->pivot()->SQLClientDataSetStartMoney(),
                                  row, field);
        });
    });
    connect(moneyMove->DBGridEhMoneyMove(), &DataGrid::cellClicked, payData, [=](int row, const QString &field) {
        ErrorDisplay::guard([&] {
            payData->jumpToBranch(BranchJump::Source::MoneyMove, *moneyMove->view()->SQLClientDataSetPayIncome(), row,
                                  field);
        });
    });
}

void RegisterTabs::declarePrints()
{
    TFormMain *form = &m_form;
    // The macros are built at print time, so %[DataDate] shows the CurrentDay of that moment as
    // dd.MM.yyyy.
    auto dayMacros = [form] {
        return PrintMacroList{{QStringLiteral("%[DataDate]"), form->session().CurrentDay.toString(QStringLiteral("dd.MM.yyyy"))}};
    };
    using PrintableView::titleHtml;
    PrintDBGridEh *startSum = PrintableView::component(*form, QStringLiteral("PrintDBGridEhStartSum"),
                                                       m_startMoney->DBGridEhStartMoney(), 2);
    startSum->setTitleTemplate(titleHtml({{QStringLiteral("Остатки средств на расчетных счетах ОАО \"Колобра\""), 22},
                                          {QStringLiteral("на %[DataDate] года"), 22}},
                                         3));
    // The start balances print in landscape; the movement print below gives no orientation and is
    // fitted to the page width.
    PrintableView::onAction(form->action(QStringLiteral("ActionPrintOstatok")), *form, [=] {
        return PrintableView::Print{startSum, dayMacros(), {}, QPageLayout::Landscape};
    });

    PrintDBGridEh *moneyMove = PrintableView::component(*form, QStringLiteral("PrintDBGridEhMoneyMove"),
                                                        m_moneyMove->DBGridEhMoneyMove(), 2);
    moneyMove->options().fitToPageWidth = true;
    moneyMove->setTitleTemplate(titleHtml(
        {{QStringLiteral("Реестр платежей ОАО \"Колобра\""), 22}, {QStringLiteral("на %[DataDate] года"), 22}}, 3));
    PrintableView::onAction(form->action(QStringLiteral("ActionPrintMoneyMove")), *form, [=] {
        return PrintableView::Print{moneyMove, dayMacros(), {}, std::nullopt};
    });

    PayDataTab *payData = m_payData;
    // The captions are read from the page when printing: the branch combo's text, the START_SUM
    // footer of DBGridEh2 and the two labels as displayed.
    DayRegisterAction::onAction(form->action(QStringLiteral("ActionPrintAdvData")), *form, [form, payData] {
        DayRegisterAction::Source source;
        source.dayData = form->dayData();
        DayRegister::Captions &c = source.captions;
        c.branchName = payData->ComboBoxPlantName()->currentText();
        c.day = form->session().CurrentDay;
        // A footer value that does not convert gives 0.
        c.startTotal = payData->DBGridEh2()->footerValue(QStringLiteral("START_SUM")).toDouble();
        // The sum of the day's payments as loaded now (nothing when closed).
        if (const DayData *day = source.dayData; day && day->SQLClientDataSetDayData()->isOpen())
            c.payTotal = Currency::sum(*day->SQLClientDataSetDayData(), QStringLiteral("PAY_SUM")).toDouble();
        c.incomeSum = payData->LabelIncomeSum()->text();
        c.dayOstatok = payData->LabelDayOstatok()->text();
        return source;
    });
}

// Does nothing while no day is selected; otherwise reloads the day first, then the movement, then
// the pivot.
void RegisterTabs::autoRefresh()
{
    if (!m_form.session().CurrentDay.isValid())
        return;
    m_form.daySelection().reloadDay();
    m_moneyMove->RefreshMoneyMove();
    m_startMoney->BuildStartMoneyPivot();
}

void RegisterTabs::ActionDeleteDayExecute()
{
    const QComboBox *combo = m_payData->ComboBoxPlantName();
    // PlantPrefixList is read at the combo's index, so it must list the prefixes in the combo's
    // order; an index outside the list gives a default-constructed prefix.
    const QString prefix = m_form.session().PlantPrefixList.value(combo->currentIndex());
    m_deletion->ActionDeleteDayExecute(prefix, combo->currentText());
}

void RegisterTabs::readNoticeSettings()
{
    // Read once at install and again after each login.
    m_notice->setSettings(NoticeSettings::read(IniFile(m_form.LocalIniPath())));
}

// On a data shutdown, the mail client is disconnected and the movement and pivot data sets are
// closed.
void RegisterTabs::closeViews()
{
    m_smtp->disconnect();
    m_moneyMove->view()->SQLClientDataSetPayIncome()->close();
    m_moneyMove->view()->SQLClientDataSetStartSum()->close();
    m_startMoney->pivot()->SQLClientDataSetStartMoney()->close();
    m_startMoney->pivot()->SQLQueryBankList()->close();
}
