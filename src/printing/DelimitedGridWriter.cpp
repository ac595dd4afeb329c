/*
 * Writes one or more sheets as delimited text in UTF-8 with a leading byte order mark. Each sheet
 * gives its title rows, its data rows and, when it has one, its footer row, and one empty line
 * separates it from the next sheet. The caller's DelimitedCells supplies the separator and how
 * each title, cell and footer is written. Lines are collected in one buffer and written out
 * whenever it grows past 32768 characters.
 */
#include "GridWriters.h"

#include <QIODevice>

namespace GridWriters {

bool writeDelimited(const Sheets &sheets, QIODevice &out, ExportTable::Progress &progress,
                    const DelimitedCells &cells)
{
    // U+FEFF as the first character becomes the UTF-8 byte order mark when the buffer is encoded.
    QString buf = QString(QChar(0xFEFF));
    auto endLine = [&] {
        buf += QLatin1String("\r\n");
        if (buf.size() > 32768) {
            out.write(buf.toUtf8());
            buf.resize(0); // keeps its room
        }
    };
    bool first = true;
    for (const GridSource *source : sheets) {
        // Each sheet after the first is preceded by one empty line.
        if (!first)
            endLine();
        first = false;
        const int columns = source->columnCount();
        const ExportTable::Header header(*source);
        for (int r = 0; r < header.rowCount(); ++r) {
            for (int c = 0; c < columns; ++c) {
                if (c)
                    buf += cells.separator;
                cells.title(buf, header.text(r, c));
            }
            endLine();
        }
        const int rows = source->rowCount();
        for (int row = 0; row < rows; ++row) {
            for (int c = 0; c < columns; ++c) {
                if (c)
                    buf += cells.separator;
                cells.cell(buf, *source, row, c);
            }
            endLine();
            // Stops as soon as progress reports a cancel, without writing the rest of the buffer.
            if (!progress.row())
                return false;
        }
        if (source->hasFooter()) {
            for (int c = 0; c < columns; ++c) {
                if (c)
                    buf += cells.separator;
                cells.footer(buf, *source, c);
            }
            endLine();
        }
    }
    out.write(buf.toUtf8());
    // The last call lets the caller see the finished total; it also returns false if a cancel came
    // earlier.
    return progress.report();
}

} // namespace GridWriters
