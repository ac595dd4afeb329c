#pragma once

#include "ExportTable.h"

#include <QVector>
#include <functional>

class QIODevice;

// The file formats of the grid export. Each writes the grids one after another (the
// spreadsheets one sheet per grid) to an open device: the title rows, every row, the footer row.
// False when the progress asked to stop or the format cannot hold the grids (error says why).
namespace GridWriters {
using Sheets = QVector<const GridSource *>;

bool writeHtml(const Sheets &sheets, QIODevice &out, ExportTable::Progress &progress, QString *error);
bool writeText(const Sheets &sheets, QIODevice &out, ExportTable::Progress &progress, QString *error);
bool writeCsv(const Sheets &sheets, QIODevice &out, ExportTable::Progress &progress, QString *error);
bool writeRtf(const Sheets &sheets, QIODevice &out, ExportTable::Progress &progress, QString *error);
bool writeXls(const Sheets &sheets, QIODevice &out, ExportTable::Progress &progress, QString *error);
bool writeXlsx(const Sheets &sheets, QIODevice &out, ExportTable::Progress &progress, QString *error);

// The walk the delimited formats (text, CSV) share: a byte order mark, then per grid one line
// per title row, row and footer, the cells parted by the separator; an empty line between grids.
// Each function appends its cell's text to the line.
struct DelimitedCells {
    QChar separator;
    std::function<void(QString &line, const QString &titleText)> title;
    std::function<void(QString &line, const GridSource &source, int row, int column)> cell;
    std::function<void(QString &line, const GridSource &source, int column)> footer;
};
bool writeDelimited(const Sheets &sheets, QIODevice &out, ExportTable::Progress &progress,
                    const DelimitedCells &cells);

// Sheet names of a workbook: the names wanted made valid (at most 31 characters, none of
// []:*?/\, not empty) and unique without regard to case.
QStringList uniqueSheetNames(const QStringList &wanted);
QStringList sheetNames(const Sheets &sheets); // after the grids' names
// One valid sheet name of a text and a tail kept whole (a day): "Остатки на начало дня" and
// "05.06.2006" give "Остатки на начало 05.06.2006"; the text is shortened at a word end to fit.
QString sheetName(const QString &text, const QString &tail);
} // namespace GridWriters
