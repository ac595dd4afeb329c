#pragma once

#include "budget/BudMonthCalc.h"

#include <QWidget>
#include <functional>

class BudMonthView;
class DataGrid;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QRadioButton;
class TFormMain;

// The tab "&9 Платежный календарь": branch, month and year, the depth of the cost item tree,
// income and expenses, "Только декады", the grid of the month over BudMonthView, and the
// computation of the month ("Пересчитать").
class BudMonthTab : public QWidget
{
    Q_OBJECT
public:
    // popup: the budget tab's menu, shown on a right click of the grid.
    BudMonthTab(TFormMain &form, QMenu *popup, QWidget *parent = nullptr);
    ~BudMonthTab() override;

    BudMonthView *view() const { return m_view; }
    QComboBox *ComboBoxBudMonth() const { return m_plant; }
    QComboBox *ComboBoxBudMonthM() const { return m_month; }
    QComboBox *ComboBoxBudMonthY() const { return m_year; }
    QCheckBox *CheckBoxDecadOnly() const { return m_decadOnly; }
    QCheckBox *CheckBoxBudMonthIncome() const { return m_income; }
    QCheckBox *CheckBoxBudMonthExpense() const { return m_expense; }
    QRadioButton *RadioButtonDet(int tag) const { return m_depth[tag - 1]; }
    DataGrid *DBGridEhBudMonth() const { return m_grid; }

    // Loads the chosen month; when it has no row, asks to compute it (errors go to the caller).
    // Both return at once while a load or computation of the tab runs.
    void ActionReloadBudMonthExecute();
    // Asks, computes the chosen month with the wait window and reloads the view in any case.
    void BudBudMonthRecalcClick();
    // A year that is not a number empties the grid and throws SqlError.
    void LoadBudMonthView();
    void CheckBoxDecadOnlyClick();
    int depth() const;

private:
    void buildGrid();
    void guarded(void (BudMonthTab::*handler)());
    void whileRunning(const std::function<void()> &work);
    void recalc();
    BudMonthCalc::Choice choice();

    TFormMain &m_form;
    BudMonthView *m_view;
    QComboBox *m_plant;
    QComboBox *m_month;
    QComboBox *m_year;
    QPushButton *m_reload;
    QPushButton *m_recalc;
    QCheckBox *m_decadOnly;
    QRadioButton *m_depth[5];
    QCheckBox *m_income;
    QCheckBox *m_expense;
    DataGrid *m_grid;
    bool m_running = false; // a load or computation of the tab runs (ComputationGuard)
};
