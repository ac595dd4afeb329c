#include "ExportTable.h"

#include "components/CellText.h"

#include <QHash>
#include <QtAlgorithms>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace ExportTable {

Header::Header(const GridSource &source) : m_columns(source.columnCount())
{
    QVector<QStringList> levels;
    for (int c = 0; c < m_columns; ++c) {
        levels.append(source.title(c).split(QLatin1Char('|')));
        m_rows = std::max(m_rows, int(levels.last().size()));
    }
    m_grid.resize(m_rows * m_columns);
    QVector<bool> covered(m_rows * m_columns, false);
    auto samePrefix = [&](int a, int b, int depth) {
        for (int l = 0; l <= depth; ++l)
            if (levels[a][l] != levels[b][l])
                return false;
        return true;
    };
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            if (covered[r * m_columns + c] || r >= levels[c].size())
                continue;
            HeaderCell cell{r, c, 1, 1, levels[c][r]};
            const bool last = r == levels[c].size() - 1;
            if (last) {
                cell.rowSpan = m_rows - r;
            } else {
                while (c + cell.colSpan < m_columns && levels[c + cell.colSpan].size() > r + 1
                       && samePrefix(c, c + cell.colSpan, r))
                    ++cell.colSpan;
            }
            for (int rr = r; rr < r + cell.rowSpan; ++rr)
                for (int cc = c; cc < c + cell.colSpan; ++cc)
                    covered[rr * m_columns + cc] = true;
            cell.text = visibleText(cell.text);
            m_grid[r * m_columns + c] = cell.text;
            m_cells.append(cell);
        }
    }
}

QString Header::text(int row, int column) const
{
    return m_grid.value(row * m_columns + column);
}

namespace {
constexpr qint64 ExactLimit = qint64(1) << 53; // doubles hold every integer up to it

Cell fromValue(const QVariant &value, const QString &text, bool numeric)
{
    Cell cell;
    cell.text = visibleText(text);
    if (!value.isValid() || value.isNull()) {
        cell.kind = text.isEmpty() ? Cell::Kind::Empty : Cell::Kind::Text;
        return cell;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
        if (value.toLongLong() > ExactLimit || value.toLongLong() < -ExactLimit) { // its digits, not a rounded double
            cell.kind = Cell::Kind::Text;
            cell.text = QString::number(value.toLongLong());
            break;
        }
        Q_FALLTHROUGH();
    case QMetaType::Double:
        cell.number = value.toDouble();
        cell.kind = std::isfinite(cell.number) ? Cell::Kind::Number : Cell::Kind::Text;
        cell.whole = std::trunc(cell.number) == cell.number && std::abs(cell.number) <= double(ExactLimit);
        break;
    case QMetaType::QDate:
        cell.dateTime = value.toDate().startOfDay();
        cell.kind = value.toDate().isValid() ? Cell::Kind::Date : Cell::Kind::Text;
        break;
    case QMetaType::QDateTime:
        cell.dateTime = value.toDateTime();
        cell.kind = cell.dateTime.isValid() ? Cell::Kind::DateTime : Cell::Kind::Text;
        break;
    default:
        cell.kind = Cell::Kind::Text;
        if (numeric || cell.text.isEmpty()) // a number kept as text has its exact digits
            cell.text = visibleText(value.toString());
        break;
    }
    return cell;
}
} // namespace

Cell cell(const GridSource &source, int row, int column, bool shownText)
{
    const QVariant value = source.value(row, column);
    bool typed = false;
    switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        typed = true;
        break;
    default:
        break;
    }
    // Formatting every number costs; spreadsheets take the value itself.
    return fromValue(value, shownText || !typed ? source.text(row, column) : QString(), source.isNumeric(column));
}

Cell footerCell(const GridSource &source, int column)
{
    return fromValue(source.footerValue(column), source.footerText(column), false);
}

QString visibleText(const QString &text)
{
    auto unfit = [](QChar ch) {
        const char16_t u = ch.unicode();
        return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF;
    };
    if (std::none_of(text.begin(), text.end(), unfit))
        return text;
    QString s = text;
    for (QChar &ch : s)
        if (unfit(ch))
            ch = QChar(0xFFFD);
    return s;
}

bool formulaLike(const QString &text)
{
    return !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front());
}

int decimals(const QString &displayFormat)
{
    if (displayFormat.isEmpty())
        return -1;
    const QStringView first = QStringView(displayFormat).left(displayFormat.indexOf(QLatin1Char(';')));
    const int point = first.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int n = 0;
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
    if (known.size() > 64)
        known.clear();
    const int d = decimals(displayFormat);
    if (d < 0)
        return QStringLiteral("General");
    const QString first = displayFormat.section(QLatin1Char(';'), 0, 0);
    const QString integer = first.section(QLatin1Char('.'), 0, 0).trimmed();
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
// slow exact path; empty where the two might differ (an exact half, trailing zeros, large or odd
// values).
static QString quickNumber(double value, int decimals)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e15)
        return QString();
    char text[64];
    std::to_chars_result made;
    if (decimals < 0) {
        // A whole number with trailing zeros is left to Qt: 'g' may choose its exponent form.
        const qint64 whole = qint64(value);
        if (value != std::trunc(value) || (whole != 0 && whole % 10 == 0))
            return QString();
        made = std::to_chars(text, text + sizeof text, whole);
    } else {
        int e2 = 0;
        const quint64 m = quint64(std::ldexp(std::frexp(value < 0 ? -value : value, &e2), 53));
        if (m != 0 && int(qCountTrailingZeroBits(m)) + (e2 - 53) + 1 + decimals == 0)
            return QString(); // value * 10^decimals ends in exactly .5
        made = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    }
    if (made.ec != std::errc())
        return QString();
    return QString::fromLatin1(text, made.ptr - text);
}

QString plainNumber(double value, const QString &displayFormat, QChar decimalSeparator)
{
    const int d = decimals(displayFormat);
    QString s = quickNumber(value, d);
    if (s.isEmpty())
        s = d >= 0 ? QString::number(value, 'f', d) : QString::number(value, 'g', 15);
    if (s.contains(QLatin1Char('e')))
        s = QString::number(value, 'f', 2);
    if (s.startsWith(QLatin1Char('-'))
        && std::none_of(s.begin() + 1, s.end(), [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); }))
        s.remove(0, 1); // -0.00 after rounding

    s.replace(QLatin1Char('.'), decimalSeparator);
    return s;
}

QString dateText(const Cell &cell)
{
    if (cell.kind == Cell::Kind::Date)
        return CellText::dateText(cell.dateTime.date());
    return CellText::dateTimeText(cell.dateTime);
}

bool serialDate(const QDateTime &dateTime, double *serial)
{
    const QDate d = dateTime.date();
    if (!d.isValid() || d < QDate(1900, 3, 1) || d > QDate(9999, 12, 31))
        return false;
    const QTime t = dateTime.time();
    *serial = double(QDate(1899, 12, 30).daysTo(d)) + (t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0);
    return true;
}

Progress::Progress(const WorkProgress &callback, qint64 total) : m_callback(callback), m_total(total) {}

bool Progress::report()
{
    if (!m_cancelled && m_callback && !m_callback(std::min(m_done, m_total), m_total))
        m_cancelled = true;
    return !m_cancelled;
}

qint64 totalRows(const QVector<const GridSource *> &sheets)
{
    qint64 n = 0;
    for (const GridSource *s : sheets)
        n += s->rowCount();
    return n;
}

} // namespace ExportTable
