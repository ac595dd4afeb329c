#pragma once

#include "GridSource.h"

#include <QDate>
#include <QDateTime>
#include <QVector>

// What every grid writer shares: the title rows laid out from the "|" levels, the kind of each
// cell, the number formats of spreadsheets and the progress of a long export.
namespace ExportTable {

// One title cell: its text at (row, column), spanning rows and columns. A group title over
// several columns ("Сумма|План", "Сумма|Факт") spans them; a column with fewer levels than the
// deepest one spans down to the last title row.
struct HeaderCell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int colSpan = 1;
    QString text;
};

class Header
{
public:
    explicit Header(const GridSource &source);
    int rowCount() const { return m_rows; }
    const QVector<HeaderCell> &cells() const { return m_cells; }
    // The text written at (row, column) in formats without spans: a span's text in its
    // top-left cell, empty elsewhere.
    QString text(int row, int column) const;

private:
    int m_rows = 1;
    int m_columns = 0;
    QVector<HeaderCell> m_cells;
    QVector<QString> m_grid; // row * columns + column
};

// A cell as written: empty (NULL), a number, a date or date-time, or text.
struct Cell {
    enum class Kind { Empty, Number, Date, DateTime, Text };
    Kind kind = Kind::Empty;
    double number = 0;
    bool whole = false; // an integer value (its column has whole numbers)
    QDate date;         // Date
    QDateTime dateTime; // DateTime
    QString text;       // as shown
};
// shownText false: the shown text is fetched only for texts (numbers and dates go as values).
// Numbers a double cannot hold exactly (beyond 2^53, or decimal text of more than 15 significant
// digits) become texts of their exact digits.
Cell cell(const GridSource &source, int row, int column, bool shownText = true);
Cell footerCell(const GridSource &source, int column);

// The text with the control characters no format can hold (all but tab and line breaks, and
// the noncharacters U+FFFE, U+FFFF) replaced by U+FFFD, so that every format keeps the same text.
QString visibleText(const QString &text);
// Whether a spreadsheet would take the text as a formula: it begins with '=', '+', '-', '@', a
// tab or a carriage return.
bool formulaLike(const QString &text);

// Decimals of a display format's first section ("### ##0.00" → 2), -1 when it has no format.
int decimals(const QString &displayFormat);
// The spreadsheet number format for a display format: "#,##0.00", "0.0", "#,##0";
// "General" when there is none.
QString spreadsheetFormat(const QString &displayFormat);
// The number format of a number cell: as spreadsheetFormat, but "0" for a whole number without a
// display format (General shows more than 11 digits as 1.23457E+11).
QString numberFormat(const Cell &cell, const QString &displayFormat);
// A number as plain text that spreadsheets read back: the format's decimals, no grouping,
// decimalSeparator between the parts ("-1234567.80" or "-1234567,80").
QString plainNumber(double value, const QString &displayFormat, QChar decimalSeparator);
// QString::number(value, 'g', QLocale::FloatingPointShortest): the shortest digits that read
// back as the value, in fixed or exponent form, whichever is shorter (fixed on a tie).
QString shortestNumber(double value);
// Dates as the program shows them: "dd.MM.yyyy", with " hh:mm:ss" for date-times.
QString dateText(const Cell &cell);
// Days since 1899-12-30 of a Date or DateTime cell, the spreadsheets' date serial; false
// before 1900-03-01, where their calendar differs.
bool serialDate(const Cell &cell, double *serial);

// Calls the caller's progress now and then while rows are written; false once it asked to stop.
class Progress
{
public:
    Progress(const WorkProgress &callback, qint64 total);
    bool row() // one more row written
    {
        ++m_done;
        return (m_done % 500) ? !m_cancelled : report();
    }
    bool report();
    bool cancelled() const { return m_cancelled; }

private:
    WorkProgress m_callback;
    qint64 m_total = 0;
    qint64 m_done = 0;
    bool m_cancelled = false;
};

qint64 totalRows(const QVector<const GridSource *> &sheets);

} // namespace ExportTable
