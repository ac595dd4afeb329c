#include "GridWriters.h"

#include <QIODevice>

// CSV as a spreadsheet in a Russian locale opens it by a double click: UTF-8 with a byte order
// mark (or the Cyrillic is misread), ';' between cells, CRLF between rows. Numbers are written
// with the column's decimals, a decimal comma and no grouping ("-1234567,80"), so that they read
// back as numbers there; dates "dd.mm.yyyy". A text that a spreadsheet would take as a formula
// ('=', '+', '-', '@', tab or carriage return first) gets a leading apostrophe, so it opens as
// text. A cell holding ';', '"', a line break or edge blanks is quoted, its quotes doubled.
namespace GridWriters {

namespace {
QString field(const QString &cellText)
{
    const QString text = ExportTable::formulaLike(cellText) ? QLatin1Char('\'') + cellText : cellText;
    const bool quote = text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"'))
                       || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
                       || (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote)
        return text;
    QString s = text;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString value(const ExportTable::Cell &cell, const QString &format)
{
    switch (cell.kind) {
    case ExportTable::Cell::Kind::Empty:
        return QString();
    case ExportTable::Cell::Kind::Number:
        return ExportTable::plainNumber(cell.number, format, QLatin1Char(','));
    case ExportTable::Cell::Kind::Date:
    case ExportTable::Cell::Kind::DateTime:
        return ExportTable::dateText(cell);
    case ExportTable::Cell::Kind::Text:
        break;
    }
    return field(cell.text);
}
} // namespace

bool writeCsv(const Sheets &sheets, QIODevice &out, ExportTable::Progress &progress, QString *)
{
    return writeDelimited(sheets, out, progress,
                          {QLatin1Char(';'), field,
                           [](const GridSource &source, int row, int c) {
                               return value(ExportTable::cell(source, row, c, false), source.displayFormat(c));
                           },
                           [](const GridSource &source, int c) {
                               return value(ExportTable::footerCell(source, c), source.displayFormat(c));
                           }});
}

} // namespace GridWriters
