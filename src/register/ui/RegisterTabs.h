#pragma once

#include <QObject>
#include <memory>

class BranchNotice;
class DayApproval;
class DayData;
class DayDeletion;
class MoneyMoveTab;
class PayDataTab;
class PayRowSaver;
class SmtpClient;
class StartMoneyTab;
class TFormMain;
class WorkLog;

// The day register in the main window: the day's data sets (handed to the window's day hub), the
// tabs "&1 Остатки на начало дня", "&2 Движение за день" and "&3 Подробности", and what edits
// the register: the payment row saver, the approval with its branch notice through the window's
// one mail client, and the deletion of a day. Owned by the main window.
class RegisterTabs : public QObject
{
    Q_OBJECT
public:
    // Makes the day data sets and the three tabs (needs the form's data module), puts them into
    // their pages, registers the grids' layouts, the refreshes after a day selection, what the
    // tabs print and the handlers of the timers and of ActionDeleteDay.
    static RegisterTabs *install(TFormMain &form);
    ~RegisterTabs() override;

    DayData *dayData() const { return m_dayData; }
    StartMoneyTab *startMoneyTab() const { return m_startMoney; }
    MoneyMoveTab *moneyMoveTab() const { return m_moneyMove; }
    PayDataTab *payDataTab() const { return m_payData; }
    SmtpClient &smtp() const { return *m_smtp; }
    BranchNotice &notice() const { return *m_notice; }

    // TimerAutoRefresh while the day on show is today: the day, the movement and the pivot, without
    // the wait window. Errors go to the caller.
    void autoRefresh();
    // ActionDeleteDay for the branch selected in ComboBoxPlantName and CurrentDay.
    void ActionDeleteDayExecute();
    // The notice settings from the local configuration file (section "main").
    void readNoticeSettings();

private:
    explicit RegisterTabs(TFormMain &form);
    void connectForm();
    void declarePrints();
    void closeViews();

    TFormMain &m_form;
    DayData *m_dayData;
    std::unique_ptr<WorkLog> m_log;
    std::unique_ptr<SmtpClient> m_smtp;
    std::unique_ptr<BranchNotice> m_notice;
    std::unique_ptr<DayApproval> m_approval;
    std::unique_ptr<DayDeletion> m_deletion;
    std::unique_ptr<PayRowSaver> m_saver;
    StartMoneyTab *m_startMoney = nullptr;
    MoneyMoveTab *m_moneyMove = nullptr;
    PayDataTab *m_payData = nullptr;
};
