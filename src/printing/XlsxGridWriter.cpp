/*
 * Writes the grids into a temporary .xlsx file with libxlsxwriter, then copies that file to the
 * device in 1 MiB chunks. Rows are written strictly one after another because the workbook runs in
 * constant-memory mode. Formats hands out one library format per number format and bold/title
 * combination, shared by all sheets. Once the book is created it is closed on every path,
 * including stops and failures, and the temporary folder goes away with the QTemporaryDir.
 */
#include "GridWriters.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QTemporaryDir>
#include <xlsxwriter.h>

// An Excel 2007 workbook through libxlsxwriter, one sheet per grid: title rows bold and frozen,
// numbers as numbers with the column's format, dates as dates, the footer row bold. The library
// writes a file by name, so the workbook is made in a temporary folder and copied to the device;
// rows stream through its constant-memory mode.
namespace GridWriters {

namespace {
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
constexpr int MaxText = 32767;

class Formats
{
public:
    explicit Formats(lxw_workbook *book) : m_book(book) {}
    // Creates each format on the workbook on first request and keeps it. The array slot is bold 1
    // plus title 2, and an empty format text means no number format.
    lxw_format *get(const QString &numberFormat, bool bold, bool title = false)
    {
        // Looked up for every number and date cell: by the format's text alone, no key built.
        QHash<QString, lxw_format *> &known = m_formats[(bold ? 1 : 0) | (title ? 2 : 0)];
        if (lxw_format *f = known.value(numberFormat))
            return f;
        lxw_format *f = workbook_add_format(m_book);
        if (!numberFormat.isEmpty())
            format_set_num_format(f, numberFormat.toUtf8().constData());
        if (bold)
            format_set_bold(f);
        if (title) {
            format_set_align(f, LXW_ALIGN_CENTER);
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
            format_set_text_wrap(f);
            format_set_border(f, LXW_BORDER_THIN);
        }
        known.insert(numberFormat, f);
        return f;
    }

private:
    lxw_workbook *m_book;
    QHash<QString, lxw_format *> m_formats[4]; // by bold and title
};

// Writes one cell at the given sheet position. Only bold (footer) cells get a format for empty and
// text cells, so an empty footer cell still shows bold, while plain texts use the default.
void writeCell(lxw_worksheet *sheet, int row, int column, const ExportTable::Cell &cell, const QString &format,
               bool bold, Formats &formats)
{
    double serial = 0;
    switch (cell.kind) {
    case ExportTable::Cell::Kind::Empty:
        if (bold)
            worksheet_write_blank(sheet, row, column, formats.get(QString(), true));
        return;
    case ExportTable::Cell::Kind::Number: {
        const QString f = ExportTable::numberFormat(cell, format);
        worksheet_write_number(sheet, row, column, cell.number,
                               formats.get(f == QLatin1String("General") ? QString() : f, bold));
        return;
    }
    case ExportTable::Cell::Kind::Date:
    case ExportTable::Cell::Kind::DateTime:
        if (ExportTable::serialDate(cell, &serial)) {
            const QString f = cell.kind == ExportTable::Cell::Kind::Date ? QStringLiteral("dd.mm.yyyy")
                                                                          : QStringLiteral("dd.mm.yyyy hh:mm:ss");
            worksheet_write_number(sheet, row, column, serial, formats.get(f, bold));
            return;
        }
        worksheet_write_string(sheet, row, column, ExportTable::dateText(cell).toUtf8().constData(),
                               bold ? formats.get(QString(), true) : nullptr);
        return;
    case ExportTable::Cell::Kind::Text:
        worksheet_write_string(sheet, row, column, cell.text.left(MaxText).toUtf8().constData(),
                               bold ? formats.get(QString(), true) : nullptr);
        return;
    }
}
} // namespace

bool writeXlsx(const Sheets &sheets, QIODevice &out, ExportTable::Progress &progress, QString *error)
{
    // The row check counts a footer row for every grid, as one extra line after the titles and
    // data.
    for (const GridSource *s : sheets) {
        const qint64 rows = s->rowCount() + ExportTable::Header(*s).rowCount() + 1;
        if (rows > MaxRows || s->columnCount() > MaxColumns) {
            if (error)
                *error = QStringLiteral("Таблица слишком велика для листа Excel.");
            return false;
        }
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        if (error)
            *error = QStringLiteral("Не удалось создать временную папку: %1").arg(dir.errorString());
        return false;
    }
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("export.xlsx")));
    // Kept as a named non-const array because the options take a non-const char pointer; it lives
    // until the function ends.
    QByteArray tmp = QFile::encodeName(dir.path());
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmp.data();
    options.use_zip64 = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(path.constData(), &options);
    if (!book) {
        if (error)
            *error = QStringLiteral("Не удалось создать книгу Excel.");
        return false;
    }
    Formats formats(book);
    const QStringList names = sheetNames(sheets);
    bool ok = true;
    for (int i = 0; i < sheets.size() && ok; ++i) {
        const GridSource &source = *sheets[i];
        // Names come from sheetNames, already cleaned and made unique. If no worksheet is
        // returned, the book is still closed before the error is reported.
        lxw_worksheet *sheet = workbook_add_worksheet(book, names[i].toUtf8().constData());
        if (!sheet) {
            workbook_close(book);
            if (error)
                *error = QStringLiteral("Недопустимое имя листа Excel: %1").arg(names[i]);
            return false;
        }
        const int columns = source.columnCount();
        for (int c = 0; c < columns; ++c)
            worksheet_set_column(sheet, c, c, std::max(4.0, source.width(c) / 7.0), nullptr);
        const ExportTable::Header header(source);
        // Freezes the title rows so they stay in view while scrolling.
        worksheet_freeze_panes(sheet, header.rowCount(), 0);
        for (int r = 0; r < header.rowCount(); ++r)
            for (int c = 0; c < columns; ++c)
                worksheet_write_string(sheet, r, c, header.text(r, c).left(MaxText).toUtf8().constData(),
                                       formats.get(QString(), true, true));
        int line = header.rowCount();
        const int rows = source.rowCount();
        // Data starts on the line after the titles. A stop from progress leaves the loops, but the
        // book is still closed below.
        for (int row = 0; row < rows; ++row, ++line) {
            for (int c = 0; c < columns; ++c)
                writeCell(sheet, line, c, ExportTable::cell(source, row, c, false), source.displayFormat(c), false, formats);
            if (!progress.row()) {
                ok = false;
                break;
            }
        }
        if (ok && source.hasFooter())
            for (int c = 0; c < columns; ++c)
                writeCell(sheet, line, c, ExportTable::footerCell(source, c), source.displayFormat(c), true, formats);
    }
    // Closing writes the file. Its result matters only when nothing was stopped; a stop returns
    // false with no error text.
    const lxw_error closed = workbook_close(book);
    if (!ok)
        return false;
    if (closed != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("Ошибка записи книги Excel: %1").arg(QString::fromUtf8(lxw_strerror(closed)));
        return false;
    }
    QFile made(QFile::decodeName(path));
    if (!made.open(QIODevice::ReadOnly)) {
        if (error)
            *error = made.errorString();
        return false;
    }
    // An empty chunk before the end, or a short write, counts as a failure and reports the
    // device's error text.
    while (!made.atEnd()) {
        const QByteArray chunk = made.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            if (error)
                *error = out.errorString();
            return false;
        }
    }
    return progress.report();
}

} // namespace GridWriters
