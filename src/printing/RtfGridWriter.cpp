/*
 * Builds the whole RTF in a byte buffer. Page size and orientation are chosen once from the widest
 * grid. Each grid that has columns then becomes a table: cell right edges come from the screen
 * widths, title rows carry merge flags, data rows follow, and an optional bold footer ends it.
 * Cell text goes through escaped() and then cellText(). The buffer is flushed to the device after
 * rows once it passes 64 KiB, and written once more at the end.
 */
#include "GridWriters.h"

#include <QIODevice>
#include <charconv>

// An RTF document with one real table (\trowd ... \row) per grid, as Word and LibreOffice open
// it: title rows bold, repeated on every page, their group titles merged; numbers right-aligned;
// the footer row bold. Text outside ASCII is written as \uN? escapes, so the Cyrillic needs no
// code page. The page turns to landscape when the grid is wider than a portrait page, and the
// columns shrink when even that is too narrow.
namespace GridWriters {

namespace {
constexpr int PageShort = 11906; // A4 in twips
constexpr int PageLong = 16838;
constexpr int Margin = 567; // 1 cm
// Screen pixel widths are multiplied by this to get twips.
constexpr int TwipsPerPixel = 15;

QByteArray escaped(const QString &cellText)
{
    const QString text = ExportTable::visibleText(cellText);
    QByteArray out;
    out.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        // RTF control characters get a backslash. A CR LF pair gives one \line, and so does a lone
        // CR.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\r') {
            if (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n'))
                out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x80) {
            out += char(u);
        } else {
            char code[16] = "\\u"; // no temporary per character: most texts are Cyrillic
            const auto end = std::to_chars(code + 2, code + sizeof code - 1, int(short(u))).ptr;
            *end = '?';
            out.append(code, end + 1 - code);
        }
    }
    return out;
}

const char *const Border = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                           "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\clvertalc";

QByteArray rowStart(bool header)
{
    // \trhdr marks title rows, which the reader repeats on every page.
    return QByteArray("\\trowd\\trgaph57\\trleft0\\trqc") + (header ? "\\trhdr" : "") + "\n";
}

QByteArray cellText(const QByteArray &text, const char *align, bool bold)
{
    QByteArray out;
    out.reserve(text.size() + 32);
    out.append("\\pard\\intbl").append(align).append("{").append(bold ? "\\b " : "").append(text).append("}\\cell\n");
    return out;
}
} // namespace

bool writeRtf(const Sheets &sheets, QIODevice &out, ExportTable::Progress &progress, QString *)
{
    int widest = 0;
    for (const GridSource *source : sheets) {
        int w = 0;
        for (int c = 0; c < source->columnCount(); ++c)
            w += source->width(c) * TwipsPerPixel;
        widest = std::max(widest, w);
    }
    // Orientation is decided once for the whole document. A grid 800 pixels wide gives 12000
    // twips, more than the 10772 a portrait page leaves, so every page becomes landscape with
    // 15704 usable.
    const bool landscape = widest > PageShort - 2 * Margin;
    const int pageWidth = landscape ? PageLong : PageShort;
    const int usable = pageWidth - 2 * Margin;
    QByteArray buf = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\n";
    buf += "\\paperw" + QByteArray::number(pageWidth) + "\\paperh"
           + QByteArray::number(landscape ? PageShort : PageLong) + "\\margl" + QByteArray::number(Margin)
           + "\\margr" + QByteArray::number(Margin) + "\\margt" + QByteArray::number(Margin) + "\\margb"
           + QByteArray::number(Margin) + (landscape ? "\\landscape" : "") + "\n\\f0\\fs18\n";
    for (const GridSource *source : sheets) {
        const int columns = source->columnCount();
        if (columns == 0)
            continue;
        int total = 0;
        for (int c = 0; c < columns; ++c)
            total += source->width(c) * TwipsPerPixel;
        // Each grid is scaled by its own total; a grid that fits keeps its widths.
        const double scale = total > usable ? double(usable) / total : 1.0;
        QByteArrayList rights;
        int x = 0;
        for (int c = 0; c < columns; ++c) {
            // Each column keeps at least 200 twips, so many narrow columns can still exceed the
            // usable width. \cellx takes the running right edge.
            x += std::max(200, int(source->width(c) * TwipsPerPixel * scale));
            rights.append("\\cellx" + QByteArray::number(x) + "\n");
        }
        QByteArray plainRow;
        for (int c = 0; c < columns; ++c)
            plainRow += Border + rights[c];

        // Title rows with their merges.
        const ExportTable::Header header(*source);
        // One merge prefix is kept per title cell. The first cell of a span gets \clvmgf or
        // \clmgf, and the covered cells get \clvmrg or \clmrg. Each prefix is written before that
        // cell's border and edge.
        QVector<QByteArray> merge(header.rowCount() * columns);
        for (const ExportTable::HeaderCell &h : header.cells()) {
            for (int r = h.row; r < h.row + h.rowSpan; ++r)
                for (int c = h.column; c < h.column + h.colSpan; ++c) {
                    QByteArray &m = merge[r * columns + c];
                    if (h.rowSpan > 1)
                        m += r == h.row ? "\\clvmgf" : "\\clvmrg";
                    if (h.colSpan > 1)
                        m += c == h.column ? "\\clmgf" : "\\clmrg";
                }
        }
        for (int r = 0; r < header.rowCount(); ++r) {
            buf += rowStart(true);
            for (int c = 0; c < columns; ++c)
                buf += merge[r * columns + c] + Border + rights[c];
            for (int c = 0; c < columns; ++c)
                buf += cellText(escaped(header.text(r, c)), "\\qc", true);
            buf += "\\row\n";
        }
        // The data row definition is built once and repeated before every row.
        const QByteArray rowDefinition = rowStart(false) + plainRow;
        QVector<const char *> aligns;
        for (int c = 0; c < columns; ++c)
            aligns.append(source->alignment(c) & Qt::AlignRight ? "\\qr" : "\\ql");
        const int rows = source->rowCount();
        for (int row = 0; row < rows; ++row) {
            buf += rowDefinition;
            for (int c = 0; c < columns; ++c)
                buf += cellText(escaped(source->text(row, c)), aligns[c], false);
            buf += "\\row\n";
            // A cancel returns false, leaving the part already flushed on the device.
            if (buf.size() > 65536) {
                out.write(buf);
                buf.clear();
            }
            if (!progress.row())
                return false;
        }
        if (source->hasFooter()) {
            buf += rowStart(false) + plainRow;
            for (int c = 0; c < columns; ++c)
                buf += cellText(escaped(source->footerText(c)), source->alignment(c) & Qt::AlignRight ? "\\qr" : "\\ql", true);
            buf += "\\row\n";
        }
        // An empty paragraph ends the table, so the next grid's table starts apart.
        buf += "\\pard\\par\n";
    }
    buf += "}\n";
    out.write(buf);
    return progress.report();
}

} // namespace GridWriters
