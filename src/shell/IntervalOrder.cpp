/*
 * Keeps the start day not after the stop day by moving the end that was not picked, and gives a
 * month's first day.
 */
#include "IntervalOrder.h"

void IntervalOrder::startPicked(const QDate &start, QDate &stop)
{
    if (start > stop)
        stop = start;
}

void IntervalOrder::stopPicked(QDate &start, const QDate &stop)
{
    if (start > stop)
        start = stop;
}

QDate IntervalOrder::monthStart(const QDate &stop)
{
    return QDate(stop.year(), stop.month(), 1);
}
