#pragma once

#include "data/Connection.h"

#include <QStringList>
#include <QtTest>

// Checks that hold for every row of a computed payment calendar month.
namespace MonthChecks {

// The sum of D01 ... D{last} as SQL.
inline QString daySum(int last)
{
    QStringList days;
    for (int d = 1; d <= last; ++d)
        days.append(QString("D%1").arg(d, 2, 10, QLatin1Char('0')));
    return days.join('+');
}

// Every period total of the month's rows equals the sum of its day columns; the rows that break
// it, with both numbers, or an empty list. `rows` gets the number of rows looked at.
inline QStringList periodsAgainstDays(Connection &c, const QString &P, int Y, int M, int *rows = nullptr)
{
    const int last = QDate(Y, M, 1).daysInMonth();
    const auto r = c.fetch(QString("select LevelCode, Fakt01_10, %1, Fakt01_20, %2, MonthFakt, %3 from bud_month "
                                   "where BudYear=%4 and BudMonth=%5 and PlantPrefix='%6' order by LevelCode")
                               .arg(daySum(10), daySum(20), daySum(last))
                               .arg(Y)
                               .arg(M)
                               .arg(P));
    if (rows)
        *rows = r.rows.size();
    QStringList broken;
    static const char *const names[] = {"Fakt01_10", "Fakt01_20", "MonthFakt"};
    for (const auto &row : r.rows)
        for (int k = 0; k < 3; ++k)
            if (qAbs(row[1 + 2 * k].toDouble() - row[2 + 2 * k].toDouble()) > 0.005)
                broken.append(QString("%1 %2=%3, days %4").arg(row[0].toString().trimmed(), names[k],
                                                                row[1 + 2 * k].toString(), row[2 + 2 * k].toString()));
    return broken;
}

} // namespace MonthChecks

// Fails the test when a period total of the month differs from its days.
#define CHECK_PERIODS_MATCH_DAYS(connection, P, Y, M)                                                            \
    do {                                                                                                         \
        int checkedRows = 0;                                                                                     \
        const QStringList broken = MonthChecks::periodsAgainstDays(connection, P, Y, M, &checkedRows);           \
        QVERIFY2(checkedRows > 0, "no rows computed");                                                           \
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join('\n')));                                                \
    } while (false)
