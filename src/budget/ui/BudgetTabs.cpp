#include "BudgetTabs.h"

#include "BudMonthTab.h"
#include "BudgetTab.h"
#include "components/ui/DataGrid.h"
#include "shell/ui/GridColumnDefs.h"
#include "shell/ui/TFormMain.h"

BudgetTabs::BudgetTabs(TFormMain &form)
    : QObject(&form), m_budget(new BudgetTab(form)), m_month(new BudMonthTab(form, m_budget->PopupMenuShowPlusMinus()))
{
}

BudgetTabs *BudgetTabs::install(TFormMain &form)
{
    if (!form.dataModule())
        return nullptr;
    auto *tabs = new BudgetTabs(form);
    form.installTabContent(QStringLiteral("TabSheetBudget"), tabs->m_budget);
    form.installTabContent(QStringLiteral("TabSheetBudMonth"), tabs->m_month);
    for (DataGrid *grid : {tabs->m_budget->DBGridEhBudgetPlus(), tabs->m_budget->DBGridEhBudget(),
                           tabs->m_month->DBGridEhBudMonth()})
        GridColumnDefs::keepWidths(form.gridLayouts(), grid);
    BudgetTab *budget = tabs->m_budget;
    form.dayRefreshers().add(DaySelection::Refresh::Budget, [budget] { budget->SelectDay(); });
    return tabs;
}
