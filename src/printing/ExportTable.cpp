/*
 * Prepares grid sources for the export writers. Column titles are split on '|' into title rows
 * with spans. Each value becomes a typed cell that keeps its exact digits where a double would
 * round. The file also derives spreadsheet number formats, plain and shortest number texts and
 * date serials, and keeps a progress counter that calls back only now and then. cell and
 * footerCell both end in fromValue, which cleans text with visibleText and picks the kind.
 * plainNumber tries a std::to_chars fast path first and falls back to Qt formatting.
 */
#include "ExportTable.h"

#include "components/CellText.h"

#include <QHash>
#include <QLocale>
#include <QtAlgorithms>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace ExportTable {

// The row count is the largest number of levels among the columns, and at least 1. For example,
// the titles "Сумма|План", "Сумма|Факт" and "Дата" give 2 rows. Row 0 holds "Сумма" spanning 2
// columns and "Дата" spanning 2 rows; row 1 holds "План" and "Факт".
Header::Header(const GridSource &source) : m_columns(source.columnCount())
{
    QVector<QStringList> levels;
    for (int c = 0; c < m_columns; ++c) {
        levels.append(source.title(c).split(QLatin1Char('|')));
        m_rows = std::max(m_rows, int(levels.last().size()));
    }
    m_grid.resize(m_rows * m_columns);
    QVector<bool> covered(m_rows * m_columns, false);
    // Columns a and b agree on every level from 0 to depth. Callers pass only columns that have
    // more than depth levels, so each index is in range.
    auto samePrefix = [&](int a, int b, int depth) {
        for (int l = 0; l <= depth; ++l)
            if (levels[a][l] != levels[b][l])
                return false;
        return true;
    };
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            // Skips places already covered by an earlier span, and rows below a column's last
            // level.
            if (covered[r * m_columns + c] || r >= levels[c].size())
                continue;
            HeaderCell cell{r, c, 1, 1, levels[c][r]};
            const bool last = r == levels[c].size() - 1;
            if (last) {
                cell.rowSpan = m_rows - r;
            } else {
                // Widens the span to the right while the next column goes deeper than this row and
                // shares every level up to it.
                while (c + cell.colSpan < m_columns && levels[c + cell.colSpan].size() > r + 1
                       && samePrefix(c, c + cell.colSpan, r))
                    ++cell.colSpan;
            }
            for (int rr = r; rr < r + cell.rowSpan; ++rr)
                for (int cc = c; cc < c + cell.colSpan; ++cc)
                    covered[rr * m_columns + cc] = true;
            cell.text = visibleText(cell.text);
            // Only the top-left place of a span gets text; covered places keep the empty strings
            // from resize.
            m_grid[r * m_columns + c] = cell.text;
            m_cells.append(cell);
        }
    }
}

QString Header::text(int row, int column) const
{
    // value() gives an empty string for any place outside the grid.
    return m_grid.value(row * m_columns + column);
}

namespace {
// 2^53 = 9007199254740992; beyond it, 9007199254740993 would round to its neighbour as a double.
constexpr qint64 ExactLimit = qint64(1) << 53; // doubles hold every integer up to it

// numeric marks a text value from a numeric column: its own text replaces the shown text, so exact
// digits survive.
Cell fromValue(const GridValue &value, const QString &text, bool numeric)
{
    Cell cell;
    cell.text = visibleText(text);
    switch (value.kind) {
    case GridValue::Kind::Null:
        cell.kind = text.isEmpty() ? Cell::Kind::Empty : Cell::Kind::Text;
        break;
    case GridValue::Kind::Integer:
        if (value.integer > ExactLimit || value.integer < -ExactLimit) { // its digits, not a rounded double
            cell.kind = Cell::Kind::Text;
            cell.text = QString::number(value.integer);
            break;
        }
        cell.number = double(value.integer);
        cell.kind = Cell::Kind::Number;
        cell.whole = true;
        break;
    case GridValue::Kind::Number:
        cell.number = value.number;
        // NaN and infinities become text cells carrying the shown text.
        cell.kind = std::isfinite(cell.number) ? Cell::Kind::Number : Cell::Kind::Text;
        // A value counts as whole only if it is integral and within 2^53, so 1e20 is not whole.
        cell.whole = std::trunc(cell.number) == cell.number && std::abs(cell.number) <= double(ExactLimit);
        break;
    case GridValue::Kind::Date:
        cell.date = value.date;
        cell.kind = value.date.isValid() ? Cell::Kind::Date : Cell::Kind::Text;
        break;
    case GridValue::Kind::DateTime:
        cell.dateTime = value.dateTime;
        cell.kind = cell.dateTime.isValid() ? Cell::Kind::DateTime : Cell::Kind::Text;
        break;
    case GridValue::Kind::Text:
        cell.kind = Cell::Kind::Text;
        // Text values keep the shown text unless the column is numeric or nothing was shown.
        if (numeric || cell.text.isEmpty()) // a number kept as text has its exact digits
            cell.text = visibleText(value.text);
        break;
    }
    return cell;
}
} // namespace

Cell cell(const GridSource &source, int row, int column, bool shownText)
{
    const GridValue value = source.typedValue(row, column);
    // A shown value's own text is taken as is, and it is never treated as numeric.
    if (value.shown)
        return fromValue(value, value.text, false);
    // Formatting every number costs; spreadsheets take the value itself.
    const bool typed = value.kind != GridValue::Kind::Null && value.kind != GridValue::Kind::Text;
    // A typed value with shownText false gets an empty text, so the source's text formatting is
    // skipped.
    return fromValue(value, shownText || !typed ? source.text(row, column) : QString(),
                     value.kind == GridValue::Kind::Text && source.isNumeric(column));
}

Cell footerCell(const GridSource &source, int column)
{
    // Footer values arrive as variants and are converted first; the footer text is always kept.
    return fromValue(GridSourceValue::fromVariant(source.footerValue(column)), source.footerText(column), false);
}

QString visibleText(const QString &text)
{
    auto unfit = [](QChar ch) {
        const char16_t u = ch.unicode();
        return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF;
    };
    // A first look for anything below a blank or at the end of the plane, in a loop the compiler
    // vectorizes: most texts hold neither.
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    // The flag also catches tab, line breaks and 0x20 itself below 0x20 only, so a text with only
    // tabs falls through to none_of and comes back unchanged.
    char16_t suspect = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        suspect |= char16_t(p[i] < 0x20 ? 1 : 0) | char16_t(p[i] >= 0xFFFE ? 1 : 0);
    if (!suspect || std::none_of(text.begin(), text.end(), unfit))
        return text;
    QString s = text;
    for (QChar &ch : s)
        if (unfit(ch))
            ch = QChar(0xFFFD);
    return s;
}

bool formulaLike(const QString &text)
{
    // An empty text is never formula-like.
    return !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front());
}

int decimals(const QString &displayFormat)
{
    if (displayFormat.isEmpty())
        return -1;
    // With no ';', indexOf gives -1 and left takes the whole string.
    const QStringView first = QStringView(displayFormat).left(displayFormat.indexOf(QLatin1Char(';')));
    const int point = first.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int n = 0;
    // Counts the '0' and '#' right after the first point: "0.00#;-0.00" gives 3, and "### ##0"
    // gives 0.
    for (int i = point + 1; i < first.size() && (first[i] == QLatin1Char('0') || first[i] == QLatin1Char('#')); ++i)
        ++n;
    return n;
}

QString spreadsheetFormat(const QString &displayFormat)
{
    // Asked for every number cell, of a column or two's formats: the last answers are kept.
    thread_local QHash<QString, QString> known;
    const auto it = known.constFind(displayFormat);
    if (it != known.constEnd())
        return *it;
    // The cache is emptied once it exceeds 64 entries, which bounds its size per thread.
    if (known.size() > 64)
        known.clear();
    const int d = decimals(displayFormat);
    if (d < 0)
        return QStringLiteral("General");
    const QString first = displayFormat.section(QLatin1Char(';'), 0, 0);
    const QString integer = first.section(QLatin1Char('.'), 0, 0).trimmed();
    // A space or comma in the integer part means grouping: "### ##0.00" becomes "#,##0.00" and
    // "0.0" stays "0.0".
    const bool grouped = integer.contains(QLatin1Char(' ')) || integer.contains(QLatin1Char(','));
    QString out = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (d > 0)
        out += QLatin1Char('.') + QString(d, QLatin1Char('0'));
    known.insert(displayFormat, out);
    return out;
}

QString numberFormat(const Cell &cell, const QString &displayFormat)
{
    return cell.whole && displayFormat.isEmpty() ? QStringLiteral("0") : spreadsheetFormat(displayFormat);
}

// QString::number(value, 'f', decimals) and, for whole numbers, (value, 'g', 15) without Qt's
// slow exact path, into text; its length, or 0 where the two might differ (an exact half, large
// or odd values). Qt 6's 'g' with 15 digits writes every whole number below 10^15 in full.
static int quickNumber(double value, int decimals, char (&text)[64])
{
    // Non-finite values and values of 1e15 or more in magnitude are left to Qt.
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return 0;
    std::to_chars_result made;
    if (decimals < 0) {
        if (value != std::trunc(value))
            return 0;
        // Without decimals only integral values are handled, and they are written as integers.
        made = std::to_chars(text, text + sizeof text, qint64(value));
    } else {
        int e2 = 0;
        // The value equals m * 2^(e2-53) with a 53-bit m. Times 10^decimals it keeps
        // 2^(tz+e2-53+decimals), which is exactly .5 when that power is -1. Example: 0.125 with 2
        // decimals gives m = 2^52, e2 = -2 and 52 - 55 + 1 + 2 = 0, so 12.5 goes to Qt.
        const quint64 m = quint64(std::ldexp(std::frexp(value < 0 ? -value : value, &e2), 53));
        if (m != 0 && int(qCountTrailingZeroBits(m)) + (e2 - 53) + 1 + decimals == 0)
            return 0; // value * 10^decimals ends in exactly .5
        made = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    }
    // A failed conversion also returns 0, which sends the caller to Qt.
    return made.ec == std::errc() ? int(made.ptr - text) : 0;
}

QString plainNumber(double value, const QString &displayFormat, QChar decimalSeparator)
{
    const int d = decimals(displayFormat);
    char text[64];
    if (const int n = quickNumber(value, d, text)) {
        // -0.00 after rounding loses its sign; the point becomes the separator.
        const bool zero = std::all_of(text, text + n, [](char c) { return c == '-' || c == '0' || c == '.'; });
        const int from = text[0] == '-' && zero ? 1 : 0;
        QString s(n - from, Qt::Uninitialized);
        QChar *out = s.data();
        for (int i = from; i < n; ++i)
            *out++ = text[i] == '.' ? decimalSeparator : QLatin1Char(text[i]);
        return s;
    }
    QString s = d >= 0 ? QString::number(value, 'f', d) : QString::number(value, 'g', 15);
    // Very large or small values in 'g' form come out as "1e+20"; those are rewritten in fixed
    // form with two decimals.
    if (s.contains(QLatin1Char('e')))
        s = QString::number(value, 'f', 2);
    if (s.startsWith(QLatin1Char('-'))
        && std::none_of(s.begin() + 1, s.end(), [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); }))
        s.remove(0, 1); // -0.00 after rounding

    s.replace(QLatin1Char('.'), decimalSeparator);
    return s;
}

QString shortestNumber(double value)
{
    if (value == 0 || !std::isfinite(value))
        return QString::number(value, 'g', QLocale::FloatingPointShortest); // "0" also for -0
    char sci[64];
    // The scientific form holds the shortest digits that read back as the value, for example
    // "1.2345e+03".
    const char *end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const char *e = std::find(static_cast<const char *>(sci), end, 'e');
    const bool negative = sci[0] == '-';
    char digits[32];
    int count = 0;
    for (const char *p = sci + (negative ? 1 : 0); p != e; ++p)
        if (*p != '.')
            digits[count++] = *p;
    int exponent = 0;
    // from_chars does not accept a leading '+', so it is skipped.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    const int point = exponent + 1; // digits before the point
    const int magnitude = std::abs(exponent);
    // The exponent form counts its digits, a point when there is more than one digit, 'e' with its
    // sign, and 2 or 3 exponent digits. For 1234.5 this gives 10 against 6 in fixed form, so
    // "1234.5" is chosen. For 1e20 it gives 5 against 21, so "1e+20" is chosen.
    const int expLength = count + (count > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2); // "d.ddde+XX"
    const int fixedLength = point <= 0 ? 2 - point + count : point < count ? count + 1 : point;
    char text[400];
    char *o = text;
    if (negative)
        *o++ = '-';
    // Strictly less, so a tie is written in fixed form.
    if (expLength < fixedLength) {
        *o++ = digits[0];
        if (count > 1) {
            *o++ = '.';
            o = std::copy(digits + 1, digits + count, o);
        }
        *o++ = 'e';
        *o++ = exponent < 0 ? '-' : '+';
        if (magnitude < 10)
            *o++ = '0';
        o = std::to_chars(o, text + sizeof text, magnitude).ptr;
    } else if (point <= 0) {
        *o++ = '0';
        *o++ = '.';
        // For point <= 0 the fixed form is "0." followed by -point zeros: 1.5e-3 becomes "0.0015".
        o = std::fill_n(o, -point, '0');
        o = std::copy(digits, digits + count, o);
    } else if (point < count) {
        o = std::copy(digits, digits + point, o);
        *o++ = '.';
        o = std::copy(digits + point, digits + count, o);
    } else {
        o = std::copy(digits, digits + count, o);
        o = std::fill_n(o, point - count, '0');
    }
    return QString::fromLatin1(text, o - text);
}

QString dateText(const Cell &cell)
{
    if (cell.kind == Cell::Kind::Date)
        return CellText::dateText(cell.date);
    // Every kind other than Date is read as a date-time.
    return CellText::dateTimeText(cell.dateTime);
}

bool serialDate(const Cell &cell, double *serial)
{
    const bool date = cell.kind == Cell::Kind::Date;
    const QDate d = date ? cell.date : cell.dateTime.date();
    static const QDate first(1900, 3, 1), last(9999, 12, 31), epoch(1899, 12, 30);
    if (!d.isValid() || d < first || d > last)
        return false;
    const QTime t = date ? QTime(0, 0) : cell.dateTime.time();
    *serial = double(epoch.daysTo(d)) + (t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0);
    return true;
}

Progress::Progress(const WorkProgress &callback, qint64 total) : m_callback(callback), m_total(total) {}

bool Progress::report()
{
    // After a cancel the callback is never called again, and the count passed on is capped at the
    // total.
    if (!m_cancelled && m_callback && !m_callback(std::min(m_done, m_total), m_total))
        m_cancelled = true;
    return !m_cancelled;
}

qint64 totalRows(const QVector<const GridSource *> &sheets)
{
    // The sum is kept in qint64 over all sheets, matching Progress's total.
    qint64 n = 0;
    for (const GridSource *s : sheets)
        n += s->rowCount();
    return n;
}

} // namespace ExportTable
