#pragma once

#include <QWidget>

class BudgetView;
class DataGrid;
class LinkLabel;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class TFormMain;

// The tab "&6 Бюджет": the caption, the interval label and the branch combo in the top panel, the
// income grid above the expense grid, and the pop-up menu that shows or hides either grid.
class BudgetTab : public QWidget
{
    Q_OBJECT
public:
    explicit BudgetTab(TFormMain &form, QWidget *parent = nullptr);

    BudgetView *view() const { return m_view; }
    QWidget *PanelBudgetTop() const { return m_panel; }
    QLabel *LabelBudgetCaption() const { return m_caption; }
    LinkLabel *LabelBudgetInterval() const { return m_interval; }
    QComboBox *ComboBoxBudgetTarget() const { return m_combo; }
    DataGrid *DBGridEhBudgetPlus() const { return m_income; }
    DataGrid *DBGridEhBudget() const { return m_expense; }
    QMenu *PopupMenuShowPlusMinus() const { return m_popup; }
    QAction *CmdShowPlus() const { return m_showPlus; }
    QAction *CmdShowMinus() const { return m_showMinus; }

    // Day selection: the interval becomes the chosen day and the budget reloads (errors to the caller).
    // These handlers return at once while a reload runs.
    void SelectDay();
    void ReloadBudget();
    void ComboBoxBudgetTargetChange();
    void LabelBudgetIntervalClick();
    void OnCmdShowPlusMinus(QAction *item);
    void TabSheetBudgetResize();
    void PanelBudgetTopResize();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DataGrid *makeGrid(const QString &name, bool income);
    void reloadWithWait();

    TFormMain &m_form;
    BudgetView *m_view;
    QWidget *m_panel;
    QLabel *m_caption;
    LinkLabel *m_interval;
    QComboBox *m_combo;
    DataGrid *m_income;
    DataGrid *m_expense;
    QMenu *m_popup;
    QAction *m_showPlus;
    QAction *m_showMinus;
    bool m_loading = false; // a reload runs (ComputationGuard); a second one returns at once
};
