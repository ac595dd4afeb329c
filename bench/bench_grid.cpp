// The memory a grid of bank statement lines adds to the program: resident memory before the
// lines are loaded and after a grid with the bank tab's columns shows them (painted once, footers
// summed); then the time to print that grid to PDF and to save it in each export format, each
// against a reference loop that writes the same cell texts, fetched beforehand, plainly to the
// same kind of file (see GridReference.h). Connects like bench_register; run offscreen.
// QUILLARY_BENCH_ROWS: about how many lines (100000); QUILLARY_BENCH_REPEAT: runs of each
// measure, the median shown (1); QUILLARY_BENCH_FORMATS: the extensions to save, comma-separated
// (all); QUILLARY_BENCH_KEEP: a folder to keep the saved files in (for comparing outputs).
#include "bank/BankLinesView.h"
#include "components/ui/DataGrid.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/SqlError.h"
#include "GridReference.h"
#include "printing/GridExport.h"
#include "printing/ui/DataGridSource.h"
#include "shell/ui/GridColumnDefs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

QString env(const char *name, const char *fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Connection connection;
    connection.SetConnectionParam(QStringLiteral("HostName"), env("QUILLARY_BENCH_HOST", "127.0.0.1"));
    connection.SetConnectionParam(QStringLiteral("Port"), env("QUILLARY_BENCH_PORT", "3306"));
    connection.SetConnectionParam(QStringLiteral("Database"), env("QUILLARY_BENCH_DATABASE", "payreg"));
    connection.SetConnectionParam(QStringLiteral("User_Name"), env("QUILLARY_BENCH_USER", "root"));
    connection.SetConnectionParam(QStringLiteral("Password"), env("QUILLARY_BENCH_PASSWORD", ""));
    try {
        connection.open();
        const QDate day = connection.fetch(QStringLiteral("select max(PayDate) from BankPayReg")).rows.value(0).value(0).toDate();
        BankLinesView lines(&connection, nullptr, day);
        lines.state().BankPeriodEnd = day;
        // The first day from which on the period holds about 100 000 lines.
        const int wantedRows = env("QUILLARY_BENCH_ROWS", "100000").toInt();
        const QDate from = connection.fetch(QStringLiteral(
            "select min(PayDate) from (select PayDate from BankPayReg where AccessLevel <= 10 "
            "order by PayDate desc limit %1) last").arg(qMax(1, wantedRows))).rows.value(0).value(0).toDate();
        lines.state().BankPeriodStart = from;

        const BankGridLayout layout = BankLinesView::gridLayout();
        DataGrid grid(QStringLiteral("DBGridEhBankPayRep"));
        grid.setRowLines(layout.rowLines);
        grid.setReadOnly(layout.readOnly);
        grid.setDataSet(lines.dataSet());
        GridColumnDefs::setColumns(grid, layout.columns);
        grid.setFrozenCols(layout.frozenColumns);
        grid.resize(1280, 800);
        grid.show();
        grid.grab();
        app.processEvents();
        const double before = residentMb();

        QElapsedTimer timer;
        timer.start();
        lines.ButBankReloadClick();
        app.processEvents();
        grid.grab(); // paints the visible rows and the footer sums
        const double loadMs = timer.nsecsElapsed() / 1e6;
        const double after = residentMb();
        std::printf("grid of bank lines                rows %7d  shown in %.0f ms; resident %.0f MB before, %.0f MB after: "
                    "adds %.0f MB\n",
                    lines.dataSet()->rowCount(), loadMs, before, after, after - before);

        const DataGridSource source(grid);
        const int repeat = qMax(1, env("QUILLARY_BENCH_REPEAT", "1").toInt());
        const QStringList formats = env("QUILLARY_BENCH_FORMATS", "pdf,xls,xlsx,csv,htm,txt,rtf").split(QLatin1Char(','));
        const QString keep = qEnvironmentVariable("QUILLARY_BENCH_KEEP");
        timer.restart();
        const GridReference::Texts texts = GridReference::collect(source);
        std::printf("cell texts of the grid fetched for the references: %lld cells in %.0f ms\n",
                    qint64(texts.cells.size()), timer.nsecsElapsed() / 1e6);
        QTemporaryDir dir;
        GridPrintOptions print;
        print.fitToPageWidth = true;
        print.orientation = QPageLayout::Landscape;
        print.pageFooter = QStringLiteral("Страница &[Page] из &[Pages]");
        for (const QString &ext : formats) {
            const QString file = (keep.isEmpty() ? dir.path() : keep) + QStringLiteral("/lines.") + ext;
            const QString refFile = dir.filePath(QStringLiteral("reference.") + ext);
            QVector<double> times, refTimes, layoutTimes;
            bool ok = true;
            QString error;
            for (int i = 0; i < repeat && ok; ++i) {
                timer.restart();
                double firstHalfMs = 0; // PDF: laying the pages out, before painting them
                ok = GridExport::save(source, file, GridExport::formatForFile(file), print,
                                      [&](qint64 done, qint64 total) {
                                          if (firstHalfMs == 0 && done * 2 >= total)
                                              firstHalfMs = timer.nsecsElapsed() / 1e6;
                                          return true;
                                      },
                                      &error);
                times.append(timer.nsecsElapsed() / 1e6);
                layoutTimes.append(firstHalfMs);
                timer.restart();
                GridReference::write(texts, ext, refFile);
                refTimes.append(timer.nsecsElapsed() / 1e6);
            }
            const double ms = median(times), refMs = median(refTimes);
            if (ext == QLatin1String("pdf"))
                std::printf("  (pages laid out after %.0f ms)\n", median(layoutTimes));
            std::printf("grid of bank lines saved as .%-4s  rows %7d  in %6.0f ms, %5.1f MB; reference %5.0f ms, %5.1f MB "
                        "(%s); ratio %5.1f%s%s\n",
                        qPrintable(ext), source.rowCount(), ms, QFile(file).size() / 1048576.0, refMs,
                        QFile(refFile).size() / 1048576.0, GridReference::describe(ext), refMs > 0 ? ms / refMs : 0,
                        ok ? "" : "  FAILED: ", ok ? "" : qPrintable(error));
            std::fflush(stdout);
            QFile::remove(refFile);
        }
    } catch (const SqlError &e) {
        std::fprintf(stderr, "bench failed: %s\n%s\n", qPrintable(e.message()), qPrintable(e.statement()));
        return 1;
    }
    return 0;
}
