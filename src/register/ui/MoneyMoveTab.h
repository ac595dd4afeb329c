#pragma once

#include <QSet>
#include <QWidget>

class CaptionPanel;
class DataGrid;
class MoneyMove;
class QDate;
class QLabel;
class TFormMain;

// The tab "&2 Движение за день": per branch the start money, the payments asked for, the expected
// income and the expected balance at the end of the day.
class MoneyMoveTab : public QWidget
{
    Q_OBJECT
public:
    // Needs the form's data module (the connection of the view).
    explicit MoneyMoveTab(TFormMain &form, QWidget *parent = nullptr);

    MoneyMove *view() const { return m_view; }
    DataGrid *DBGridEhMoneyMove() const { return m_grid; }
    QLabel *LabelTab2Caption() const;
    QLabel *LabelCurDateDay() const;

    // Reopens the movement data sets for CurrentDay. Database errors go to the caller.
    void RefreshMoneyMove();
    void showDay(const QDate &day);

private:
    TFormMain &m_form;
    MoneyMove *m_view;
    CaptionPanel *m_top;
    DataGrid *m_grid;
    QSet<QString> m_changed; // branches whose day changed after its approval
};
