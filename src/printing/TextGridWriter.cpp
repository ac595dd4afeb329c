#include "GridWriters.h"

#include <QIODevice>

// Plain text: UTF-8 with a byte order mark, one line per row (CRLF), cells as shown separated by
// tabs, so that a reader sees the grid's texts and a spreadsheet re-imports it column by column.
// Tabs and line breaks inside a cell become blanks. Several grids are parted by an empty line.
namespace GridWriters {

namespace {
QString clean(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &ch : text)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
            ch = QLatin1Char(' ');
    return text;
}
} // namespace

bool writeText(const Sheets &sheets, QIODevice &out, ExportTable::Progress &progress, QString *)
{
    QString buf = QString(QChar(0xFEFF));
    auto line = [&](const QStringList &cells) {
        buf += cells.join(QLatin1Char('\t')) + QLatin1String("\r\n");
        if (buf.size() > 32768) {
            out.write(buf.toUtf8());
            buf.clear();
        }
    };
    bool first = true;
    for (const GridSource *source : sheets) {
        if (!first)
            line({});
        first = false;
        const int columns = source->columnCount();
        const ExportTable::Header header(*source);
        QStringList cells;
        for (int r = 0; r < header.rowCount(); ++r) {
            cells.clear();
            for (int c = 0; c < columns; ++c)
                cells.append(clean(header.text(r, c)));
            line(cells);
        }
        const int rows = source->rowCount();
        for (int row = 0; row < rows; ++row) {
            cells.clear();
            for (int c = 0; c < columns; ++c)
                cells.append(clean(source->text(row, c)));
            line(cells);
            if (!progress.row())
                return false;
        }
        if (source->hasFooter()) {
            cells.clear();
            for (int c = 0; c < columns; ++c)
                cells.append(clean(source->footerText(c)));
            line(cells);
        }
    }
    out.write(buf.toUtf8());
    return progress.report();
}

} // namespace GridWriters
