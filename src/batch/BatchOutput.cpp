/*
 * Writes sheets into one file after writeProblem has ruled out an unwritable target. A PDF gets
 * one print job per sheet for GridPrinter, a single sheet goes to GridExport::save, and several go
 * to GridExport::saveSheets. Progress is fed through the callback and cleared before the outcome
 * is reported. The grid overload builds DataSetGridSource objects that live only for the call and
 * wraps them as sheets.
 */
#include "BatchOutput.h"

#include "BatchError.h"
#include "BatchFiles.h"
#include "BatchProgress.h"
#include "printing/DataSetGridSource.h"
#include "printing/GridPrinter.h"

#include <cerrno>

namespace BatchOutput {

GridPrintOptions printOptions(const QString &title, const QString &documentName)
{
    GridPrintOptions options;
    options.title = title;
    options.fitToPageWidth = true;
    options.pageFooter = QStringLiteral("Страница &[Page] из &[Pages]");
    options.documentName = documentName;
    return options;
}

std::vector<std::unique_ptr<GridSource>> sources(const QVector<BatchViews::Grid> &grids)
{
    std::vector<std::unique_ptr<GridSource>> out;
    for (const BatchViews::Grid &g : grids)
        out.push_back(std::make_unique<DataSetGridSource>(g.name, *g.dataSet, g.columns));
    return out;
}

void write(const QVector<Sheet> &sheets, const QString &fileName, ExportFormat format, BatchProgress &progress)
{
    const QString problem = BatchFiles::writeProblem(fileName);
    if (!problem.isEmpty())
        throw BatchError(BatchError::Failed, BatchFiles::saveFailedText(fileName, problem));
    progress.begin(QStringLiteral("Запись ") + fileName);
    QString error;
    bool ok = false;
    if (format == ExportFormat::Pdf) {
        QVector<GridPrintJob> jobs;
        for (const Sheet &s : sheets)
            jobs.append({s.source, printOptions(s.title, s.documentName.isEmpty() ? s.source->name() : s.documentName)});
        ok = GridPrinter::printToPdf(jobs, fileName, progress.callback(), &error);
    } else if (sheets.size() == 1) {
        const Sheet &s = sheets.first();
        // The single-sheet path always names the document after the source; Sheet::documentName is
        // used only for PDF.
        ok = GridExport::save(*s.source, fileName, format, printOptions(s.title, s.source->name()), progress.callback(),
                              &error);
    } else {
        QVector<const GridSource *> list;
        for (const Sheet &s : sheets)
            list.append(s.source);
        // No print options reach saveSheets, so the sheet titles take no part in this call.
        ok = GridExport::saveSheets(list, fileName, format, progress.callback(), &error);
    }
    // Read before progress.finish, whose stderr writes could change errno.
    const int failure = errno; // of the write that failed, kept by the exporters' clean-up
    progress.finish();
    if (ok)
        return;
    // A failed write is told by the exporters in Qt's or the C library's words: the tool says it in
    // Russian; their other refusals are Russian already.
    const bool ioFailure = error.isEmpty() || error.startsWith(QStringLiteral("Не удалось записать файл"));
    throw BatchError(BatchError::Failed, BatchFiles::saveFailedText(fileName, ioFailure ? BatchFiles::reason(failure) : error));
}

void write(const QVector<BatchViews::Grid> &grids, const QString &fileName, ExportFormat format,
           BatchProgress &progress)
{
    // owned keeps the sources alive until write returns, since the sheets hold only raw pointers.
    const auto owned = sources(grids);
    QVector<Sheet> sheets;
    for (size_t i = 0; i < owned.size(); ++i)
        sheets.append({owned[i].get(), grids.at(int(i)).title});
    write(sheets, fileName, format, progress);
}

} // namespace BatchOutput
