#pragma once

#include <QObject>

class BudgetTab;
class BudMonthTab;
class TFormMain;

// The budget tab and the payment calendar tab of the main window.
class BudgetTabs : public QObject
{
    Q_OBJECT
public:
    // Makes both tabs (needs the form's data module), puts them into TabSheetBudget and
    // TabSheetBudMonth, keeps their grids' widths, declares what they print and registers the
    // budget's day refresh.
    static BudgetTabs *install(TFormMain &form);

    BudgetTab *budgetTab() const { return m_budget; }
    BudMonthTab *budMonthTab() const { return m_month; }

private:
    explicit BudgetTabs(TFormMain &form);
    void declarePrints(TFormMain &form);

    BudgetTab *m_budget;
    BudMonthTab *m_month;
};
