#include "GridExport.h"

#include "GridPrinter.h"

#include <QFileInfo>

namespace GridExport {

ExportFormat formatForFile(const QString &fileName)
{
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

bool save(const GridSource &source, const QString &fileName, ExportFormat format,
          const GridPrintOptions &pdfOptions, const WorkProgress &progress, QString *error, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    switch (format) {
    case ExportFormat::Pdf: {
        QString e;
        const bool ok = GridPrinter::printToPdf(source, pdfOptions, fileName, progress, &e);
        if (!ok && cancelled)
            *cancelled = e.isEmpty();
        if (error)
            *error = e;
        return ok;
    }
    default:
        break;
    }
    if (error)
        *error = QStringLiteral("Формат файла не поддерживается.");
    return false;
}

bool saveSheets(const QVector<const GridSource *> &, const QString &, ExportFormat, const WorkProgress &,
                QString *error, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (error)
        *error = QStringLiteral("Формат файла не поддерживается.");
    return false;
}

} // namespace GridExport
