#pragma once

#include "GridPrintOptions.h"
#include "GridSource.h"

#include <QVector>

// Saving a whole grid to a file, the format chosen by the file name's extension.
enum class ExportFormat { None, Html, Text, Rtf, Xls, Xlsx, Csv, Pdf };

namespace GridExport {

// ".HTM" Html, ".TXT" Text, ".RTF" Rtf, ".XLS" Xls, ".XLSX" Xlsx, ".CSV" Csv, ".PDF" Pdf, without
// regard to case; anything else None.
ExportFormat formatForFile(const QString &fileName);

// Writes every row of the grid to fileName in the format (pdfOptions lay out a PDF). The file
// appears only when complete: a failure or a cancel leaves any earlier file as it was.
// False with a reason in error; cancelled tells a cancel through progress apart.
bool save(const GridSource &source, const QString &fileName, ExportFormat format,
          const GridPrintOptions &pdfOptions, const WorkProgress &progress = {}, QString *error = nullptr,
          bool *cancelled = nullptr);

// Several grids into one workbook (Xls or Xlsx), one sheet per grid named after it; the other
// formats write the grids one after another. Same rules as save().
bool saveSheets(const QVector<const GridSource *> &sheets, const QString &fileName, ExportFormat format,
                const WorkProgress &progress = {}, QString *error = nullptr, bool *cancelled = nullptr);

} // namespace GridExport
