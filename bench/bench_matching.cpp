// Times the statement matching of a month of the large demo database, all branches: the
// candidates read from the server with the hard filters, scored and assigned in the program.
// Run on a copy of the data without stored decisions, then again (the idempotent second run).
// Connects like bench_register.
#include "data/Connection.h"
#include "data/SqlError.h"
#include "matching/MatchAssign.h"
#include "matching/MatchSource.h"
#include "matching/MatchRun.h"
#include "shell/Session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// An empty variable counts as unset, so the fallback is used for it as well.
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
        const auto tables = connection.fetch(QStringLiteral(
            "select count(*) from information_schema.TABLES where TABLE_SCHEMA = DATABASE() and TABLE_NAME = 'StatementMatch'"));
        // Without the StatementMatch table, the program prints how to create it and exits with 0.
        if (tables.rows.value(0).value(0).toInt() != 1) {
            std::printf("statement matching: no tables (apply data/upgrade/003_statement_matching.sql)\n");
            return 0;
        }
        const auto last = connection.fetch(QStringLiteral("select max(PAY_DATA) from daydata"));
        const QDate stop = last.rows.value(0).value(0).toDate();
        // The scope runs from the first to the last day of the month of the latest daydata date,
        // even when that last day is after stop.
        const QDate monthStart(stop.year(), stop.month(), 1);
        const MatchScope scope{monthStart, QDate(stop.year(), stop.month(), monthStart.daysInMonth()), QString()};
        Session session;
        session.UserName = QStringLiteral("bench");
        session.UserFIO = QStringLiteral("bench");
        // The month's decisions of earlier runs are taken back, so each first run starts clean.
        auto clean = [&] {
            // This removes every bench row in both tables, not just those of this month.
            connection.execute(QStringLiteral("delete from StatementMatch where UserName = 'bench'"));
            connection.execute(QStringLiteral("delete from WorkLog where UserName = 'bench'"));
        };
        // Each of the three passes starts from the same cleaned state, so their figures can be
        // compared.
        for (int pass = 0; pass < 3; ++pass) {
            clean();
            QElapsedTimer timer;
            timer.start();
            MatchSource source(connection);
            // This ten-days-past-the-end bound is the same one given to both MatchRun calls below,
            // so the timed parts get the same arguments.
            const MatchInput input = source.load(scope, scope.to.addDays(10));
            const double readMs = timer.nsecsElapsed() / 1e6;
            const MatchResult result = MatchAssign::run(input);
            // The score-and-assign time is the total so far minus the read time, since the timer
            // was not restarted in between.
            const double assignMs = timer.nsecsElapsed() / 1e6 - readMs;
            timer.restart();
            // The first full run writes into tables cleaned of bench decisions. The second run
            // meets the first run's stored decisions, and its written count is printed beside its
            // time.
            MatchRun::Outcome first = MatchRun(connection, session).run(scope, scope.to.addDays(10));
            const double runMs = timer.nsecsElapsed() / 1e6;
            timer.restart();
            MatchRun::Outcome second = MatchRun(connection, session).run(scope, scope.to.addDays(10));
            const double againMs = timer.nsecsElapsed() / 1e6;
            int suggested = 0, ambiguous = 0;
            // Each comparison adds 0 or 1, counting the first run's lines per state.
            for (const LineResult &l : first.result.lines) {
                suggested += l.state == LineState::Suggested;
                ambiguous += l.state == LineState::Ambiguous;
            }
            std::printf("statement matching, month %s, all: read %7.1f ms, score+assign %7.1f ms; whole run with writes "
                        "%7.1f ms; second run %7.1f ms (writes %d)\n"
                        "  lines %lld, payments %lld, pairs %lld; automatic %d, suggested %d, ambiguous %d, "
                        "lines without payment %lld, overdue %lld\n",
                        qPrintable(monthStart.toString(QStringLiteral("MM.yyyy"))), readMs, assignMs, runMs, againMs,
                        second.written, qlonglong(input.lines.size()), qlonglong(input.payments.size()),
                        qlonglong(input.pairs.size()), first.written, suggested, ambiguous,
                        qlonglong(MatchRun::unexplainedLines(first).size()),
                        qlonglong(MatchRun::overduePayments(first).size()));
            (void)result;
        }
        // The last pass's decisions are removed before exit, so the next start is clean too.
        clean();
    } catch (const SqlError &e) {
        // Only the message is printed, not the statement.
        std::fprintf(stderr, "bench_matching: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
