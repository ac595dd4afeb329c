#pragma once

#include <QDialog>

class QCalendarWidget;
class QPushButton;

// The interval dialog shared by the budget, log, cash, sales and cash-flow views. The caller puts
// its days into the calendars, sets the caption and reads both calendars after OK.
class TFormBudgetInterval : public QDialog
{
    Q_OBJECT
public:
    explicit TFormBudgetInterval(QWidget *parent = nullptr);

    QCalendarWidget *MonthCalendarStart() const { return m_start; }
    QCalendarWidget *MonthCalendarStop() const { return m_stop; }
    void setInterval(const QDate &start, const QDate &stop);
    QDate startDate() const;
    QDate stopDate() const;

    // The one instance made at start-up (null before).
    static TFormBudgetInterval *instance();

    // Handlers.
    void MonthCalendarStartClick();
    void MonthCalendarStopClick();
    void ButMonthStartClick();

private:
    QCalendarWidget *m_start;
    QCalendarWidget *m_stop;
};
