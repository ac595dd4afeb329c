#include "GridWriters.h"

#include <QIODevice>

// CSV as a spreadsheet in a Russian locale opens it by a double click: UTF-8 with a byte order
// mark (or the Cyrillic is misread), ';' between cells, CRLF between rows. Numbers are written
// with the column's decimals, a decimal comma and no grouping ("-1234567,80"), so that they read
// back as numbers there; dates "dd.mm.yyyy". A cell holding ';', '"', a line break or edge
// blanks is quoted, its quotes doubled.
namespace GridWriters {

namespace {
QString field(const QString &text)
{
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
    QString buf = QString(QChar(0xFEFF));
    auto line = [&](const QStringList &cells) {
        buf += cells.join(QLatin1Char(';')) + QLatin1String("\r\n");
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
                cells.append(field(header.text(r, c)));
            line(cells);
        }
        const int rows = source->rowCount();
        for (int row = 0; row < rows; ++row) {
            cells.clear();
            for (int c = 0; c < columns; ++c)
                cells.append(value(ExportTable::cell(*source, row, c, false), source->displayFormat(c)));
            line(cells);
            if (!progress.row())
                return false;
        }
        if (source->hasFooter()) {
            cells.clear();
            for (int c = 0; c < columns; ++c)
                cells.append(value(ExportTable::footerCell(*source, c), source->displayFormat(c)));
            line(cells);
        }
    }
    out.write(buf.toUtf8());
    return progress.report();
}

} // namespace GridWriters
