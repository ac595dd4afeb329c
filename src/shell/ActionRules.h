#pragma once

struct Session;

// When an action of the main window is enabled, from the session's rights and state.
enum class ActionRule {
    Always,
    GraphQuery,
    LocatePay,
    BankDataTab,
    BankBalansTab,
    BudgetTab,
    CashReportTab,
    DeleteDay, // EditPayData, one branch chosen and a day not before 1 January 2000; hidden otherwise
    CashLimits, // LimitsRight, where the database keeps the limits
};

class ActionRules
{
public:
    static bool enabled(ActionRule rule, const Session &session);
    // Actions of this rule are hidden while disabled.
    static bool hiddenWhenDisabled(ActionRule rule) { return rule == ActionRule::DeleteDay; }
    // UpdateApproveButton: ButApprove is visible for one branch (combo item above 0) with ApproveRight.
    static bool approveButtonVisible(int plantComboIndex, const Session &session);
};
