/*
 * Builds the main window: actions, menus and the tool bar through MainActions, a page control of
 * empty tab pages that features fill through installTabContent, a hidden MDI area for the macro
 * window, and the timers. The data module, day data, dialogs, clock and help handlers are set
 * through setters after construction. Many handlers return early while there is no data module.
 * The first show queues FormShow, which runs login and then, unless login closed the window, day
 * selection. Timer ticks that fall while ComputationGuard reports a running computation are marked
 * pending and retried by the update-view timer. closeEvent runs the closing steps once, guarded by
 * m_closing.
 */
#include "TFormMain.h"

#include "shell/DayReload.h"

#include "BranchSelectors.h"
#include "LayoutHandlers.h"
#include "MainActions.h"
#include "ModalRunner.h"
#include "RightsView.h"
#include "TFormDateSelect.h"
#include "TFormPassword.h"
#include "data/ComputationGuard.h"
#include "data/Connection.h"
#include "data/DayData.h"
#include "data/PumpMessages.h"
#include "shell/ActionRules.h"
#include "shell/BranchLists.h"
#include "shell/ConnectionWatch.h"
#include "shell/ErrorDisplay.h"
#include "shell/LocalConfig.h"
#include "shell/LoginService.h"
#include "shell/MainTabs.h"
#include "shell/ReleaseVersion.h"
#include "shell/TDataModuleMySQL.h"
#include "shell/WorkLog.h"
#include "shell/WorkstationClock.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString layoutFilePath()
{
    // The grid layouts are kept in the per-user writable application config folder.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("Quillary.INI"));
}
} // namespace

// The local INI path is resolved from the working directory at construction, so a later change of
// directory does not move it.
TFormMain::TFormMain(const CompanySettings &settings, QWidget *parent)
    : QMainWindow(parent), m_clock(&WorkstationClock::system()), m_layouts(layoutFilePath()),
      m_localIniPath(LocalConfig::pathIn(QDir::currentPath()))
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Реестр платежей ") + ReleaseVersion::compiledText());
    QFont f = font();
    f.setBold(true);
    setFont(f);
    QPalette pal = palette();
    // All three text roles get the same colour, so labels, edits and buttons match.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, QColor(0x00, 0x00, 0x80));
    setPalette(pal);

    m_session.settings = settings;
    // FillBranchLists passes this caption to BranchLists::build as the text for all units.
    m_session.AllUnitsCaption = QStringLiteral("Все подразделения ") + settings.CorpName;

    // The actions must exist before buildCentre, which sets the print button's action, and before
    // connectActions looks them up.
    m_actions = new MainActions(this);
    buildCentre();
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    // The handlers must exist before any feature calls installTabContent, which calls watchPanels
    // on them.
    m_layoutHandlers = new LayoutHandlers(this);
    connectActions();
    buildTimers();

    // FormCreate: captions of the tab headers, then the grids' layouts.
    applyTabCaptions();
    m_layouts.restoreAll();
    updateActions();
    resize(1280, 800);
    // 1280×800 becomes the normal size the window returns to when it is un-maximised.
    setWindowState(Qt::WindowMaximized);
}

TFormMain::~TFormMain() = default;

void TFormMain::buildCentre()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_centerPanel = new QWidget(central);
    m_centerPanel->setObjectName(QStringLiteral("PanelCenterView"));
    auto *panelLayout = new QVBoxLayout(m_centerPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QTabWidget(m_centerPanel);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->tabBar()->setExpanding(false);
    m_pages->setUsesScrollButtons(true); // one row of tabs; scroll buttons when the window is narrow
    m_pages->tabBar()->setMouseTracking(true); // hot tracking
    // One empty page is made per MainTabs entry, named after the tab so that tabSheet and
    // RightsView can find it. Its zero-margin layout receives the content installTabContent adds.
    for (const TabInfo &tab : MainTabs::tabs()) {
        auto *page = new QWidget();
        page->setObjectName(tab.name);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        m_pages->addTab(page, tab.caption);
    }
    m_pages->setCurrentWidget(tabSheet(MainTabs::designedActivePage()));
    panelLayout->addWidget(m_pages);
    layout->addWidget(m_centerPanel);

    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
    // The MDI area stays hidden until ActionMacroExpert swaps it with the centre panel.
    m_mdiArea->hide();
    layout->addWidget(m_mdiArea);
    setCentralWidget(central);

    auto *placeholder = new QWidget();
    placeholder->setObjectName(QStringLiteral("FormMacroExpert"));
    placeholder->setWindowTitle(QStringLiteral("Макроэкономический анализ"));
    // A placeholder fills the macro sub-window until setMacroExpertWindow is called with another
    // window.
    setMacroExpertWindow(placeholder);

    connect(m_pages, &QTabWidget::currentChanged, this, &TFormMain::onCurrentTabChanged);
    // The page shown at start has its print action on the button from the beginning.
    showPrintActionOf(m_pages->currentWidget());
}

void TFormMain::buildTimers()
{
    struct TimerInfo {
        const char *name;
        int interval;
        void (TFormMain::*handler)();
    };
    // Example: the message check fires every 60000 ms, that is once a minute.
    const TimerInfo timers[] = {{"TimerAutoRefresh", DayReload::AutoRefreshIntervalMs, &TFormMain::TimerAutoRefreshTimer},
                          {"TimerUpdateView", DayReload::UpdateViewIntervalMs, &TFormMain::TimerUpdateViewTimer},
                          {"TimerMessageCheck", 60000, &TFormMain::TimerMessageCheckTimer}};
    for (const TimerInfo &s : timers) {
        auto *timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(s.name));
        timer->setInterval(s.interval);
        // The member pointer is copied out of the local array, which ends with this function,
        // before the lambda captures it.
        const auto handler = s.handler;
        connect(timer, &QTimer::timeout, this, [this, handler] { ErrorDisplay::guard([&] { (this->*handler)(); }); });
        timer->start();
    }
    m_actionUpdateTimer = new QTimer(this);
    m_actionUpdateTimer->setObjectName(QStringLiteral("TimerActionUpdate"));
    // Every 200 ms the actions are re-enabled from the session, so their state follows session
    // changes without explicit calls.
    m_actionUpdateTimer->setInterval(200);
    connect(m_actionUpdateTimer, &QTimer::timeout, this, &TFormMain::updateActions);
    m_actionUpdateTimer->start();
}

void TFormMain::connectActions()
{
    // bind connects an action by name and runs its member handler inside ErrorDisplay::guard.
    const auto bind = [this](const char *name, void (TFormMain::*handler)()) {
        connect(action(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler] { ErrorDisplay::guard([&] { (this->*handler)(); }); });
    };
    bind("ActionLogin", &TFormMain::ActionLoginExecute);
    bind("ActionDaySelect", &TFormMain::ActionDaySelectExecute);
    bind("ActionExit", &TFormMain::ActionExitExecute);
    bind("ActionShowToolbar", &TFormMain::ActionShowToolbarExecute);
    bind("ActionMacroExpert", &TFormMain::ActionMacroExpertExecute);
    connect(action(QStringLiteral("ActionHelpOnWork")), &QAction::triggered, this, [this] {
        // The help actions do nothing until setHelpHandlers gives them functions.
        if (m_helpOnWork)
            ErrorDisplay::guard(m_helpOnWork);
    });
    connect(action(QStringLiteral("ActionHelpAbout")), &QAction::triggered, this, [this] {
        if (m_helpAbout)
            ErrorDisplay::guard(m_helpAbout);
    });
}

void TFormMain::setDataModule(TDataModuleMySQL *dataModule)
{
    m_dataModule = dataModule;
    // Replacing the data module deletes the old watch first; a null module leaves no watch at all.
    delete m_connectionWatch;
    m_connectionWatch = nullptr;
    if (!dataModule)
        return;
    // A lost connection moves to another host of the cluster; the status line tells of it.
    m_connectionWatch = new ConnectionWatch(dataModule->SQLConnection1(), m_session, this);
    connect(m_connectionWatch, &ConnectionWatch::statusText, this,
            [this](const QString &text) { statusBar()->showMessage(text); });
}

void TFormMain::setDayData(DayData *dayData)
{
    m_dayData = dayData;
}

DayData *TFormMain::dayData() const
{
    return m_dayData;
}

DaySelection TFormMain::daySelection()
{
    // Call this only after setDayData has been given a non-null object.
    Q_ASSERT(m_dayData);
    return DaySelection(m_session, *m_dayData, m_dayViews);
}

void TFormMain::setPasswordDialog(TFormPassword *dialog)
{
    m_passwordDialog = dialog;
}

TFormPassword *TFormMain::FormPassword()
{
    // The dialog is made on first use unless one was set through setPasswordDialog.
    if (!m_passwordDialog)
        m_passwordDialog = new TFormPassword(this);
    return m_passwordDialog;
}

void TFormMain::setDateDialog(TFormDateSelect *dialog)
{
    m_dateDialog = dialog;
}

TFormDateSelect *TFormMain::FormDateSelect()
{
    if (!m_dateDialog)
        m_dateDialog = TFormDateSelect::instance() ? TFormDateSelect::instance() : new TFormDateSelect(this);
    return m_dateDialog;
}

void TFormMain::setClock(WorkstationClock *clock)
{
    // A null clock restores the system clock, so m_clock is never null.
    m_clock = clock ? clock : &WorkstationClock::system();
}

void TFormMain::setHelpHandlers(std::function<void()> helpOnWork, std::function<void()> helpAbout)
{
    m_helpOnWork = std::move(helpOnWork);
    m_helpAbout = std::move(helpAbout);
}

QWidget *TFormMain::tabSheet(const QString &name) const
{
    // This is a linear search of the pages by object name; it gives null when no page has that
    // name.
    for (int i = 0; i < m_pages->count(); ++i)
        if (m_pages->widget(i)->objectName() == name)
            return m_pages->widget(i);
    return nullptr;
}

void TFormMain::installTabContent(const QString &name, QWidget *content)
{
    QWidget *page = tabSheet(name);
    // Unknown page names and null content are ignored.
    if (!page || !content)
        return;
    page->layout()->addWidget(content);
    // Captions and panel watching are redone because the new content may bring the caption labels
    // or the watched panels.
    applyTabCaptions();
    m_layoutHandlers->watchPanels();
}

void TFormMain::applyTabCaptions()
{
    const QString corp = m_session.settings.CorpName;
    // Labels that no installed tab provides yet are skipped; installTabContent repeats this step.
    if (auto *l = findChild<QLabel *>(QStringLiteral("LabelTab1Caption")))
        l->setText(QStringLiteral("Остаток средств на расчетных счетах ") + corp);
    if (auto *l = findChild<QLabel *>(QStringLiteral("LabelTab2Caption")))
        l->setText(QStringLiteral("Реестр платежей по ") + corp);
}

QAction *TFormMain::action(const QString &name) const
{
    return m_actions->action(name);
}

QToolBar *TFormMain::ToolBar1() const
{
    return m_actions->toolBar();
}

QToolButton *TFormMain::ToolButton2() const
{
    return m_actions->printButton();
}

void TFormMain::setMacroExpertWindow(QWidget *window)
{
    // The old sub-window is taken out of the area and deleted through deleteLater, after the
    // current event.
    if (m_macroSub) {
        m_mdiArea->removeSubWindow(m_macroSub);
        m_macroSub->deleteLater();
    }
    m_macroSub = m_mdiArea->addSubWindow(window);
    m_macroSub->setObjectName(QStringLiteral("SubWindowMacroExpert"));
    m_macroSub->setWindowTitle(window->windowTitle());
    // A new sub-window starts minimised; ActionMacroExpert maximises it when it is shown.
    m_macroSub->showMinimized();
}

void TFormMain::WriteWorkLog(const QString &message, const QString &kind, const QDate &dataDate, int redLine,
                             const QString &plantPrefix)
{
    // Without a data module nothing is written.
    if (!m_dataModule)
        return;
    // A WorkLog is built for each call, on the current connection and session.
    WorkLog(m_dataModule->SQLConnection1(), m_session).WriteWorkLog(message, kind, dataDate, redLine, plantPrefix);
}

void TFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show can start the login; later shows return here.
    if (m_shown)
        return;
    m_shown = true;
    // A zero-delay single shot runs FormShow only after this show event has been handled, so the
    // window is up before the login dialog opens.
    if (m_loginOnFirstShow)
        QTimer::singleShot(0, this, [this] { ErrorDisplay::guard([this] { FormShow(); }); });
}

void TFormMain::FormShow()
{
    PanelComboBoxResize();
    ActionLoginExecute();
    // A failed connection has closed the window: nothing is left to choose a day for.
    if (m_closing)
        return;
    ActionDaySelectExecute();
}

void TFormMain::ActionLoginExecute()
{
    if (!m_dataModule)
        return;
    TFormPassword *dialog = FormPassword();
    LoginService login(*m_dataModule, m_session, m_localIniPath, *m_clock);
    // A proposed name fills the login field; an empty one leaves the field as it was.
    const QString proposed = login.proposedUserName();
    if (!proposed.isEmpty())
        dialog->EditLogin()->setText(proposed);
    if (ModalRunner::exec(*dialog) != QDialog::Accepted)
        return; // the previous session, connection and rights stay
    // These callbacks let LoginService update the window at points inside run; ApplyRights runs
    // once more after run returns.
    LoginService::Steps steps;
    steps.accessCleared = [this] { ApplyRights(); };
    steps.branchListsOpened = [this] { FillBranchLists(); };
    steps.accountHoldersRead = [this] { BranchSelectors::fillAccountHolders(this, m_session.AccountHolderList); };
    steps.bankTabHidden = [this] { RightsView::setPageVisible(tabSheet(QStringLiteral("TabSheetBankInfo")), false); };
    // Only ConnectFailed closes the window; any other outcome goes on to ApplyRights and loggedIn.
    if (login.run(dialog->userName(), dialog->password(), steps) == LoginService::Outcome::ConnectFailed) {
        // close goes through closeEvent, which sets m_closing; FormShow checks that flag to skip
        // day selection.
        close();
        return;
    }
    ApplyRights();
    emit loggedIn();
}

void TFormMain::FillBranchLists()
{
    if (!m_dataModule)
        return;
    // The prefix and OKPO lists are stored in the session, where later branch filters read them,
    // e.g. LogTab's setPlantFromIndex.
    const BranchLists lists = BranchLists::build(m_dataModule->SQLClientDataSetPlantList(),
                                                 m_session.AllUnitsCaption, m_session.settings.MainOKPO);
    m_session.PlantPrefixList = lists.prefixes;
    m_session.PlantOkpoList = lists.okpos;
    // The selectors are filled with today's date, not the selected day.
    BranchSelectors::fill(this, lists, QDate::currentDate());
    emit branchListsFilled();
}

void TFormMain::ApplyRights()
{
    // The names the rights table could not find are kept in m_missingRightsObjects.
    m_missingRightsObjects = RightsView::apply(this, m_pages, m_session);
    UpdateApproveButton();
    updateActions();
    emit rightsApplied();
}

void TFormMain::UpdateApproveButton()
{
    QWidget *button = findChild<QWidget *>(QStringLiteral("ButApprove"));
    if (!button)
        return;
    const auto *combo = findChild<QComboBox *>(QStringLiteral("ComboBoxPlantName"));
    // Without the branch combo the button is hidden; otherwise ActionRules decides from the
    // combo's index and the session.
    button->setVisible(combo && ActionRules::approveButtonVisible(combo->currentIndex(), m_session));
}

void TFormMain::updateActions()
{
    m_actions->update(m_session);
}

void TFormMain::ActionDaySelectExecute()
{
    if (!m_dataModule)
        return;
    TFormDateSelect *dialog = FormDateSelect();
    if (ModalRunner::exec(*dialog) != QDialog::Accepted)
        return;
    const QDate day = dialog->selectedDate();
    if (m_dayData) {
        // Loads the day and moves the other views to it; a load error stops here.
        daySelection().select(day, QDate::currentDate());
    } else {
        // Without day data only the session's day and today-flag are set, and nothing is loaded;
        // picking today's date sets the flag true.
        m_session.CurrentDayIsToday = day == QDate::currentDate();
        m_session.CurrentDay = day;
    }
    updateActions();
    // The day captions change before the views refresh, so a failing refresh leaves them on the new day.
    emit daySelected(day);
    // The registered refreshers, e.g. LogTab::SelectDay, run last, chosen from the session by
    // runPlan.
    m_dayRefreshers.runPlan(m_session);
}

void TFormMain::ActionExitExecute()
{
    close();
}

void TFormMain::ActionShowToolbarExecute()
{
    // The tool bar follows the checkable action's state after the toggle.
    ToolBar1()->setVisible(action(QStringLiteral("ActionShowToolbar"))->isChecked());
}

void TFormMain::ActionMacroExpertExecute()
{
    // The centre panel's hidden state decides the direction: while it is shown, switch to the
    // maximised macro window; while it is hidden, switch back.
    if (!m_centerPanel->isHidden()) {
        m_centerPanel->hide();
        m_mdiArea->show();
        m_macroSub->showMaximized();
    } else {
        m_macroSub->showMinimized();
        m_mdiArea->hide();
        m_centerPanel->show();
    }
}

void TFormMain::PanelComboBoxResize()
{
    m_layoutHandlers->PanelComboBoxResize();
}

void TFormMain::PanelBalansTopResize()
{
    m_layoutHandlers->PanelBalansTopResize();
}

void TFormMain::showPrintActionOf(QWidget *page)
{
    // A page with no MainTabs entry or no print action leaves the button on its previous action.
    if (const TabInfo *tab = page ? MainTabs::find(page->objectName()) : nullptr; tab && !tab->printAction.isEmpty())
        ToolButton2()->setDefaultAction(action(tab->printAction));
}

void TFormMain::onCurrentTabChanged(int index)
{
    QWidget *page = m_pages->widget(index);
    // currentChanged gives -1 when no tab is left; widget(-1) is null, so nothing happens.
    if (!page)
        return;
    showPrintActionOf(page);
    emit tabShown(page->objectName());
}

// A tick that would load, show a box or write waits while a computation that pumps events runs
// (its transaction must not take in a message's delete, nor a box open inside it); the update
// timer runs it as soon as the computation has ended.
void TFormMain::TimerAutoRefreshTimer()
{
    // The refresh is due only with a data module, a valid current day and DayReload's check.
    const bool due = m_dataModule && m_session.CurrentDay.isValid() && DayReload::autoRefreshDue(m_session);
    // A due tick during a computation only sets the pending flag; a tick that is not due clears
    // it.
    m_autoRefreshPending = due && ComputationGuard::anyRunning();
    if (due && !m_autoRefreshPending)
        emit autoRefreshRequested();
}

void TFormMain::TimerUpdateViewTimer()
{
    if (ComputationGuard::anyRunning())
        return; // a requested reload stays requested
    // takeReloadRequest consumes the request, so each request emits reloadDayRequested once.
    if (DayReload::takeReloadRequest(m_session))
        emit reloadDayRequested();
    if (m_messageCheckPending)
        TimerMessageCheckTimer();
    if (m_autoRefreshPending)
        TimerAutoRefreshTimer();
}

void TFormMain::TimerMessageCheckTimer()
{
    // Only an open connection counts; while it is closed the check is skipped, not deferred.
    const bool connected = m_dataModule && m_dataModule->SQLConnection1().isOpen();
    m_messageCheckPending = connected && ComputationGuard::anyRunning();
    if (connected && !m_messageCheckPending)
        emit messageCheckRequested();
}

void TFormMain::DataShutdown()
{
    // Listeners are told first; then the day data sets and the connection are closed, and
    // PumpMessages runs last.
    emit dataShutdownRequested();
    // Callers check m_dataModule; this method dereferences it without a check.
    m_dataModule->CloseDayDatasets();
    m_dataModule->SQLConnection1().close();
    PumpMessages();
}

bool TFormMain::FormCloseQuery()
{
    try {
        if (m_dataModule) {
            // The exit entry is written only while the connection is still open, before
            // DataShutdown closes it.
            if (m_dataModule->SQLConnection1().isOpen())
                WriteWorkLog(LoginService::exitText(m_session.UserFIO), WorkLog::kindSecurity(), QDate(), 0, QString());
            DataShutdown();
        }
    } catch (...) {
        // Closing never fails.
    }
    return true;
}

void TFormMain::FormClose()
{
    // The layouts are saved before the data shutdown, so a failing shutdown does not keep them
    // from being saved.
    m_layouts.saveAll();
    if (m_dataModule)
        ErrorDisplay::guard([this] { DataShutdown(); });
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    // A repeated close event is accepted at once, without running the closing steps again.
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    FormCloseQuery();
    FormClose();
    // The action timer stops so that update no longer runs against the window being closed.
    m_actionUpdateTimer->stop();
    event->accept();
    emit closed();
}
