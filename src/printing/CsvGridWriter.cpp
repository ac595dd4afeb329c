#include "GridWriters.h"

#include <QIODevice>
#include <algorithm>

// CSV as a spreadsheet in a Russian locale opens it by a double click: UTF-8 with a byte order
// mark (or the Cyrillic is misread), ';' between cells, CRLF between rows. Numbers are written
// with the column's decimals, a decimal comma and no grouping ("-1234567,80"), so that they read
// back as numbers there; dates "dd.mm.yyyy". A text that a spreadsheet would take as a formula
// ('=', '+', '-', '@', tab or carriage return first) gets a leading apostrophe, so it opens as
// text. A cell holding ';', '"', a line break or edge blanks is quoted, its quotes doubled.
namespace GridWriters {

namespace {
// Whether the text holds ';', '"' or a line break. The first look, for those or any control
// character, is a loop without an early exit that the compiler vectorizes.
bool hasSpecial(const QString &text)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    char16_t suspect = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = p[i];
        suspect |= char16_t(u == u';' ? 1 : 0) | char16_t(u == u'"' ? 1 : 0) | char16_t(u <= u'\r' ? 1 : 0);
    }
    return suspect && std::any_of(text.begin(), text.end(), [](QChar c) {
               return c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
           });
}

void appendField(QString &line, const QString &text)
{
    const bool formula = ExportTable::formulaLike(text);
    const bool quote = (!text.isEmpty() && ((!formula && text.front().isSpace()) || text.back().isSpace()))
                       || hasSpecial(text);
    if (quote)
        line += QLatin1Char('"');
    if (formula)
        line += QLatin1Char('\'');
    if (!quote) {
        line += text;
        return;
    }
    qsizetype from = 0;
    for (qsizetype at; (at = text.indexOf(QLatin1Char('"'), from)) >= 0; from = at + 1) {
        line += QStringView(text).mid(from, at + 1 - from);
        line += QLatin1Char('"');
    }
    line += QStringView(text).mid(from);
    line += QLatin1Char('"');
}

void appendValue(QString &line, const ExportTable::Cell &cell, const QString &format)
{
    switch (cell.kind) {
    case ExportTable::Cell::Kind::Empty:
        break;
    case ExportTable::Cell::Kind::Number:
        line += ExportTable::plainNumber(cell.number, format, QLatin1Char(','));
        break;
    case ExportTable::Cell::Kind::Date:
    case ExportTable::Cell::Kind::DateTime:
        line += ExportTable::dateText(cell);
        break;
    case ExportTable::Cell::Kind::Text:
        appendField(line, cell.text);
        break;
    }
}
} // namespace

bool writeCsv(const Sheets &sheets, QIODevice &out, ExportTable::Progress &progress, QString *)
{
    return writeDelimited(sheets, out, progress,
                          {QLatin1Char(';'), appendField,
                           [](QString &line, const GridSource &source, int row, int c) {
                               appendValue(line, ExportTable::cell(source, row, c, false), source.displayFormat(c));
                           },
                           [](QString &line, const GridSource &source, int c) {
                               appendValue(line, ExportTable::footerCell(source, c), source.displayFormat(c));
                           }});
}

} // namespace GridWriters
