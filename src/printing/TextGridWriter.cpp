#include "GridWriters.h"

#include <QIODevice>

// Plain text: UTF-8 with a byte order mark, one line per row (CRLF), cells as shown separated by
// tabs, so that a reader sees the grid's texts and a spreadsheet re-imports it column by column.
// Tabs and line breaks inside a cell become blanks. Several grids are parted by an empty line.
// Texts stay as they are (a reader's file): a spreadsheet imports them with columns as text.
namespace GridWriters {

namespace {
QString clean(const QString &cellText)
{
    QString text = ExportTable::visibleText(cellText);
    // A first look for anything up to '\r', in a loop the compiler vectorizes: most texts hold no
    // tab or line break and go as they are, not copied.
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    char16_t low = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        low |= char16_t(p[i] <= u'\r' ? 1 : 0);
    if (!low)
        return text;
    if (text.contains(QLatin1Char('\r'))) // a search for the pair costs more per cell
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &ch : text)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
            ch = QLatin1Char(' ');
    return text;
}
} // namespace

bool writeText(const Sheets &sheets, QIODevice &out, ExportTable::Progress &progress, QString *)
{
    return writeDelimited(sheets, out, progress,
                          {QLatin1Char('\t'), [](QString &line, const QString &title) { line += clean(title); },
                           [](QString &line, const GridSource &source, int row, int c) { line += clean(source.text(row, c)); },
                           [](QString &line, const GridSource &source, int c) { line += clean(source.footerText(c)); }});
}

} // namespace GridWriters
