/*
 * Builds the budget tab and the payment calendar tab, puts them into the main window, and wires up
 * their printing and the day refresh. install creates both tabs through the private constructor
 * and places them into their tab sheets. It keeps the column widths of the three grids in the
 * form's grid layouts, then calls declarePrints and registers the budget's refresh. It returns
 * null, and installs nothing, when the form has no data module. Each print action reads the tabs'
 * widgets only when it fires, so printed titles follow the interval, branch and month shown at
 * that moment.
 */
#include "BudgetTabs.h"

#include "BudMonthTab.h"
#include "BudgetTab.h"
#include "components/ui/DataGrid.h"
#include "printing/ui/PrintDBGridEh.h"
#include "printing/ui/PrintableView.h"
#include "shell/ui/GridColumnDefs.h"
#include "shell/ui/LinkLabel.h"
#include "shell/ui/TFormMain.h"

#include <QComboBox>

BudgetTabs::BudgetTabs(TFormMain &form)
    : QObject(&form), m_budget(new BudgetTab(form)), m_month(new BudMonthTab(form, m_budget->PopupMenuShowPlusMinus()))
{
}

void BudgetTabs::declarePrints(TFormMain &form)
{
    BudgetTab *budget = m_budget;
    PrintDBGridEh *expense = nullptr;
    PrintDBGridEh *income = nullptr;
    for (PrintDBGridEh **c : {&expense, &income}) {
        // Pointer identity picks the pass. The first pass, for expense, binds PrintDBGridEhBudget
        // to the expense grid. The second, for income, binds PrintDBGridEhBudgetPlus to the income
        // grid.
        const bool plus = c == &income;
        *c = PrintableView::component(form, plus ? QStringLiteral("PrintDBGridEhBudgetPlus") : QStringLiteral("PrintDBGridEhBudget"),
                                      plus ? budget->DBGridEhBudgetPlus() : budget->DBGridEhBudget(), 2);
        GridPrintOptions &o = (*c)->options();
        o.fitToPageWidth = true;
        o.optimalColumnWidths = true;
        o.fontFamily = QStringLiteral("Arial");
        o.pageFooter = PrintableView::pageOfPages();
    }
    TFormMain *f = &form;
    // The lambda copies expense and income here, after the loop has set both, so the values it
    // holds are the created components.
    PrintableView::onAction(form.action(QStringLiteral("ActionPrintBudget")), form, [f, budget, expense, income] {
        // The income grid prints when it is the window's active control.
        const bool plus = DataGrid::fromWidget(f->focusWidget()) == budget->DBGridEhBudgetPlus();
        // The interval text and the branch name each end with the same line break and are appended
        // after the title. The printed heading therefore names the period and the branch.
        const QString tail = QStringLiteral("\n\r") + budget->LabelBudgetInterval()->text() + QStringLiteral("\n\r") +
                             budget->ComboBoxBudgetTarget()->currentText() + QStringLiteral("\n\r");
        const QString title = plus ? QStringLiteral("Расшифровка доходов по статьям затрат")
                                   : QStringLiteral("Расшифровка расходов по статьям затрат");
        return PrintableView::Print{plus ? income : expense, {}, title + tail, QPageLayout::Portrait};
    });

    BudMonthTab *month = m_month;
    // Owned by the window itself, with the component's default margins.
    PrintDBGridEh *calendar = PrintableView::component(form, QStringLiteral("PrintDBGridEhBudMonth"),
                                                       month->DBGridEhBudMonth(), 10, &form);
    calendar->setTitleTemplate(PrintableView::titleHtml({{QStringLiteral("Платежный календарь за [Month] [Year] года"), 16},
                                                         {QStringLiteral("по подразделению [PlantName]"), 16}}));
    PrintableView::onAction(form.action(QStringLiteral("ActionPrintBudMonth")), form, [month, calendar] {
        // The three macros fill the placeholders of the title template set above. They are read
        // from the calendar tab's month, year and branch combos at print time.
        const PrintMacroList macros{{QStringLiteral("[Month]"), month->ComboBoxBudMonthM()->currentText()},
                                    {QStringLiteral("[Year]"), month->ComboBoxBudMonthY()->currentText()},
                                    {QStringLiteral("[PlantName]"), month->ComboBoxBudMonth()->currentText()}};
        return PrintableView::Print{calendar, macros, {}, QPageLayout::Landscape};
    });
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
    tabs->declarePrints(form);
    BudgetTab *budget = tabs->m_budget;
    form.dayRefreshers().add(DaySelection::Refresh::Budget, [budget] { budget->SelectDay(); });
    return tabs;
}
