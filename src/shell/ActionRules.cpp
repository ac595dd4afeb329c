/*
 * Maps each ActionRule to the session rights that enable it, and decides whether the approve
 * button is visible.
 */
#include "ActionRules.h"

#include "Session.h"

bool ActionRules::approveButtonVisible(int plantComboIndex, const Session &session)
{
    return plantComboIndex > 0 && session.rights.ApproveRight;
}

bool ActionRules::enabled(ActionRule rule, const Session &session)
{
    const Rights &r = session.rights;
    switch (rule) {
    case ActionRule::Always: return true;
    case ActionRule::GraphQuery: return r.GraphQuery;
    case ActionRule::LocatePay: return r.LocatePay;
    case ActionRule::BankDataTab: return r.BankDataTab;
    case ActionRule::BankBalansTab: return r.BankBalansTab;
    case ActionRule::BudgetTab: return r.BudgetTab;
    case ActionRule::CashReportTab: return r.CashReportTab;
    case ActionRule::CashLimits: return r.LimitsRight && session.CashChecks;
    case ActionRule::DeleteDay:
        // Needs a chosen branch, since the empty prefix is combo item 0 (all branches), and a
        // valid day on or after 1 January 2000. A null CurrentDay fails isValid.
        return r.EditPayData && !session.CurrentPlantPrefix.isEmpty() && session.CurrentDay.isValid()
               && session.CurrentDay >= QDate(2000, 1, 1);
    }
    // Reached only by a value outside the enumerators, such as a cast integer; such a rule is
    // disabled.
    return false;
}
