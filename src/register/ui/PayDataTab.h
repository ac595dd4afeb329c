#pragma once

#include "register/BranchJump.h"

#include <QWidget>

class CashDayPanel;
class DataGrid;
class DataSet;
class DayApproval;
class DayData;
class GridNavigator;
class PayDataHeader;
class PayGrid;
class PayRowPoster;
class PayRowSaver;
class QCheckBox;
class QComboBox;
class QDate;
class QLabel;
class QPushButton;
class QTabBar;
class QTabWidget;
class TFormMain;

// The page "&3 Подробности": the header with the day, the branch selectors, the forbidden switch
// and the day's sums; the expenses ("Расходы", DBGridEh1) and the incomes ("Поступления",
// DBGridEhDayIncome) of the branch on show, edited through one PayRowSaver; and the bottom strip
// with the branch tabs and the expected balance at the end of the day.
class PayDataTab : public QWidget
{
    Q_OBJECT
public:
    PayDataTab(TFormMain &form, DayData &dayData, PayRowSaver &saver, DayApproval &approval, QWidget *parent = nullptr);

    PayDataHeader *header() const { return m_header; }
    QComboBox *ComboBoxPlantName() const;
    QCheckBox *CheckBoxShowDisabledSum() const;
    QPushButton *ButApprove() const;
    QLabel *LabelCurrentDay() const;
    QLabel *LabelIncomeSum() const;
    GridNavigator *DBNavigator1() const;
    DataGrid *DBGridEh2() const;
    QTabBar *TabControlPlantSelect() const { return m_plantTabs; }
    QLabel *LabelDayOstatok() const { return m_dayOstatok; }
    QTabWidget *PageControlDetails() const { return m_details; }
    DataGrid *DBGridEh1() const;
    DataGrid *DBGridEhDayIncome() const;
    CashDayPanel *cashPanel() const { return m_cash; }

    // The branch of the combo becomes the branch on show; the day is reloaded with the wait
    // window once a day has been chosen, errors swallowed.
    void ComboBoxPlantNameChange();
    void TabControlPlantSelectChange();
    void CheckBoxShowDisabledSumClick();
    void ButApproveClick();
    // Re-sorts the expenses by the clicked column (either grid). Errors go to the caller.
    void DBGridEh1TitleClick(const QString &field);

    // A click on a branch name of the pivot or the movement grid: this page opens on that branch.
    void jumpToBranch(BranchJump::Source source, const DataSet &rows, int row, const QString &field);

    void showDay(const QDate &day);
    // After the branch lists were filled: the saver's branch names, the approve button.
    void branchListsFilled();
    // After the login's rights: the navigator's save button follows EditPayData.
    void applyRights();
    // Saves the edited rows of both grids that were not saved yet.
    void postPendingRows();

private:
    QWidget *buildBottom();
    PayRowPoster *wireGrid(PayGrid *grid);
    bool savePayRow(PayGrid *grid, int row);
    void reloadWithWait();
    void showSums();
    // The cash per bank of the branch's day (after every load).
    void refreshCash();

    TFormMain &m_form;
    DayData &m_dayData;
    PayRowSaver &m_saver;
    DayApproval &m_approval;
    PayGrid *m_expenses;
    PayGrid *m_income;
    PayRowPoster *m_expensesPoster = nullptr;
    PayRowPoster *m_incomePoster = nullptr;
    PayDataHeader *m_header;
    CashDayPanel *m_cash;
    QTabWidget *m_details;
    QTabBar *m_plantTabs;
    QLabel *m_dayOstatok;
};
