#pragma once

#include <QDialog>

class QCalendarWidget;

// The day selection dialog; every showing starts on today.
class TFormDateSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDateSelect(QWidget *parent = nullptr);
    ~TFormDateSelect() override;

    QCalendarWidget *MonthCalendar1() const { return m_calendar; }
    QDate selectedDate() const;

    // The one instance made at start-up (null before).
    static TFormDateSelect *instance();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCalendarWidget *m_calendar;
};
