#pragma once

#include "CashProjection.h"

#include <QList>
#include <QString>

class Connection;

// The month's budget of each cost item a day's allowed payments go to: the plan of the payment
// calendar (BudCalendar) against its fact so far (the month's allowed payments before the day, as
// the calendar counts them) plus this day's. Items without a plan in the month are not checked.
struct BudgetExcess {
    QString code; // "2.1.3.0.0"
    QString name;
    double plan = 0;
    double used = 0;  // allowed before the day
    double today = 0; // allowed on the day
    double excess() const { return used + today - plan; }
};

namespace BudgetCheck {

QList<BudgetExcess> overPlan(Connection &connection, const CashProjection &projection);

} // namespace BudgetCheck
