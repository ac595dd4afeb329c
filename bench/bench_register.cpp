// Times the statements a user waits for: a day load, the start balance pivot, the day movement,
// a month of bank statement lines and the sales computations of a month. Connects with
// QUILLARY_BENCH_HOST, _PORT, _USER, _PASSWORD and _DATABASE; prints the median and the range of
// each over several runs.
#include "bank/BankLinesView.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/DayData.h"
#include "data/SqlError.h"
#include "register/MoneyMove.h"
#include "register/StartMoneyPivot.h"
#include "sales/SalesReport.h"
#include "shell/DayViewState.h"
#include "shell/Session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

void measure(const char *name, int runs, const std::function<int()> &work)
{
    std::vector<double> ms;
    int rows = 0;
    work(); // warm-up
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        rows = work();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-40s rows %7d   median %8.1f ms   min %8.1f   max %8.1f\n", name, rows, ms[ms.size() / 2],
                ms.front(), ms.back());
}

QString env(const char *name, const char *fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Connection connection;
    connection.SetConnectionParam(QStringLiteral("HostName"), env("QUILLARY_BENCH_HOST", "127.0.0.1"));
    connection.SetConnectionParam(QStringLiteral("Port"), env("QUILLARY_BENCH_PORT", "3306"));
    connection.SetConnectionParam(QStringLiteral("Database"), env("QUILLARY_BENCH_DATABASE", "payreg"));
    connection.SetConnectionParam(QStringLiteral("User_Name"), env("QUILLARY_BENCH_USER", "root"));
    connection.SetConnectionParam(QStringLiteral("Password"), env("QUILLARY_BENCH_PASSWORD", ""));
    try {
        connection.open();
        const auto last = connection.fetch(QStringLiteral("select max(PAY_DATA) from daydata"));
        const QDate day = last.rows.value(0).value(0).toDate();
        const auto plant = connection.fetch(QStringLiteral("select min(PlantPrefix) from daydata"));
        const QString branch = plant.rows.value(0).value(0).toString();
        const auto counts = connection.fetch(QStringLiteral(
            "select (select count(*) from daydata), (select count(*) from BankPayReg), (select count(*) from plantlist)"));
        std::printf("database: %s daydata rows, %s bank lines, %s branches; day %s\n",
                    qPrintable(counts.rows[0][0].toString()), qPrintable(counts.rows[0][1].toString()),
                    qPrintable(counts.rows[0][2].toString()), qPrintable(day.toString(Qt::ISODate)));
        const int runs = 7;

        DayData dayData(connection);
        measure("day load, all branches", runs, [&] {
            dayData.LoadDay(day, QString());
            return dayData.ClientDataSetDayData()->rowCount();
        });
        measure("day load, one branch", runs, [&] {
            dayData.LoadDay(day, branch);
            return dayData.ClientDataSetDayData()->rowCount();
        });

        StartMoneyPivot pivot(&connection);
        const auto width = [](const QString &text) { return int(text.size()) * 7; };
        measure("start balance pivot", runs, [&] {
            pivot.BuildStartMoneyPivot(day, 1280, width, QStringLiteral("Хлебокомбинат"));
            return pivot.SQLClientDataSetStartMoney()->rowCount();
        });

        MoneyMove move(&connection);
        measure("day movement", runs, [&] {
            move.RefreshMoneyMove(day);
            return move.SQLClientDataSetPayIncome()->rowCount();
        });

        BankLinesView lines(&connection, nullptr, day);
        lines.state().BankPeriodStart = QDate(day.year(), day.month(), 1);
        lines.state().BankPeriodEnd = day;
        measure("bank lines, one month", runs, [&] {
            lines.ButBankReloadClick();
            return lines.dataSet()->rowCount();
        });
        lines.state().BankPeriodStart = day.addYears(-1);
        measure("bank lines, one year", 3, [&] {
            lines.ButBankReloadClick();
            return lines.dataSet()->rowCount();
        });

        // The sales computation of the month of the last sales day, as the interval dialog runs it.
        const QDate salesDay = connection.fetch(QStringLiteral("select max(PAY_DATE) from sales")).rows.value(0).value(0).toDate();
        Session session;
        session.UserName = QStringLiteral("bench");
        DayViewState views;
        views.SalesIntervalStart = QDate(salesDay.year(), salesDay.month(), 1);
        views.SalesIntervalStop = salesDay;
        SalesReport sales(&connection, session, views);
        measure("sales report, one month", runs, [&] {
            views.SalesDayCount = sales.CountSalesDays(views.SalesIntervalStart, views.SalesIntervalStop);
            sales.CalcSalesReport();
            return int(connection.fetch(QStringLiteral("select count(*) from sales_report where UserName='bench' and CalcStep=4"))
                           .rows.value(0).value(0).toInt());
        });
        measure("sales per day, one month", runs, [&] {
            sales.LoadSalesMonth();
            return sales.SQLClientDataSetSalesMonth()->rowCount();
        });
    } catch (const SqlError &e) {
        std::fprintf(stderr, "bench failed: %s\n%s\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
    return 0;
}
