/*
 * Turns a grid cell's raw value into the typed form that printing and export read, in one of two
 * ways: normalize a QVariant and then sort it into a GridValue, or read a data set's typed storage
 * directly. Both ways keep one rule for numbers: a decimal value with more than 15 significant
 * digits is never made a double, so its digits stay exact. read() returns false whenever its fast
 * path cannot give what normalized() would, and the caller then goes through the QVariant.
 * TextCache lets read() decode a repeated UTF-8 text once per storage address.
 */
#include "GridSource.h"

#include "data/DataSet.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
// text.trimmed().toDouble(ok): the plain decimal text of number fields ("-1234.5") read directly,
// the rest by QString.
double plainDecimal(const QString &text, bool *ok)
{
    // Only texts of 1 to 39 characters take the fast way, and only if they hold an optional
    // leading minus, digits, and at most one point after a digit. Spaces, exponents and anything
    // else fall through to QString. Each character is copied, narrowed, into buf as it is checked.
    char buf[40];
    const qsizetype n = text.size();
    int digits = 0, point = -1;
    bool plain = n > 0 && n < qsizetype(sizeof buf);
    for (qsizetype i = 0; plain && i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && point < 0 && digits > 0)
            point = digits;
        else if (!(c == u'-' && i == 0))
            plain = false;
        buf[i] = char(c);
    }
    // The point must not be last. "-1234.5" gives digits 5 and point 4 and goes to from_chars,
    // while "12." (point 2 equals digits 2) and "-" (no digits) fall through.
    if (plain && digits > 0 && point != digits) {
        double d = 0;
        const auto read = std::from_chars(buf, buf + n, d);
        // from_chars must consume the whole buffer; otherwise QString's reading decides.
        if (read.ec == std::errc() && read.ptr == buf + n) {
            *ok = true;
            return d;
        }
    }
    return text.trimmed().toDouble(ok);
}
} // namespace

GridValue GridSource::typedValue(int row, int column) const
{
    // This is the general path: value() is expected in normalized() form so that fromVariant() can
    // sort it by type.
    return GridSourceValue::fromVariant(value(row, column));
}

namespace GridSourceValue {

namespace {
// Digits that count for a double's precision: no sign, leading zeros or trailing decimal zeros.
int significantDigits(const QString &number)
{
    // Trailing zeros are dropped only after a point. "00120.500" counts 4 (1, 2, 0, 5), and "1200"
    // also counts 4, because whole-number zeros stay.
    QString digits = number;
    const int point = digits.indexOf(QLatin1Char('.'));
    if (point >= 0)
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
    int n = 0;
    bool leading = true;
    for (QChar ch : digits) {
        if (!ch.isDigit() || (leading && ch == QLatin1Char('0')))
            continue;
        leading = false;
        ++n;
    }
    return n;
}
} // namespace

QVariant normalized(const QVariant &raw, bool numeric)
{
    // Invalid and null values both become the null QVariant, which fromVariant() reads as
    // Kind::Null.
    if (!raw.isValid() || raw.isNull())
        return QVariant();
    switch (raw.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QVariant(raw.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // An unsigned value above the qint64 maximum is kept as its decimal text rather than
        // losing digits in a double.
        if (raw.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant(raw.toLongLong());
        return QVariant(QString::number(raw.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(raw.toDouble());
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return raw;
    default:
        break;
    }
    const QString text = raw.toString();
    if (numeric) {
        bool ok = false;
        const QString number = text.trimmed();
        const double d = plainDecimal(text, &ok);
        // Digits are counted on the trimmed text. Past 15, a whole number that fits becomes
        // qint64, as "1234567890123456" does. A fraction, or a 20-digit value beyond qint64, keeps
        // the untrimmed text.
        if (ok && significantDigits(number) > 15) { // DECIMAL(20,0) accounts: a double drops digits
            const qlonglong whole = number.toLongLong(&ok);
            return ok ? QVariant(whole) : QVariant(text);
        }
        if (ok)
            return QVariant(d);
    }
    return QVariant(text);
}

GridValue fromVariant(const QVariant &value)
{
    GridValue v;
    // A null of any type stays Kind::Null. Only the types normalized() produces are matched; any
    // other type, Int included, becomes Text.
    switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
    case QMetaType::UnknownType:
        break;
    case QMetaType::Double:
        v.kind = GridValue::Kind::Number;
        v.number = value.toDouble();
        break;
    case QMetaType::LongLong:
        v.kind = GridValue::Kind::Integer;
        v.integer = value.toLongLong();
        break;
    case QMetaType::QDate:
        v.kind = GridValue::Kind::Date;
        v.date = value.toDate();
        break;
    case QMetaType::QDateTime:
        v.kind = GridValue::Kind::DateTime;
        v.dateTime = value.toDateTime();
        break;
    default:
        v.kind = GridValue::Kind::Text;
        v.text = value.toString();
        break;
    }
    return v;
}

QString TextCache::text(QByteArrayView utf8)
{
    // The 4096 slots are allocated on first use.
    if (m_entries.empty())
        m_entries.resize(4096);
    // Multiplying the address and keeping its top 12 bits gives an index from 0 to 4095. A slot
    // matches on the address alone, never the content. Another address landing in the same slot
    // replaces the entry.
    Entry &e = m_entries[size_t((quintptr(utf8.data()) * 0x9E3779B97F4A7C15ull) >> 52)];
    if (e.data != utf8.data()) {
        e.data = utf8.data();
        e.text = QString::fromUtf8(utf8);
    }
    return e.text;
}

namespace {
// Significant digits of a decimal number's digits over 10^scale, counted as significantDigits()
// counts its text: trailing zeros after the point do not count.
int decimalDigits(quint64 digits, int scale)
{
    // Zeros are stripped only within the fraction. Digits 12300 at scale 3 (12.300) count 3; at
    // scale 1 (1230.0) they count 4, just as significantDigits() counts those texts.
    for (int k = 0; k < scale && digits != 0 && digits % 10 == 0; ++k)
        digits /= 10;
    int n = 0;
    for (; digits != 0; digits /= 10)
        ++n;
    return n;
}

bool readReal(double value, GridValue *out)
{
    // The value's text as the column gives it (shortest, fixed), its digits counted as
    // significantDigits() counts them.
    char text[400];
    // Infinity and NaN are rejected even when to_chars wrote them.
    const auto made = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (made.ec != std::errc() || !std::isfinite(value))
        return false;
    const char *end = made.ptr;
    if (std::find(static_cast<const char *>(text), end, '.') != end)
        while (end[-1] == '0')
            --end;
    int n = 0;
    // A zero counts only after the first non-zero digit, so 0.0012 counts 2.
    for (const char *p = text; p != end; ++p)
        if (*p >= '1' && *p <= '9')
            ++n;
        else if (*p == '0' && n > 0)
            ++n;
    if (n > 15)
        return false;
    out->kind = GridValue::Kind::Number;
    out->number = value;
    return true;
}
} // namespace

bool read(const DataSet &dataSet, int row, int field, bool numeric, TextCache &texts, GridValue *out)
{
    QByteArrayView bytes;
    qint64 day = 0;
    switch (dataSet.fieldType(field)) {
    // A text field is decoded through the cache. In a numeric column it still returns false,
    // because that text must pass through normalized() to become a number.
    case QMetaType::QString:
        if (!dataSet.textBytes(row, field, &bytes))
            break;
        out->kind = GridValue::Kind::Text;
        out->text = texts.text(bytes);
        return !numeric;
    case QMetaType::QDate:
        if (!dataSet.julianDay(row, field, &day))
            break;
        out->kind = GridValue::Kind::Date;
        out->date = QDate::fromJulianDay(day);
        return true;
    default:
        break;
    }
    const CellNumber n = dataSet.number(row, field);
    switch (n.form) {
    case CellNumber::Null:
        out->kind = GridValue::Kind::Null;
        return true;
    case CellNumber::Integer:
        out->kind = GridValue::Kind::Integer;
        out->integer = n.integer;
        return true;
    case CellNumber::Real:
        // A real is taken only in a numeric column and only within 15 digits.
        return numeric && readReal(n.real, out);
    case CellNumber::Decimal: {
        constexpr qint64 Exact = qint64(1) << 53;
        // Negating in unsigned arithmetic keeps the qint64 minimum from overflowing.
        const quint64 magnitude = n.integer < 0 ? quint64(0) - quint64(n.integer) : quint64(n.integer);
        // Powers has 23 entries, so the scale must lie in 0 to 22.
        if (!numeric || n.scale < 0 || n.scale > 22)
            return false;
        // A value too long for a double is stored as Integer, but only scale 0 succeeds; a
        // fraction goes to the general path.
        if (decimalDigits(magnitude, n.scale) > 15) { // exact digits: a whole number stays one
            out->kind = GridValue::Kind::Integer;
            out->integer = n.integer;
            return n.scale == 0;
        }
        // This check matters when stripped fraction zeros hid the size. For example, digits
        // 123000000000000000 at scale 3 count 15 yet exceed 2^53.
        if (n.integer > Exact || n.integer < -Exact)
            return false;
        // Exact digits over an exact power of ten: the nearest double, as reading the text gives.
        static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        out->kind = GridValue::Kind::Number;
        // Both operands are exact, so one correctly rounded division matches reading the text:
        // 12345 at scale 2 gives 123.45.
        out->number = double(n.integer) / Powers[n.scale];
        return true;
    }
    case CellNumber::Other:
        break;
    }
    // Other forms, and texts or dates whose typed read failed, end here as false.
    return false;
}

} // namespace GridSourceValue
