#include "GridWriters.h"

#include <QIODevice>

namespace GridWriters {

bool writeDelimited(const Sheets &sheets, QIODevice &out, ExportTable::Progress &progress,
                    const DelimitedCells &cells)
{
    QString buf = QString(QChar(0xFEFF));
    auto line = [&](const QStringList &texts) {
        buf += texts.join(cells.separator) + QLatin1String("\r\n");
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
        QStringList texts;
        for (int r = 0; r < header.rowCount(); ++r) {
            texts.clear();
            for (int c = 0; c < columns; ++c)
                texts.append(cells.title(header.text(r, c)));
            line(texts);
        }
        const int rows = source->rowCount();
        for (int row = 0; row < rows; ++row) {
            texts.clear();
            for (int c = 0; c < columns; ++c)
                texts.append(cells.cell(*source, row, c));
            line(texts);
            if (!progress.row())
                return false;
        }
        if (source->hasFooter()) {
            texts.clear();
            for (int c = 0; c < columns; ++c)
                texts.append(cells.footer(*source, c));
            line(texts);
        }
    }
    out.write(buf.toUtf8());
    return progress.report();
}

} // namespace GridWriters
