// Times the analysis computations against the large demo database: the balance dynamics of a
// quarter for all branches and the cash-flow reload (movement, branch income pie and graph) of
// 30 and 104 days. Prints the statements sent and their ratio to a day-by-day client replay
// (one movement query per day, three statements per day for the income graph, five per listed
// day for the dynamics). Connects like bench_register.
#include "analysis/BalanceDynamics.h"
#include "analysis/CashFlowAnalysis.h"
#include "analysis/ExpertSource.h"
#include "data/Connection.h"
#include "data/SqlError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Run {
    int statements = 0;
    int replay = 0;
};

void measure(const char *name, int runs, const std::function<Run()> &work)
{
    std::vector<double> ms;
    Run last = work(); // warm-up
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        last = work();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-36s median %8.1f ms   min %8.1f   max %8.1f   statements %5d   replay %5d   ratio %.2f\n", name,
                ms[ms.size() / 2], ms.front(), ms.back(), last.statements, last.replay,
                last.replay ? double(last.statements) / last.replay : 0.0);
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
    const QString mainOkpo = env("QUILLARY_BENCH_MAINOKPO", "305012");
    try {
        connection.open();
        const auto last = connection.fetch(QStringLiteral("select max(PAY_DATA) from startmoney"));
        const QDate stop = last.rows.value(0).value(0).toDate();
        const QDate quarterStart = stop.addMonths(-3).addDays(1);
        const int runs = 5;

        BalanceDynamics dynamics(connection, QStringLiteral("bench"));
        measure("balance dynamics, quarter, all", runs, [&] {
            dynamics.compute(QString(), quarterStart, stop);
            const int days = int(connection.fetch(QStringLiteral("select count(*) from calctemp where UserName='bench'"))
                                     .rows.value(0).value(0).toInt());
            return Run{dynamics.statementCount(), 4 + 5 * days};
        });

        CashFlowAnalysis cash(connection, QStringLiteral("bench"), mainOkpo);
        const QString filter = ExpertSource::allCounterpartiesFilter(mainOkpo);
        for (int days : {30, 104}) {
            const QDate start = stop.addDays(-(days - 1));
            const QByteArray name = QStringLiteral("cash-flow reload, %1 days").arg(days).toUtf8();
            measure(name.constData(), runs, [&] {
                cash.resetStatementCount();
                cash.movement(filter, start, stop, false);
                const auto branches = cash.loadBranchList();
                QStringList okpos;
                for (const auto &b : *branches)
                    okpos.append(b.okpo);
                cash.incomeChart(okpos, start, stop);
                cash.incomeGraph(start, stop);
                // Replay: a query per day, the list, the pie's four, and three per day plus a drop.
                return Run{cash.statementCount(), days + 1 + 4 + 1 + 3 * days};
            });
        }
    } catch (const SqlError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
