#pragma once

#include <QDate>
#include <QString>

// What the statement lines view shows: a period of whole days, four exact filters (empty = none)
// and the column the lines are ordered by (always ascending).
struct BankLinesState {
    QDate BankPeriodStart;
    QDate BankPeriodEnd;
    QString BankHolderFilter;
    QString BankOkpoFilter;
    QString BankAccountFilter;
    QString BankAgentOkpoFilter;
    QString BankOrderField = QStringLiteral("PayDate");

    // The current month of `today`, no filters, ordered by PayDate.
    static BankLinesState initial(const QDate &today);
};
