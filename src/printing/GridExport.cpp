/*
 * Picks an export format from a file's extension and sends a save either to the PDF printer or to
 * one of the table writers, which stream into a QSaveFile. save() exports one grid and takes the
 * caller's PDF options. saveSheets() exports several grids and prints each PDF part with default
 * options. Both clear *cancelled first and fill error on failure. A cancel is reported with an
 * empty reason, so the caller can tell it apart from a real failure.
 */
#include "GridExport.h"

#include "GridPrinter.h"
#include "GridWriters.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace GridExport {

ExportFormat formatForFile(const QString &fileName)
{
    // QFileInfo::suffix() takes the part after the last dot, and it is compared upper-cased, so
    // "a.csv", "A.CSV" and "b.tar.csv" all give Csv, and a name with no dot gives None.
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext == QLatin1String("HTM"))
        return ExportFormat::Html;
    if (ext == QLatin1String("TXT"))
        return ExportFormat::Text;
    if (ext == QLatin1String("RTF"))
        return ExportFormat::Rtf;
    if (ext == QLatin1String("XLS"))
        return ExportFormat::Xls;
    if (ext == QLatin1String("XLSX"))
        return ExportFormat::Xlsx;
    if (ext == QLatin1String("CSV"))
        return ExportFormat::Csv;
    if (ext == QLatin1String("PDF"))
        return ExportFormat::Pdf;
    return ExportFormat::None;
}

namespace {
using Writer = bool (*)(const GridWriters::Sheets &, QIODevice &, ExportTable::Progress &, QString *);

// PDF has no writer here because save() and saveSheets() hand it to GridPrinter before asking;
// None also yields nullptr, which the callers turn into the unsupported-format error.
Writer writerFor(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Html:
        return GridWriters::writeHtml;
    case ExportFormat::Text:
        return GridWriters::writeText;
    case ExportFormat::Rtf:
        return GridWriters::writeRtf;
    case ExportFormat::Xls:
        return GridWriters::writeXls;
    case ExportFormat::Xlsx:
        return GridWriters::writeXlsx;
    case ExportFormat::Csv:
        return GridWriters::writeCsv;
    case ExportFormat::Pdf:
    case ExportFormat::None:
        break;
    }
    return nullptr;
}

QString writeFailed(const QString &fileName, const QString &reason)
{
    // The path is shown with the platform's separators, so on Windows "C:/out/a.csv" reads as
    // "C:\out\a.csv".
    return QStringLiteral("Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(fileName), reason);
}

// Writes through a QSaveFile: the file is replaced only once it is complete.
bool writeFile(const GridWriters::Sheets &sheets, const QString &fileName, Writer writer,
               const WorkProgress &progress, QString *error, bool *cancelled)
{
    // Receives the writer's own reason; it stays empty when the writer fails without one.
    QString e;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = writeFailed(fileName, file.errorString());
        return false;
    }
    // One counter spans the rows of all sheets, so a multi-sheet export reports progress over its
    // whole length rather than restarting per sheet.
    ExportTable::Progress rows(progress, ExportTable::totalRows(sheets));
    // The initial report() lets a cancel that was already requested stop the export before the
    // writer runs at all.
    if (!rows.report() || !writer(sheets, file, rows, &e)) {
        // Discards the temporary file, so a file that already sits at fileName stays untouched.
        file.cancelWriting();
        if (cancelled)
            *cancelled = rows.cancelled();
        if (error)
            *error = rows.cancelled() ? QString() : e.isEmpty() ? writeFailed(fileName, file.errorString()) : e;
        return false;
    }
    // The target is replaced only here; a failed commit also leaves any earlier file in place.
    if (!file.commit()) {
        if (error)
            *error = writeFailed(fileName, file.errorString());
        return false;
    }
    return true;
}

bool unsupported(QString *error)
{
    if (error)
        *error = QStringLiteral("Формат файла не поддерживается.");
    return false;
}
} // namespace

bool save(const GridSource &source, const QString &fileName, ExportFormat format,
          const GridPrintOptions &pdfOptions, const WorkProgress &progress, QString *error, bool *cancelled)
{
    // Cleared up front so that every early return, including the unsupported-format one, reports
    // "not cancelled".
    if (cancelled)
        *cancelled = false;
    switch (format) {
    case ExportFormat::Pdf: {
        QString e;
        const bool ok = GridPrinter::printToPdf(source, pdfOptions, fileName, progress, &e);
        // The printer gives no reason on a cancel, so an empty reason on failure is read as a
        // cancel.
        if (!ok && cancelled)
            *cancelled = e.isEmpty();
        if (error)
            *error = e;
        return ok;
    }
    default:
        break;
    }
    const Writer writer = writerFor(format);
    if (!writer)
        return unsupported(error);
    // Wraps the single grid in a one-element sheet list, so the writers see the same input shape
    // as in saveSheets().
    return writeFile({&source}, fileName, writer, progress, error, cancelled);
}

bool saveSheets(const QVector<const GridSource *> &sheets, const QString &fileName, ExportFormat format,
                const WorkProgress &progress, QString *error, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    // A null entry would be dereferenced by the writers and the printer, so it is refused together
    // with an empty list.
    if (sheets.isEmpty() || sheets.contains(nullptr)) { // a workbook needs a sheet
        if (error)
            *error = QStringLiteral("Нет таблиц для сохранения.");
        return false;
    }
    if (format == ExportFormat::Pdf) {
        QVector<GridPrintJob> jobs;
        for (const GridSource *s : sheets)
            jobs.append({s, GridPrintOptions()});
        QString e;
        const bool ok = GridPrinter::printToPdf(jobs, fileName, progress, &e);
        if (!ok && cancelled)
            *cancelled = e.isEmpty();
        if (error)
            *error = e;
        return ok;
    }
    const Writer writer = writerFor(format);
    if (!writer)
        return unsupported(error);
    return writeFile(sheets, fileName, writer, progress, error, cancelled);
}

} // namespace GridExport
