#pragma once

#include <QDate>
#include <QString>

// Intervals and sort orders of the budget, sales and cash report views, as each day selection
// sets them. The bank views and the event log keep their own state.
struct DayViewState {
    // Budget by cost items.
    QDate BudgetPeriodStart;
    QDate BudgetPeriodEnd;

    // Sales.
    QDate SalesIntervalStart;
    QDate SalesIntervalStop;
    QString PlantSortField;
    QString SvodSortField;
    QString SalesSortOrder;
    int SalesDayCount = 0;

    // Cash report.
    QDate CashPeriodStart;
    QDate CashPeriodEnd;
};
