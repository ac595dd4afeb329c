#include "GridWriters.h"

#include <QIODevice>
#include <QLocale>
#include <QStringBuilder>
#include <algorithm>

// An HTML table per grid: the title rows with their spans, the rows as shown, the footer row.
// Numbers and dates carry their value in sdval as well, so that LibreOffice reads them as such;
// texts and titles are typed as text (LibreOffice's sdnum "@", Excel's mso-number-format), so
// that "=1+1" or "000123" stay the texts they are.
namespace GridWriters {

namespace {
const QStringView TextType(u" class=\"t\" sdnum=\"1049;0;@\"");

void appendEscaped(QString &buf, const QString &text)
{
    // Most cells hold nothing to escape: one look at every character, in a loop the compiler
    // vectorizes, and the text goes as it is.
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    char16_t special = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = p[i];
        special |= char16_t(u == u'<' ? 1 : 0) | char16_t(u == u'>' ? 1 : 0) | char16_t(u == u'&' ? 1 : 0)
                   | char16_t(u == u'"' ? 1 : 0) | char16_t(u == u'\n' ? 1 : 0);
    }
    if (!special) {
        buf += text;
        return;
    }
    // As toHtmlEscaped(), a line break as <br>; the plain runs between them appended whole.
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QStringView entity;
        switch (p[i]) {
        case u'<': entity = u"&lt;"; break;
        case u'>': entity = u"&gt;"; break;
        case u'&': entity = u"&amp;"; break;
        case u'"': entity = u"&quot;"; break;
        case u'\n': entity = u"<br>"; break;
        default: continue;
        }
        buf += QStringView(text).mid(from, i - from);
        buf += entity;
        from = i + 1;
    }
    buf += QStringView(text).mid(from);
}

// Appended as UTF-16 (a Latin-1 text would be widened on every cell), in as few pieces as can be.
// After `sdval="`: the value and its format in LibreOffice's own form ("language;0;format",
// "1033;" for General), up to the end of the tag.
void appendSd(QString &buf, double value, const QString &format, QStringView language)
{
    buf += ExportTable::shortestNumber(value);
    buf += QStringView(u"\" sdnum=\"");
    buf += language;
    if (format == QLatin1String("General")) {
        buf += QStringView(u";\">");
    } else {
        buf += QStringView(u";0;");
        buf += format;
        buf += QStringView(u"\">");
    }
}

void appendCell(QString &buf, const ExportTable::Cell &cell, const QString &format)
{
    double serial = 0;
    if (cell.kind == ExportTable::Cell::Kind::Number) {
        buf += QStringView(u"<td align=\"right\" sdval=\"");
        appendSd(buf, cell.number, ExportTable::numberFormat(cell, format), u"1033");
    } else if ((cell.kind == ExportTable::Cell::Kind::Date || cell.kind == ExportTable::Cell::Kind::DateTime)
               && ExportTable::serialDate(cell, &serial)) {
        buf += QStringView(u"<td sdval=\"");
        appendSd(buf, serial, cell.kind == ExportTable::Cell::Kind::Date ? QStringLiteral("DD.MM.YYYY")
                                                                          : QStringLiteral("DD.MM.YYYY HH:MM:SS"),
                 u"1049"); // a Russian date: LibreOffice reads "DD.MM.YYYY" only there
    } else if (cell.kind != ExportTable::Cell::Kind::Empty) {
        buf += QStringView(u"<td class=\"t\" sdnum=\"1049;0;@\">");
    } else {
        buf += QStringView(u"<td>");
    }
    appendEscaped(buf, cell.text);
    buf += QStringView(u"</td>");
}
} // namespace

bool writeHtml(const Sheets &sheets, QIODevice &out, ExportTable::Progress &progress, QString *)
{
    QString buf;
    auto flush = [&](bool force) {
        if (force || buf.size() > 32768) {
            out.write(buf.toUtf8());
            buf.resize(0); // keeps its room
        }
    };
    const QString title = sheets.isEmpty() ? QString() : sheets.first()->name();
    buf += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title>")
        + title.toHtmlEscaped()
        + QStringLiteral("</title>\n<style>table{border-collapse:collapse;margin-bottom:1em}"
                         "td,th{border:1px solid #808080;padding:1px 4px;font:10pt Arial,sans-serif}"
                         "th{background:#e0e0e0}.t{mso-number-format:\"\\@\"}tr.footer td{font-weight:bold;background:#ffffc0}</style>\n"
                         "</head>\n<body>\n");
    for (const GridSource *source : sheets) {
        const int columns = source->columnCount();
        buf += QStringLiteral("<table>\n<thead>\n");
        const ExportTable::Header header(*source);
        int next = 0;
        for (int r = 0; r < header.rowCount(); ++r) {
            buf += QStringLiteral("<tr>");
            for (; next < header.cells().size() && header.cells()[next].row == r; ++next) {
                const ExportTable::HeaderCell &h = header.cells()[next];
                buf += QStringView(u"<th");
                buf += TextType;
                if (h.colSpan > 1)
                    buf += QStringLiteral(" colspan=\"%1\"").arg(h.colSpan);
                if (h.rowSpan > 1)
                    buf += QStringLiteral(" rowspan=\"%1\"").arg(h.rowSpan);
                buf += QLatin1Char('>');
                appendEscaped(buf, h.text);
                buf += QStringLiteral("</th>");
            }
            buf += QStringLiteral("</tr>\n");
        }
        buf += QStringLiteral("</thead>\n<tbody>\n");
        const int rows = source->rowCount();
        for (int row = 0; row < rows; ++row) {
            buf += QStringLiteral("<tr>");
            for (int c = 0; c < columns; ++c)
                appendCell(buf, ExportTable::cell(*source, row, c), source->displayFormat(c));
            buf += QStringLiteral("</tr>\n");
            flush(false);
            if (!progress.row())
                return false;
        }
        if (source->hasFooter()) { // a last row of the body: readers drop a <tfoot>
            buf += QStringLiteral("<tr class=\"footer\">");
            for (int c = 0; c < columns; ++c)
                appendCell(buf, ExportTable::footerCell(*source, c), source->displayFormat(c));
            buf += QStringLiteral("</tr>\n");
        }
        buf += QStringLiteral("</tbody>\n");
        buf += QStringLiteral("</table>\n");
    }
    buf += QStringLiteral("</body>\n</html>\n");
    flush(true);
    return progress.report();
}

} // namespace GridWriters
