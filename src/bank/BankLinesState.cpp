/*
 * Initial state: the whole month of today, day 1 through daysInMonth, leap years included.
 */
#include "BankLinesState.h"

BankLinesState BankLinesState::initial(const QDate &today)
{
    BankLinesState state;
    state.BankPeriodStart = QDate(today.year(), today.month(), 1);
    state.BankPeriodEnd = QDate(today.year(), today.month(), today.daysInMonth());
    return state;
}
