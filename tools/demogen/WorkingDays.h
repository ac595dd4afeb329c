#pragma once

#include <QDate>

// Calendar rules of the demo: Monday to Friday are working days, without holidays.
namespace WorkingDays {

inline QDate previous(const QDate &day)
{
    return day.addDays(day.dayOfWeek() == 1 ? -3 : day.dayOfWeek() == 7 ? -2 : -1);
}

// The first working day of its month (or of the period).
inline bool opensMonth(const QDate &day, const QDate &periodStart)
{
    const QDate before = previous(day);
    return before.month() != day.month() || before < periodStart;
}

// True on the first working day on or after the given day of the month.
inline bool isDue(const QDate &day, int dayOfMonth)
{
    if (dayOfMonth <= 0 || day.day() < dayOfMonth)
        return false;
    const QDate before = previous(day);
    return before.month() != day.month() || before.day() < dayOfMonth;
}

} // namespace WorkingDays
