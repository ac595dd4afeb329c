#pragma once

#include <QWidget>

class DataGrid;
class DataSet;
class GridNavigator;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The header of the page "&3 Подробности": on the left the caption, the day, the navigator of the
// expense grid, the branch combo and "Включая запрещенные"; on the right the start money per bank
// (DBGridEh2), the expected income and the approve button. Controls only; the page drives them.
class PayDataHeader : public QWidget
{
    Q_OBJECT
public:
    PayDataHeader(DataGrid *expenses, DataSet *ostatok, QWidget *parent = nullptr);

    QLabel *LabelPlantName = nullptr;
    QLabel *LabelCurrentDay = nullptr;
    GridNavigator *DBNavigator1 = nullptr;
    QWidget *PanelComboBox = nullptr;
    QComboBox *ComboBoxPlantName = nullptr;
    QCheckBox *CheckBoxShowDisabledSum = nullptr;
    DataGrid *DBGridEh2 = nullptr;
    QLabel *LabelIncomeSum = nullptr;
    QPushButton *ButApprove = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitOstatokGrid();
    QWidget *buildLeft();
    QWidget *buildRight(DataSet *ostatok);
};
