#pragma once

#include <QDate>

// The two days of an interval dialog kept in order as the user picks them.
class IntervalOrder
{
public:
    // The start day was picked: a stop day before it moves to the start day.
    static void startPicked(const QDate &start, QDate &stop);
    // The stop day was picked: a start day after it moves to the stop day.
    static void stopPicked(QDate &start, const QDate &stop);
    // "C начала месяца": the first day of the stop day's month.
    static QDate monthStart(const QDate &stop);
};
