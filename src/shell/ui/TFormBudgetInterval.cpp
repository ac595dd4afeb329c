/*
 * Builds the two-calendar interval dialog and records the latest one built in a static QPointer,
 * which instance returns. Callers load the calendars with setInterval, run the dialog, and read
 * startDate and stopDate after OK. A click or activation on either calendar passes both dates to
 * IntervalOrder, which may change the other date; that date is written back to its calendar. The
 * month-start button sets the first day from the stop calendar's date through
 * IntervalOrder::monthStart.
 */
#include "TFormBudgetInterval.h"

#include "DialogStyle.h"

#include "WindowCentering.h"
#include "shell/IntervalOrder.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPointer<TFormBudgetInterval> &current()
{
    // QPointer clears itself when its dialog is deleted, so instance then returns null instead of
    // a dangling pointer.
    static QPointer<TFormBudgetInterval> p;
    return p;
}

QCalendarWidget *makeCalendar(QWidget *parent, const char *name)
{
    auto *c = new QCalendarWidget(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGridVisible(true);
    c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    return c;
}
} // namespace

// CustomizeWindowHint combined with only WindowTitleHint gives a title bar without the system
// buttons.
TFormBudgetInterval::TFormBudgetInterval(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_start(makeCalendar(this, "MonthCalendarStart")), m_stop(makeCalendar(this, "MonthCalendarStop"))
{
    setObjectName(QStringLiteral("FormBudgetInterval"));
    setWindowTitle(QStringLiteral("Интервал просмотра данных по бюджету"));
    applyCalendarDialogStyle(this, QColor(0x00, 0x00, 0x80));

    auto *monthStart = new QPushButton(QStringLiteral("C начала месяца"), this); // Latin C
    monthStart->setObjectName(QStringLiteral("ButMonthStart"));
    auto *ok = new QPushButton(QStringLiteral("Установить"), this);
    ok->setObjectName(QStringLiteral("ButOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отменить"), this);
    cancel->setObjectName(QStringLiteral("ButCancel"));

    connect(m_start, &QCalendarWidget::clicked, this, &TFormBudgetInterval::MonthCalendarStartClick);
    // clicked and activated (a double click or Enter) run the same handler, so a keyboard choice
    // is reconciled as well.
    connect(m_start, &QCalendarWidget::activated, this, &TFormBudgetInterval::MonthCalendarStartClick);
    connect(m_stop, &QCalendarWidget::clicked, this, &TFormBudgetInterval::MonthCalendarStopClick);
    connect(m_stop, &QCalendarWidget::activated, this, &TFormBudgetInterval::MonthCalendarStopClick);
    connect(monthStart, &QPushButton::clicked, this, &TFormBudgetInterval::ButMonthStartClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout();
    grid->addWidget(new QLabel(QStringLiteral("Первый день"), this), 0, 0, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Последний день"), this), 0, 1, Qt::AlignHCenter);
    grid->addWidget(m_start, 1, 0);
    grid->addWidget(m_stop, 1, 1);
    grid->addWidget(monthStart, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    adjustSize();
    // The dialog is centred once, here, after adjustSize has given it its final size.
    CenterOnScreen(this);
    // Each construction replaces the recorded instance with the newest dialog.
    current() = this;
}

TFormBudgetInterval *TFormBudgetInterval::instance()
{
    return current();
}

void TFormBudgetInterval::setInterval(const QDate &start, const QDate &stop)
{
    m_start->setSelectedDate(start);
    m_stop->setSelectedDate(stop);
}

QDate TFormBudgetInterval::startDate() const
{
    return m_start->selectedDate();
}

QDate TFormBudgetInterval::stopDate() const
{
    return m_stop->selectedDate();
}

void TFormBudgetInterval::MonthCalendarStartClick()
{
    // stop is passed by reference; whatever IntervalOrder leaves in it is written back to the stop
    // calendar.
    QDate stop = m_stop->selectedDate();
    IntervalOrder::startPicked(m_start->selectedDate(), stop);
    m_stop->setSelectedDate(stop);
}

void TFormBudgetInterval::MonthCalendarStopClick()
{
    QDate start = m_start->selectedDate();
    // start is passed by reference, and the value IntervalOrder leaves in it goes back to the
    // start calendar.
    IntervalOrder::stopPicked(start, m_stop->selectedDate());
    m_start->setSelectedDate(start);
}

void TFormBudgetInterval::ButMonthStartClick()
{
    // Only the start calendar moves; the stop day keeps its date.
    m_start->setSelectedDate(IntervalOrder::monthStart(m_stop->selectedDate()));
}
