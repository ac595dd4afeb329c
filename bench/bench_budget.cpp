// Times the budget of a month and the payment calendar of a month (company, "AP", a branch)
// against the large demo database, with the number of statements each sends and its
// client-replay ratio: its time over the time of sending the same statements again without any
// client work (1.0 = the client adds nothing to the server's own work). Connects with
// QUILLARY_BENCH_HOST, _PORT, _USER, _PASSWORD and _DATABASE.
#include "budget/BudMonthCalc.h"
#include "budget/BudgetView.h"
#include "data/Connection.h"
#include "data/SqlError.h"
#include "shell/Session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// An empty variable counts as unset, so the fallback is used for it as well.
QString env(const char *name, const char *fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

// The vector is taken by copy and sorted. For an even count the upper middle is chosen: with four
// values, index 2 is the third smallest.
double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Sends the statements again, reads as reads, in one transaction when asked.
double replay(Connection &c, const QStringList &statements, bool transaction)
{
    // The time covers sending every statement and reading every result set, with no work done on
    // the rows.
    QElapsedTimer timer;
    timer.start();
    // Only the calendar measures pass true here, so their statements are replayed the way
    // BudMonthCalc sends them.
    if (transaction)
        c.beginTransaction();
    for (const QString &sql : statements) {
        // A statement is classed by its first six characters in lower case. Only "select" is
        // fetched; anything else, including text that starts with spaces or "with", goes to
        // execute.
        const QString head = sql.left(6).toLower();
        if (head == QLatin1String("select"))
            c.fetch(sql);
        else
            c.execute(sql);
    }
    if (transaction)
        c.commit();
    return timer.nsecsElapsed() / 1e6;
}

// work() runs once and returns the statements it sent.
void measure(Connection &c, const char *name, int runs, bool transaction, const std::function<QStringList()> &work)
{
    // The warm-up's statements are discarded. The printed count comes from the last timed run.
    work(); // warm-up
    std::vector<double> ms, replays;
    QStringList statements;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        statements = work();
        ms.push_back(timer.nsecsElapsed() / 1e6);
        // Each timed run is replayed right after it on the same connection, so both see a similar
        // server cache.
        replays.push_back(replay(c, statements, transaction));
    }
    const double m = median(ms);
    // The ratio is the median program time over the median replay time. For example, 120 ms
    // against 100 ms prints 1.20: the client adds a fifth to the server's work.
    std::printf("%-34s statements %5lld   median %8.1f ms   min %8.1f   max %8.1f   replay ratio %5.2f\n", name,
                qlonglong(statements.size()), m, *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end()), m / median(replays));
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
        const QDate last = connection.fetch(QStringLiteral("select max(PAY_DATA) from daydata")).rows.value(0).value(0).toDate();
        // The last whole month of the register.
        QDate month(last.year(), last.month(), 1);
        // If the last register day is not the final day of its month, that month is incomplete and
        // the previous one is used. A last day on the 17th of a 30-day month gives the month
        // before; a last day on the 30th keeps it.
        if (last.day() < month.daysInMonth())
            month = month.addMonths(-1);
        const auto counts = connection.fetch(QStringLiteral(
            "select (select count(*) from daydata), (select count(*) from BankPayReg), (select count(*) from BudCalendar),"
            " (select count(*) from KindList)"));
        std::printf("database: %s daydata rows, %s bank lines, %s plan rows, %s cost items; month %s\n",
                    qPrintable(counts.rows[0][0].toString()), qPrintable(counts.rows[0][1].toString()),
                    qPrintable(counts.rows[0][2].toString()), qPrintable(counts.rows[0][3].toString()),
                    qPrintable(month.toString(QStringLiteral("MM.yyyy"))));

        Session session;
        session.UserName = QStringLiteral("bench");
        // Index 0 of both lists is an empty entry that stands for the whole company, so
        // budgetRun(0) is the company budget. Plants follow from index 1 in plantlist order.
        session.PlantPrefixList.append(QString());
        session.PlantOkpoList.append(QString());
        const auto plants = connection.fetch(QStringLiteral(
            "select SENDPREFIX, OKPO from plantlist where OFF_FLAG <> 'True' order by NPP, SENDPREFIX"));
        for (const auto &row : plants.rows) {
            session.PlantPrefixList.append(row.value(0).toString());
            session.PlantOkpoList.append(row.value(1).toString());
        }
        // toLongLong yields 0 when MainOKPO is not a number.
        const qint64 mainOkpo = session.settings.MainOKPO.toLongLong();
        QString branch;
        // branch is the first plant, in NPP order, other than "AP" whose OKPO is not null. If
        // there is none, branch stays empty, and indexOf finds the empty entry at 0, so the branch
        // measures repeat the company.
        for (const auto &row : plants.rows)
            if (row.value(0).toString() != QLatin1String("AP") && !row.value(1).isNull()) {
                branch = row.value(0).toString();
                break;
            }
        const int runs = 5;

        BudgetView budget(&connection, session);
        budget.BudgetPeriodStart = month;
        budget.BudgetPeriodEnd = month.addDays(month.daysInMonth() - 1);
        // Each run returns the SQL that ReloadBudget last used. The bank statement is put first
        // only when there was one.
        const auto budgetRun = [&](int index) {
            budget.ReloadBudget(index);
            QStringList s{budget.lastPlanSql(), budget.lastExpenseSql(), budget.lastIncomeSql()};
            if (!budget.lastBankSql().isEmpty())
                s.prepend(budget.lastBankSql());
            return s;
        };
        measure(connection, "budget of a month, company", runs, false, [&] { return budgetRun(0); });
        measure(connection, qPrintable("budget of a month, " + branch), runs, false,
                [&] { return budgetRun(int(session.PlantPrefixList.indexOf(branch))); });

        for (const QString &P : {QString(), QStringLiteral("AP"), branch}) {
            const QString name = QStringLiteral("calendar of a month, ") + (P.isEmpty() ? QStringLiteral("company") : P);
            measure(connection, qPrintable(name), runs, true, [&] {
                // A fresh BudMonthCalc is built for each run. Its hook records every statement
                // sent, in order, so the replay sends exactly that list.
                BudMonthCalc calc(connection, session.UserName, mainOkpo);
                QStringList statements;
                calc.setStatementHook([&](const QString &sql) { statements.append(sql); });
                calc.CalcBudMonth(P, month.year(), month.month());
                return statements;
            });
        }
    } catch (const SqlError &e) {
        // The failing statement is printed under its error message.
        std::fprintf(stderr, "bench failed: %s\n%s\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
    return 0;
}
