// Times the statements a user waits for: a day load, the start balance pivot, the day movement,
// the bank statement lines of a month and of a year, and the sales computations of a month.
// Connects with QUILLARY_BENCH_HOST, _PORT, _USER, _PASSWORD and _DATABASE; prints the median and
// the range of each over several runs. With QUILLARY_BENCH_CLIENT (the mariadb command-line
// client) the statements of each measure are also replayed through that client in the same run
// (its start-up subtracted) and the ratio is printed. Ends with the peak resident memory of the process.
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
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

QString env(const char *name, const char *fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Memory of this process in MB from /proc (VmHWM: the peak, VmRSS: now).
double procStatusMb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The program's statement trace (stderr) goes to a file while one run is recorded and nowhere
// while runs are timed.
class StderrTo
{
public:
    explicit StderrTo(const QString &path) : m_saved(dup(2))
    {
        std::fflush(stderr);
        const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        ::close(fd);
    }
    ~StderrTo()
    {
        std::fflush(stderr);
        dup2(m_saved, 2);
        ::close(m_saved);
    }

private:
    int m_saved;
};

class Bench
{
public:
    Bench() { m_dir.setAutoRemove(true); }

    // Short measures (under 100 ms) are timed in batches of 25 loads in a row, and the client
    // replays their statements 25 times in one session: both sides average the same way, and
    // the client's start-up (subtracted) does not drown them. The median over `runs` is printed.
    void measure(const char *name, int runs, const std::function<int()> &work)
    {
        std::vector<double> ms;
        int rows = 0;
        const QString trace = m_dir.filePath(QStringLiteral("trace.txt"));
        QElapsedTimer warm;
        warm.start();
        {
            StderrTo recording(trace); // warm-up and the statements of one run
            rows = work();
        }
        const int batch = warm.nsecsElapsed() < 100000000 ? 25 : 1;
        const QStringList statements = readTrace(trace);
        {
            StderrTo quiet(QStringLiteral("/dev/null"));
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer timer;
                timer.start();
                for (int b = 0; b < batch; ++b)
                    rows = work();
                ms.push_back(timer.nsecsElapsed() / 1e6 / batch);
            }
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%-32s rows %7d  statements %2d  program %9.2f ms (min %9.2f max %9.2f)", name, rows,
                    int(statements.size()), median(ms), ms.front(), ms.back());
        if (!client().isEmpty()) {
            const double clientMs = (replay(statements, runs, batch) - startupMs()) / batch;
            std::printf("  client %9.2f ms  ratio %5.2f", clientMs, clientMs > 0 ? median(ms) / clientMs : 0.0);
        }
        std::printf("\n");
        std::fflush(stdout);
    }

private:
    static QString client() { return qEnvironmentVariable("QUILLARY_BENCH_CLIENT"); }

    static QStringList readTrace(const QString &path)
    {
        QFile file(path);
        QStringList out;
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1String("[sql ")))
                continue;
            QString sql = line.section(QLatin1String("] "), 1);
            if (sql.endsWith(QLatin1String("  -- FAILED")))
                sql.chop(11);
            out.append(sql);
        }
        return out;
    }

    // The median time of the client running the statements `repeats` times, start-up included.
    double replay(const QStringList &statements, int runs, int repeats)
    {
        const QString file = m_dir.filePath(QStringLiteral("replay.sql"));
        QFile out(file);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(sessionSetUp());
        for (int i = 0; i < repeats; ++i)
            for (const QString &sql : statements)
                out.write(sql.toUtf8() + ";\n");
        out.close();
        std::vector<double> ms;
        runClient(file); // warm-up
        for (int i = 0; i < runs; ++i)
            ms.push_back(runClient(file));
        return median(ms);
    }

    double startupMs()
    {
        if (m_startupMs < 0) {
            const QString file = m_dir.filePath(QStringLiteral("startup.sql"));
            QFile out(file);
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            out.write(sessionSetUp() + "SELECT 1;\n");
            out.close();
            std::vector<double> ms;
            for (int i = 0; i < 15; ++i)
                ms.push_back(runClient(file));
            m_startupMs = median(ms);
        }
        return m_startupMs;
    }

    static QByteArray sessionSetUp()
    {
        return "SET SESSION sql_mode='" + Connection::sessionSqlMode().toUtf8() + "';\nSET NAMES utf8mb4;\n";
    }

    static double runClient(const QString &file)
    {
        QProcess p;
        p.setStandardInputFile(file);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        p.start(client(), {QStringLiteral("--no-defaults"), QStringLiteral("-h"), env("QUILLARY_BENCH_HOST", "127.0.0.1"),
                           QStringLiteral("-P"), env("QUILLARY_BENCH_PORT", "3306"),
                           QStringLiteral("-u") + env("QUILLARY_BENCH_USER", "root"),
                           QStringLiteral("-p") + env("QUILLARY_BENCH_PASSWORD", ""),
                           QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("-B"),
                           env("QUILLARY_BENCH_DATABASE", "payreg")});
        p.waitForFinished(-1);
        return timer.nsecsElapsed() / 1e6;
    }

    QTemporaryDir m_dir;
    double m_startupMs = -1;
};

} // namespace

int main(int argc, char *argv[])
{
    // The statement trace tells which statements each measure sends.
    qputenv("QUILLARY_SQL_TRACE", "1");
    QCoreApplication app(argc, argv);
    Connection connection;
    connection.SetConnectionParam(QStringLiteral("HostName"), env("QUILLARY_BENCH_HOST", "127.0.0.1"));
    connection.SetConnectionParam(QStringLiteral("Port"), env("QUILLARY_BENCH_PORT", "3306"));
    connection.SetConnectionParam(QStringLiteral("Database"), env("QUILLARY_BENCH_DATABASE", "payreg"));
    connection.SetConnectionParam(QStringLiteral("User_Name"), env("QUILLARY_BENCH_USER", "root"));
    connection.SetConnectionParam(QStringLiteral("Password"), env("QUILLARY_BENCH_PASSWORD", ""));
    try {
        Bench bench;
        connection.open();
        QDate day;
        QString branch;
        {
            StderrTo quiet(QStringLiteral("/dev/null"));
            const auto last = connection.fetch(QStringLiteral("select max(PAY_DATA) from daydata"));
            day = last.rows.value(0).value(0).toDate();
            const auto plant = connection.fetch(QStringLiteral("select min(PlantPrefix) from daydata"));
            branch = plant.rows.value(0).value(0).toString();
            const auto counts = connection.fetch(QStringLiteral(
                "select (select count(*) from daydata), (select count(*) from BankPayReg), (select count(*) from plantlist)"));
            std::printf("database: %s daydata rows, %s bank lines, %s branches; day %s\n",
                        qPrintable(counts.rows[0][0].toString()), qPrintable(counts.rows[0][1].toString()),
                        qPrintable(counts.rows[0][2].toString()), qPrintable(day.toString(Qt::ISODate)));
        }
        const int runs = 7;

        DayData dayData(connection);
        bench.measure("day load, all branches", runs, [&] {
            dayData.LoadDay(day, QString());
            return dayData.ClientDataSetDayData()->rowCount();
        });
        bench.measure("day load, one branch", runs, [&] {
            dayData.LoadDay(day, branch);
            return dayData.ClientDataSetDayData()->rowCount();
        });

        StartMoneyPivot pivot(&connection);
        const auto width = [](const QString &text) { return int(text.size()) * 7; };
        bench.measure("start balance pivot", runs, [&] {
            pivot.BuildStartMoneyPivot(day, 1280, width, QStringLiteral("Хлебокомбинат"));
            return pivot.SQLClientDataSetStartMoney()->rowCount();
        });

        MoneyMove move(&connection);
        bench.measure("day movement", runs, [&] {
            move.RefreshMoneyMove(day);
            return move.SQLClientDataSetPayIncome()->rowCount();
        });

        BankLinesView lines(&connection, nullptr, day);
        lines.state().BankPeriodStart = QDate(day.year(), day.month(), 1);
        lines.state().BankPeriodEnd = day;
        bench.measure("bank lines, one month", runs, [&] {
            lines.ButBankReloadClick();
            return lines.dataSet()->rowCount();
        });
        lines.state().BankPeriodStart = day.addYears(-1);
        const double beforeYearMb = procStatusMb("VmRSS:");
        bench.measure("bank lines, one year", 3, [&] {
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
        bench.measure("sales report, one month", runs, [&] {
            views.SalesDayCount = sales.CountSalesDays(views.SalesIntervalStart, views.SalesIntervalStop);
            sales.CalcSalesReport();
            return int(connection.fetch(QStringLiteral("select count(*) from sales_report where UserName='bench' and CalcStep=4"))
                           .rows.value(0).value(0).toInt());
        });
        bench.measure("sales per day, one month", runs, [&] {
            sales.LoadSalesMonth();
            return sales.SQLClientDataSetSalesMonth()->rowCount();
        });
        std::printf("memory: %.0f MB resident before the year's lines, %.0f MB with them loaded; peak %.0f MB\n",
                    beforeYearMb, procStatusMb("VmRSS:"), procStatusMb("VmHWM:"));
    } catch (const SqlError &e) {
        std::fprintf(stderr, "bench failed: %s\n%s\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
    return 0;
}
