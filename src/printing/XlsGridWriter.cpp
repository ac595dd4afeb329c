/*
 * Writes the grids as one BIFF8 workbook stream. Each sheet's records are built first into their
 * own buffer, which fills the shared Styles and Strings tables as cells ask for formats and texts.
 * Only then are the workbook globals written, since they must hold the complete tables and come
 * before the sheets. The BOUNDSHEET records get placeholder offsets that are patched once the size
 * of the globals is known. split cuts long grids into Parts that each fit a sheet, and
 * CompoundFile wraps the stream as "Workbook".
 */
#include "CompoundFile.h"
#include "GridWriters.h"

#include <QHash>
#include <QIODevice>
#include <QMap>
#include <QtEndian>

// An Excel 97-2003 workbook (BIFF8 in a compound document), written by us since no maintained
// library writes it: one sheet per grid, title rows bold and centred with their group titles merged, numbers as NUMBER cells
// with the column's format, dates as numbers with a date format, texts in the shared string
// table (UTF-16, so Cyrillic needs no code page), the footer row bold. A sheet holds at most
// 65536 rows: a longer grid goes on to sheets named "... (2)", each with the title rows again.
namespace GridWriters {

namespace {
constexpr int MaxRecord = 8224; // the largest record body of BIFF8
constexpr int MaxSheetRows = 65536;
constexpr int MaxSheetColumns = 256;
constexpr int MaxText = 32767;
constexpr int FirstCustomFormat = 164;
constexpr quint16 FirstCellXf = 16; // 15 style XFs and the default cell XF come first

// A little-endian byte builder for BIFF records. record() puts the type and a 16-bit length in
// front of a body, so a body has to stay within MaxRecord.
class Bytes
{
public:
    QByteArray data;
    void u8(quint8 v) { data.append(char(v)); }
    // Written in place: a small append costs more than the bytes (two per cell field).
    char *grow(qsizetype n)
    {
        const qsizetype at = data.size();
        data.resize(at + n);
        return data.data() + at;
    }
    void u16(quint16 v) { qToLittleEndian(v, grow(2)); }
    void u32(quint32 v) { qToLittleEndian(v, grow(4)); }
    void f64(double v) { qToLittleEndian(v, grow(8)); }
    // Writes only the UTF-16 code units; callers write the length and flags byte first.
    void utf16(const QString &s) { qToLittleEndian<quint16>(s.utf16(), s.size(), grow(2 * s.size())); }
    void record(quint16 type, const QByteArray &body)
    {
        u16(type);
        u16(quint16(body.size()));
        data.append(body);
    }
};

// Number formats, fonts and cell XFs as the sheets ask for them.
class Styles
{
public:
    // Returns the cell XF index for a format, boldness and title look. The key packs the format id
    // above two flag bits (bold 1, title 2). A new key gets the next index from 16, in first-asked
    // order, which is the order write() emits them: the first request returns 16 and the next
    // distinct one 17.
    quint16 xf(const QString &numberFormat, bool bold, bool title = false)
    {
        const quint16 fmt = formatId(numberFormat);
        const quint32 key = (quint32(fmt) << 2) | (bold ? 1 : 0) | (title ? 2 : 0);
        auto it = m_xfs.constFind(key);
        if (it != m_xfs.constEnd())
            return *it;
        const quint16 index = quint16(FirstCellXf + m_order.size());
        m_xfs.insert(key, index);
        m_order.append(key);
        return index;
    }

    // Must run after every sheet is written, so that all XFs and formats handed out are in the
    // tables. Records go out as fonts, formats, 15 style XFs, the default cell XF, the cell XFs,
    // then the style.
    void write(Bytes &out) const
    {
        for (int i = 0; i < 5; ++i) // index 4 is never used; the fifth record is font 5, the bold one
            out.record(0x0031, font(i == 4));
        // Formats come out in text order rather than id order; this is harmless because each
        // record carries its own id.
        for (auto it = m_formats.constBegin(); it != m_formats.constEnd(); ++it) {
            Bytes b;
            b.u16(it.value());
            b.u16(quint16(it.key().size()));
            b.u8(1);
            b.utf16(it.key());
            out.record(0x041E, b.data);
        }
        for (int i = 0; i < 15; ++i)
            out.record(0x00E0, xfRecord(0, 0, true, false, i == 0 ? 0x00 : 0xF4));
        out.record(0x00E0, xfRecord(0, 0, false, false, 0x00));
        for (quint32 key : m_order)
            out.record(0x00E0, xfRecord((key & 1) ? 5 : 0, quint16(key >> 2), false, key & 2, 0xFC));
        Bytes style;
        style.u16(0x8000); // built-in style "Normal" on XF 0
        style.u8(0);
        style.u8(0xFF);
        out.record(0x0293, style.data);
    }

private:
    // Empty and General map to built-in format 0. Any other text gets an id from 164 in
    // first-asked order, one id per text.
    quint16 formatId(const QString &format)
    {
        if (format.isEmpty() || format == QLatin1String("General"))
            return 0;
        auto it = m_formats.constFind(format);
        if (it != m_formats.constEnd())
            return *it;
        const quint16 id = quint16(FirstCustomFormat + m_formats.size());
        m_formats.insert(format, id);
        return id;
    }

    static QByteArray font(bool bold)
    {
        Bytes b;
        b.u16(200); // 10 pt in twips
        b.u16(0);
        b.u16(0x7FFF); // automatic colour
        b.u16(bold ? 700 : 400);
        b.u16(0);
        b.u8(0);
        b.u8(2);   // swiss
        b.u8(204); // Cyrillic
        b.u8(0);
        const QString name = QStringLiteral("Arial");
        b.u8(quint8(name.size()));
        b.u8(1);
        b.utf16(name);
        return b.data;
    }

    static QByteArray xfRecord(quint16 fontIndex, quint16 formatIndex, bool style, bool title, quint8 used)
    {
        Bytes b;
        b.u16(fontIndex);
        b.u16(formatIndex);
        b.u16(style ? 0xFFF5 : 0x0001); // locked; a style XF has no parent
        b.u8(title ? 0x1A : 0x20);      // centred, wrapped, middle / general, bottom
        b.u8(0);
        b.u8(0);
        b.u8(used);
        if (title) { // thin black borders all round
            b.u32(0x1111u | (8u << 16) | (8u << 23));
            b.u32(8u | (8u << 7));
        } else {
            b.u32(0);
            b.u32(0);
        }
        b.u16(0x20C0); // default pattern colours, no fill
        return b.data;
    }

    QMap<QString, quint16> m_formats;
    QHash<quint32, quint16> m_xfs;
    QVector<quint32> m_order;
};

// The shared string table.
class Strings
{
public:
    // Returns the string's index, adding the string on first use. m_total counts every call,
    // because the SST header holds both the total uses and the number of unique strings.
    quint32 index(const QString &text)
    {
        ++m_total;
        auto it = m_index.constFind(text);
        if (it != m_index.constEnd())
            return *it;
        const quint32 i = quint32(m_strings.size());
        m_index.insert(text, i);
        m_strings.append(text);
        return i;
    }

    // SST, split into CONTINUE records, and EXTSST with where every bucket's first string starts.
    void write(Bytes &out) const
    {
        const int n = m_strings.size();
        // Strings per EXTSST bucket: at least 8, otherwise enough for about 128 buckets. For
        // example, 2000 strings give (2000 + 127) / 128 = 16 per bucket and 125 marks.
        const int perBucket = std::max(8, (n + 127) / 128);
        struct Mark {
            quint32 position;
            quint16 offset;
        };
        QVector<Mark> marks;
        QByteArray body;
        quint16 type = 0x00FC;
        qint64 recordStart = out.data.size();
        // Ends the current record and starts the next body as the given type. recordStart is
        // updated so that marks can give stream positions.
        auto flush = [&](quint16 nextType) {
            out.record(type, body);
            body.clear();
            type = nextType;
            recordStart = out.data.size();
        };
        Bytes head;
        head.u32(m_total);
        head.u32(quint32(n));
        body = head.data;
        for (int i = 0; i < n; ++i) {
            const QString &s = m_strings[i];
            // A string's 3-byte header and its first character must share a record, so a new
            // CONTINUE starts when they would not fit. An empty string needs only its header.
            if (body.size() + 3 + (s.isEmpty() ? 0 : 2) > MaxRecord)
                flush(0x003C);
            if (i % perBucket == 0)
                marks.append({quint32(recordStart + 4 + body.size()), quint16(4 + body.size())});
            const qsizetype at = body.size();
            body.resize(at + 3);
            qToLittleEndian(quint16(s.size()), body.data() + at);
            body[at + 2] = char(1);
            int done = 0;
            // Characters fill the record up to MaxRecord and spill into CONTINUE records. With the
            // body at 4003 bytes, a 5000-character string puts 2110 characters here and the other
            // 2890 in the next record, after its flags byte.
            while (done < s.size()) {
                int room = (MaxRecord - body.size()) / 2;
                if (room == 0) {
                    flush(0x003C);
                    body.append(char(1)); // the continued characters are 16-bit again
                    room = (MaxRecord - body.size()) / 2;
                }
                const int take = std::min(room, int(s.size()) - done);
                const qsizetype end = body.size();
                body.resize(end + 2 * take);
                qToLittleEndian<quint16>(s.utf16() + done, take, body.data() + end);
                done += take;
            }
        }
        flush(0);
        Bytes ext;
        ext.u16(quint16(perBucket));
        for (const Mark &m : marks) {
            ext.u32(m.position);
            ext.u16(m.offset);
            ext.u16(0);
        }
        out.record(0x00FF, ext.data);
    }

private:
    quint32 m_total = 0;
    QHash<QString, quint32> m_index;
    QStringList m_strings;
};

// One sheet's slice of a grid: rows firstRow to firstRow + rows - 1, whether the footer row
// follows them, and the sheet's unique name.
struct Part {
    const GridSource *source = nullptr;
    int firstRow = 0;
    int rows = 0;
    bool footer = false;
    QString name;
};

// Returns a whole BOF record. Version 0x0600 is BIFF8; kind is 0x0005 for the workbook globals and
// 0x0010 for a worksheet.
Bytes bof(quint16 kind)
{
    Bytes b;
    b.u16(0x0600);
    b.u16(kind);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x06);
    Bytes r;
    r.record(0x0809, b.data);
    return r;
}

class SheetWriter
{
public:
    SheetWriter(Styles &styles, Strings &strings) : m_styles(styles), m_strings(strings) {}

    // Writes one Part as BOF, one COLINFO per column, DIMENSIONS, title cells, data rows, footer,
    // WINDOW2, merged ranges and EOF. Returns false when progress asks to stop, which leaves the
    // buffer partly written.
    bool write(const Part &part, bool first, Bytes &out, ExportTable::Progress &progress)
    {
        const GridSource &source = *part.source;
        const int columns = source.columnCount();
        const ExportTable::Header header(source);
        const int lastRow = header.rowCount() + part.rows + (part.footer ? 1 : 0);
        out.data.reserve(out.data.size() + qsizetype(part.rows) * columns * 16); // no copies while it grows
        out.data += bof(0x0010).data;
        for (int c = 0; c < columns; ++c) {
            Bytes b;
            b.u16(quint16(c));
            b.u16(quint16(c));
            // Converts pixels to 1/256 characters at 7 pixels each, plus half a character, kept
            // between 4 and 255 characters. For example, 70 pixels give 2560 + 128 = 2688.
            b.u16(quint16(std::clamp(source.width(c) * 256 / 7 + 128, 4 * 256, 255 * 256)));
            b.u16(15);
            b.u16(0);
            b.u16(0);
            out.record(0x007D, b.data);
        }
        Bytes dim;
        dim.u32(0);
        // DIMENSIONS gives the first unused row and column; a grid without columns is marked as
        // having no rows.
        dim.u32(quint32(columns ? lastRow : 0));
        dim.u16(0);
        dim.u16(quint16(columns));
        dim.u16(0);
        out.record(0x0200, dim.data);

        const quint16 titleXf = m_styles.xf(QString(), true, true);
        for (int r = 0; r < header.rowCount(); ++r)
            for (int c = 0; c < columns; ++c)
                label(out, r, c, header.text(r, c), titleXf);
        int line = header.rowCount();
        for (int row = part.firstRow; row < part.firstRow + part.rows; ++row, ++line) {
            for (int c = 0; c < columns; ++c)
                cell(out, line, c, ExportTable::cell(source, row, c, false), source.displayFormat(c), false);
            if (!progress.row())
                return false;
        }
        if (part.footer)
            for (int c = 0; c < columns; ++c)
                cell(out, line, c, ExportTable::footerCell(source, c), source.displayFormat(c), true);

        Bytes window;
        window.u16(first ? 0x06B6 : 0x00B6); // grid lines, headers, zeros; the first sheet selected
        window.u16(0);
        window.u16(0);
        window.u16(64);
        window.u16(0);
        window.u16(0);
        window.u16(0);
        window.u32(0);
        out.record(0x023E, window.data);
        mergedTitles(out, header);
        out.record(0x000A, {});
        return true;
    }

private:
    // Group titles and short titles spanning down are merged (MERGEDCELLS).
    static void mergedTitles(Bytes &out, const ExportTable::Header &header)
    {
        QVector<ExportTable::HeaderCell> spans;
        for (const ExportTable::HeaderCell &h : header.cells())
            if (h.rowSpan > 1 || h.colSpan > 1)
                spans.append(h);
        // At most 1024 ranges go in a record: 2 + 1024 × 8 = 8194 bytes, which stays under
        // MaxRecord.
        for (int from = 0; from < spans.size(); from += 1024) {
            const int n = std::min<int>(1024, spans.size() - from);
            Bytes b;
            b.u16(quint16(n));
            for (int i = from; i < from + n; ++i) {
                b.u16(quint16(spans[i].row));
                b.u16(quint16(spans[i].row + spans[i].rowSpan - 1));
                b.u16(quint16(spans[i].column));
                b.u16(quint16(spans[i].column + spans[i].colSpan - 1));
            }
            out.record(0x00E5, b.data);
        }
    }

    // Writes a LABELSST record (header, row, column, XF and 32-bit string index) straight into the
    // sheet buffer. The text is cut to 32767 characters before the lookup.
    void label(Bytes &out, int row, int column, const QString &text, quint16 xf)
    {
        if (text.isEmpty()) { // an empty title cell keeps its border, without an empty string
            Bytes b;
            b.u16(quint16(row));
            b.u16(quint16(column));
            b.u16(xf);
            out.record(0x0201, b.data);
            return;
        }
        // Records of cells go straight to the sheet, each grown once: no buffer per cell.
        char *p = out.grow(14);
        put16(p, 0x00FD, 10, quint16(row), quint16(column), xf);
        qToLittleEndian(m_strings.index(text.left(MaxText)), p + 10);
    }

    // A NUMBER record: header, address and XF, then the double at offset 10.
    void number(Bytes &out, int row, int column, double value, quint16 xf)
    {
        char *p = out.grow(18);
        put16(p, 0x0203, 14, quint16(row), quint16(column), xf);
        qToLittleEndian(value, p + 10);
    }

    // A record's type, size and cell address with its XF.
    static void put16(char *p, quint16 type, quint16 size, quint16 row, quint16 column, quint16 xf)
    {
        for (const quint16 v : {type, size, row, column, xf}) {
            qToLittleEndian(v, p);
            p += 2;
        }
    }

    // An empty cell writes no record, so an empty footer cell stays blank and is not bold. A date
    // without a serial value is written as its text.
    void cell(Bytes &out, int row, int column, const ExportTable::Cell &cell, const QString &format, bool bold)
    {
        double serial = 0;
        switch (cell.kind) {
        case ExportTable::Cell::Kind::Empty:
            return;
        case ExportTable::Cell::Kind::Number:
            number(out, row, column, cell.number, m_styles.xf(ExportTable::numberFormat(cell, format), bold));
            return;
        case ExportTable::Cell::Kind::Date:
        case ExportTable::Cell::Kind::DateTime:
            if (ExportTable::serialDate(cell, &serial)) {
                const QString f = cell.kind == ExportTable::Cell::Kind::Date ? QStringLiteral("dd.mm.yyyy")
                                                                              : QStringLiteral("dd.mm.yyyy hh:mm:ss");
                number(out, row, column, serial, m_styles.xf(f, bold));
            } else {
                label(out, row, column, ExportTable::dateText(cell), m_styles.xf(QString(), bold));
            }
            return;
        case ExportTable::Cell::Kind::Text:
            label(out, row, column, cell.text, m_styles.xf(QString(), bold));
            return;
        }
    }

    Styles &m_styles;
    Strings &m_strings;
};

// Cuts each grid into Parts of at most 65536 rows minus its title rows; the do-while gives a grid
// with no rows a sheet as well. If the footer would not fit after a full last part, one row moves
// on with it. With 2 title rows and 65534 rows, for example, the sheets hold 65533 rows, then 1
// row plus the footer.
QVector<Part> split(const Sheets &sheets)
{
    QVector<Part> parts;
    QStringList wanted;
    for (const GridSource *source : sheets) {
        const int titleRows = ExportTable::Header(*source).rowCount();
        const int perSheet = MaxSheetRows - titleRows;
        const int rows = source->rowCount();
        int first = 0, n = 0;
        do {
            Part p;
            p.source = source;
            p.firstRow = first;
            p.rows = std::min(perSheet, rows - first);
            if (first + p.rows >= rows && source->hasFooter() && p.rows == perSheet)
                --p.rows; // the footer goes with the last row onto the next sheet
            first += p.rows;
            p.footer = first >= rows && source->hasFooter();
            parts.append(p);
            // Later parts are named from the grid name cut to 24 characters plus " (n)".
            // uniqueSheetNames then cleans and deduplicates all the names together.
            wanted.append(++n == 1 ? source->name() : QStringLiteral("%1 (%2)").arg(source->name().left(24)).arg(n));
        } while (first < rows);
    }
    const QStringList names = uniqueSheetNames(wanted);
    for (int i = 0; i < parts.size(); ++i)
        parts[i].name = names[i];
    return parts;
}
} // namespace

// Refuses grids wider than 256 columns or with more than 16 title rows, setting error if given. A
// stop from progress returns false and leaves error as it was.
bool writeXls(const Sheets &sheets, QIODevice &out, ExportTable::Progress &progress, QString *error)
{
    for (const GridSource *s : sheets)
        if (s->columnCount() > MaxSheetColumns || ExportTable::Header(*s).rowCount() > 16) {
            if (error)
                *error = QStringLiteral("Таблица слишком велика для листа Excel.");
            return false;
        }
    const QVector<Part> parts = split(sheets);
    Styles styles;
    Strings strings;
    SheetWriter writer(styles, strings);
    // Sheet bodies are built first, because writing their cells fills styles and strings, and the
    // globals below must hold those tables in full.
    QVector<Bytes> bodies(parts.size());
    for (int i = 0; i < parts.size(); ++i)
        if (!writer.write(parts[i], i == 0, bodies[i], progress))
            return false;

    // The globals follow in record order: BOF, CODEPAGE, WINDOW1, DATEMODE, fonts, formats and
    // XFs, one BOUNDSHEET per part, the string table, then EOF.
    Bytes book = bof(0x0005);
    Bytes codepage;
    codepage.u16(1200); // UTF-16
    book.record(0x0042, codepage.data);
    Bytes window;
    window.u16(0x0168);
    window.u16(0x001E);
    window.u16(0x3A5C);
    window.u16(0x2328);
    window.u16(0x0038);
    window.u16(0);
    window.u16(0);
    window.u16(1);
    window.u16(0x0258);
    book.record(0x003D, window.data);
    Bytes dateMode;
    dateMode.u16(0); // dates count from 1900
    book.record(0x0022, dateMode.data);
    styles.write(book);
    QVector<int> sheetOffsets;
    for (const Part &p : parts) {
        Bytes b;
        b.u32(0); // the sheet's BOF, filled in below
        b.u8(0);
        b.u8(0);
        b.u8(quint8(p.name.size()));
        b.u8(1);
        b.utf16(p.name);
        // Remembers where the BOF offset sits: 4 bytes past the record start, after its type and
        // length.
        sheetOffsets.append(book.data.size() + 4);
        book.record(0x0085, b.data);
    }
    strings.write(book);
    book.record(0x000A, {});

    // Sheets follow the globals in the stream, so each BOF offset is the size of the globals plus
    // the sizes of the sheets before it.
    qint64 position = book.data.size();
    for (int i = 0; i < parts.size(); ++i) {
        qToLittleEndian(quint32(position), book.data.data() + sheetOffsets[i]);
        position += bodies[i].data.size();
    }
    QList<QByteArray> stream{book.data};
    for (const Bytes &b : bodies)
        stream.append(b.data);
    if (!CompoundFile::write(out, QStringLiteral("Workbook"), stream)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return progress.report();
}

} // namespace GridWriters
