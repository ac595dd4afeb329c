/*
 * Writes a grid's texts, gathered once by collect into a flat Texts record, to a file in one of
 * several plain formats so the program's own export can be timed against it. write picks the
 * writer from the extension. For pdf, rows are drawn with QPainter into a QPdfWriter. csv, htm and
 * rtf go to their own writers, and any other extension gets tab-separated text. The text writers
 * build output in a buffer, flush it to the device once it passes a size limit, and write the rest
 * at the end. The writers expect cells to hold rows × columns entries in row-major order, as
 * collect lays them out.
 */
#include "GridReference.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <charconv>

namespace GridReference {

Texts collect(const GridSource &source)
{
    Texts t;
    t.rows = source.rowCount();
    t.columns = source.columnCount();
    // Cells are stored row-major at index r * columns + c. The product is computed in qsizetype so
    // it is not formed in int.
    t.cells.reserve(qsizetype(t.rows) * t.columns);
    for (int c = 0; c < t.columns; ++c) {
        t.titles.append(source.title(c));
        // Exactly one footer entry is added per column, empty when the source has no footer, so
        // the writers can read footer[c] without checking hasFooter.
        t.footer.append(source.hasFooter() ? source.footerText(c) : QString());
    }
    for (int r = 0; r < t.rows; ++r)
        for (int c = 0; c < t.columns; ++c)
            t.cells.append(source.text(r, c));
    return t;
}

namespace {

// Delimited UTF-8 text with a byte order mark: titles, rows, footer.
void delimited(const Texts &t, QChar separator, QIODevice &out)
{
    // The text starts with U+FEFF, which toUtf8 turns into the three-byte UTF-8 byte order mark.
    QString buf(QChar(0xFEFF));
    auto line = [&](const QString *cells) {
        for (int c = 0; c < t.columns; ++c) {
            if (c)
                buf += separator;
            buf += cells[c];
        }
        buf += QLatin1String("\r\n");
        // The buffer is flushed once it passes 32768 UTF-16 code units, so memory stays bounded
        // whatever the row count. Whatever is left is written after the footer line.
        if (buf.size() > 32768) {
            out.write(buf.toUtf8());
            buf.clear();
        }
    };
    // Lines are written in this order: titles, every cell row, then the footer. The footer line is
    // written even when all its entries are empty, giving a line of separators only.
    line(t.titles.constData());
    for (int r = 0; r < t.rows; ++r)
        line(t.cells.constData() + qsizetype(r) * t.columns);
    line(t.footer.constData());
    out.write(buf.toUtf8());
}

void html(const Texts &t, QIODevice &out)
{
    QString buf = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n<table>\n");
    auto line = [&](const QString *cells, QLatin1String tag) {
        buf += QLatin1String("<tr>");
        for (int c = 0; c < t.columns; ++c) {
            buf += QLatin1Char('<');
            buf += tag;
            buf += QLatin1Char('>');
            buf += cells[c];
            buf += QLatin1String("</");
            buf += tag;
            buf += QLatin1Char('>');
        }
        buf += QLatin1String("</tr>\n");
        if (buf.size() > 32768) {
            out.write(buf.toUtf8());
            buf.clear();
        }
    };
    // Titles go in th cells. Data rows and the footer go in td cells.
    line(t.titles.constData(), QLatin1String("th"));
    for (int r = 0; r < t.rows; ++r)
        line(t.cells.constData() + qsizetype(r) * t.columns, QLatin1String("td"));
    line(t.footer.constData(), QLatin1String("td"));
    buf += QLatin1String("</table>\n</body>\n</html>\n");
    out.write(buf.toUtf8());
}

// An RTF table row per grid row with the same cell definitions, texts outside ASCII as \uN?.
void rtf(const Texts &t, QIODevice &out)
{
    QByteArray buf = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\n\\f0\\fs18\n";
    // One row definition is reused for every row. Each column gets four borders and a right edge
    // at \cellx (c + 1) * 1000 twips, so the third column ends at 3000.
    QByteArray definition = "\\trowd\\trgaph57\\trleft0\\trqc\n";
    for (int c = 0; c < t.columns; ++c)
        definition += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
                      "\\clvertalc\\cellx" + QByteArray::number((c + 1) * 1000) + "\n";
    auto line = [&](const QString *cells) {
        buf += definition;
        for (int c = 0; c < t.columns; ++c) {
            buf += "\\pard\\intbl\\ql{";
            for (QChar ch : cells[c]) {
                const ushort u = ch.unicode();
                if (u < 0x80) {
                    buf += char(u);
                } else {
                    char code[16] = "\\u";
                    char *end = std::to_chars(code + 2, code + sizeof code - 1, int(short(u))).ptr;
                    *end++ = '?';
                    buf.append(code, end - code);
                }
            }
            buf += "}\\cell\n";
        }
        buf += "\\row\n";
        if (buf.size() > 65536) {
            out.write(buf);
            buf.clear();
        }
    };
    line(t.titles.constData());
    for (int r = 0; r < t.rows; ++r)
        line(t.cells.constData() + qsizetype(r) * t.columns);
    line(t.footer.constData());
    buf += "}\n";
    out.write(buf);
}

// One text per row, its cells joined, on landscape A4 pages of 40 lines: what the PDF engine
// takes for the glyphs alone.
void pdf(const Texts &t, const QString &fileName)
{
    QPdfWriter pdf(fileName);
    pdf.setResolution(300);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    QPainter painter(&pdf);
    QFont font;
    font.setPointSizeF(6);
    painter.setFont(font);
    const qreal line = QFontMetricsF(font, &pdf).lineSpacing();
    int onPage = 0;
    QString text;
    for (int r = 0; r < t.rows; ++r) {
        // After every 40 rows a new page starts. Only cell rows are drawn, never titles or footer,
        // and row k on a page has its baseline at (k + 1) line spacings from the top.
        if (onPage == 40) {
            pdf.newPage();
            onPage = 0;
        }
        text.clear();
        for (int c = 0; c < t.columns; ++c) {
            if (c)
                text += QLatin1String("  ");
            text += t.cells[qsizetype(r) * t.columns + c];
        }
        painter.drawText(QPointF(0, (onPage + 1) * line), text);
        ++onPage;
    }
}

} // namespace

void write(const Texts &texts, const QString &extension, const QString &fileName)
{
    // PDF is handled before the QSaveFile is created because QPdfWriter opens the file by name
    // itself.
    if (extension == QLatin1String("pdf")) {
        pdf(texts, fileName);
        return;
    }
    QSaveFile file(fileName);
    // If the file cannot be opened, the function returns without writing anything and without
    // reporting it.
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (extension == QLatin1String("csv"))
        delimited(texts, QLatin1Char(';'), file);
    else if (extension == QLatin1String("htm"))
        html(texts, file);
    else if (extension == QLatin1String("rtf"))
        rtf(texts, file);
    else
        delimited(texts, QLatin1Char('\t'), file);
    // Until commit, the data sits in a temporary file. Only commit replaces fileName, so a run cut
    // short leaves any earlier file intact.
    file.commit();
}

const char *describe(const QString &extension)
{
    // This mirrors the dispatch in write. xls, xlsx and any unknown extension fall through to the
    // last text, since write saves them as tab-separated text.
    if (extension == QLatin1String("pdf"))
        return "the rows' texts, one call per row";
    if (extension == QLatin1String("csv"))
        return "the texts joined by ';'";
    if (extension == QLatin1String("htm"))
        return "the texts in <td> cells";
    if (extension == QLatin1String("rtf"))
        return "the texts in RTF table rows";
    if (extension == QLatin1String("txt"))
        return "the texts joined by tabs";
    return "the texts joined by tabs, as .txt";
}

} // namespace GridReference
