#pragma once

#include "shell/DayRefreshRegistry.h"
#include "shell/DaySelection.h"
#include "shell/DayViewState.h"
#include "shell/GridLayoutRegistry.h"
#include "shell/Session.h"
#include "shell/TDataModuleMySQL.h"
#include "shell/ui/TFormDateSelect.h"
#include "shell/ui/TFormPassword.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class ConnectionWatch;
class DayData;
class LayoutHandlers;
class MainActions;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class WorkstationClock;

// The main window: the frame that holds the session, the page control with the ten tabs, the tool
// bar, the menus, the actions and the timers. Each tab's content is a class of its own feature,
// installed into its page; features hook into the frame through its signals.
class TFormMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormMain(const CompanySettings &settings, QWidget *parent = nullptr);
    ~TFormMain() override;

    Session &session() { return m_session; }
    const Session &session() const { return m_session; }

    // The data module (created after the window); operations that need it do nothing without it.
    void setDataModule(TDataModuleMySQL *dataModule);
    TDataModuleMySQL *dataModule() const { return m_dataModule; }

    // Dialogs made by the start-up; made here on first use when the start-up did not.
    void setPasswordDialog(TFormPassword *dialog);
    TFormPassword *FormPassword();
    void setDateDialog(TFormDateSelect *dialog);
    TFormDateSelect *FormDateSelect();
    // The clock the login synchronises (the system clock unless replaced).
    void setClock(WorkstationClock *clock);
    // What F1 and "О программе" open.
    void setHelpHandlers(std::function<void()> helpOnWork, std::function<void()> helpAbout);

    // The pages of the tabs, by name (TabSheetStartMoney ...). A feature puts its content into its
    // page with installTabContent.
    QTabWidget *PageControl1() const { return m_pages; }
    QWidget *tabSheet(const QString &name) const;
    void installTabContent(const QString &name, QWidget *content);

    QAction *action(const QString &name) const;
    QToolBar *ToolBar1() const;
    QToolButton *ToolButton2() const;
    QWidget *PanelCenterView() const { return m_centerPanel; }

    // The cash-flow analysis window, an MDI child of the frame (an empty one until installed).
    void setMacroExpertWindow(QWidget *window);
    QMdiSubWindow *macroExpertSubWindow() const { return m_macroSub; }

    // Grids whose layouts are kept in LayoutFileName.
    GridLayoutRegistry &gridLayouts() { return m_layouts; }
    // Views refreshed by a day selection register here.
    DayRefreshRegistry &dayRefreshers() { return m_dayRefreshers; }
    // The day hub. The register hands in its day data sets; from then on a day selection loads
    // them, moves the other views to the day (dayViews()) and runs dayRefreshers() in plan order.
    void setDayData(DayData *dayData);
    DayData *dayData() const;
    DayViewState &dayViews() { return m_dayViews; }
    // The choice of day and branch over the session and the day data sets; needs dayData().
    DaySelection daySelection();
    QString LayoutFileName() const { return m_layouts.fileName(); }
    QString LocalIniPath() const { return m_localIniPath; }
    void setLocalIniPath(const QString &path) { m_localIniPath = path; }

    // Names of the rights table that the last ApplyRights did not find (a feature not installed).
    QStringList missingRightsObjects() const { return m_missingRightsObjects; }

    // Whether the first showing runs the login and the day selection (tests switch it off).
    void setLoginOnFirstShow(bool on) { m_loginOnFirstShow = on; }

    // One event log record (nothing without the data module or connection).
    void WriteWorkLog(const QString &message, const QString &kind, const QDate &dataDate, int redLine,
                      const QString &plantPrefix);

public slots:
    void FormShow();
    void ActionLoginExecute();
    void ActionDaySelectExecute();
    void FillBranchLists();
    void ApplyRights();
    void UpdateApproveButton();
    // Evaluates the enabling rule of every action; runs on each state change and on an idle timer.
    void updateActions();
    void ActionExitExecute();
    void ActionShowToolbarExecute();
    void ActionMacroExpertExecute();
    void PanelComboBoxResize();
    void PanelBalansTopResize();
    // While a computation runs (ComputationGuard::anyRunning) the ticks wait: the reload request
    // stays, the message check and the auto refresh are kept pending and run by the first update
    // tick after it.
    void TimerAutoRefreshTimer();
    void TimerUpdateViewTimer();
    void TimerMessageCheckTimer();
    // The shutdown: the exit record and the data shutdown; never refuses, swallows errors.
    bool FormCloseQuery();
    void FormClose();

signals:
    // A day was chosen in the date dialog (CurrentDay and CurrentDayIsToday are set).
    void daySelected(const QDate &day);
    // The update timer found a reload request (the branch-change reload of the day).
    void reloadDayRequested();
    // The 15-minute timer ticked while the day on show is today.
    void autoRefreshRequested();
    // The message timer ticked while connected.
    void messageCheckRequested();
    void branchListsFilled();
    void rightsApplied();
    void loggedIn();
    // A tab became the shown one.
    void tabShown(const QString &name);
    // The views switch off their sum lists, close their data sets and detach their sources.
    void dataShutdownRequested();
    // The window has closed.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    QMenu *createPopupMenu() override { return nullptr; }

private:
    void buildCentre();
    void buildTimers();
    void connectActions();
    void onCurrentTabChanged(int index);
    void showPrintActionOf(QWidget *page);
    void DataShutdown();
    void applyTabCaptions();

    Session m_session;
    QPointer<TDataModuleMySQL> m_dataModule;
    QPointer<TFormPassword> m_passwordDialog;
    QPointer<TFormDateSelect> m_dateDialog;
    WorkstationClock *m_clock;
    std::function<void()> m_helpOnWork;
    std::function<void()> m_helpAbout;
    GridLayoutRegistry m_layouts;
    DayRefreshRegistry m_dayRefreshers;
    QPointer<DayData> m_dayData;
    DayViewState m_dayViews;
    QString m_localIniPath;
    MainActions *m_actions = nullptr;
    LayoutHandlers *m_layoutHandlers = nullptr;
    QWidget *m_centerPanel = nullptr;
    QTabWidget *m_pages = nullptr;
    QMdiArea *m_mdiArea = nullptr;
    QMdiSubWindow *m_macroSub = nullptr;
    QTimer *m_actionUpdateTimer = nullptr;
    QPointer<ConnectionWatch> m_connectionWatch;
    bool m_shown = false;
    bool m_closing = false;
    bool m_loginOnFirstShow = true;
    // Ticks held back while a computation ran; the update timer runs them after it.
    bool m_messageCheckPending = false;
    bool m_autoRefreshPending = false;
    QStringList m_missingRightsObjects;
};
