/*
 * Sums and averages footer values in fixed point, as whole ten-thousandths. toScaled turns each
 * value, whether a DataSet CellNumber or a QVariant, into a scaled qint64; decimal text is read
 * digit by digit so that no binary rounding creeps in. addScaled accumulates these values and,
 * once a value or the running total no longer fits qint64, switches for good to a long double sum
 * in whole units. FooterCalc::compute runs one FixedSum over every row of a field and returns its
 * sum or average.
 */
#include "FooterCalc.h"

#include "data/DataSet.h"

#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>

namespace {

// "-123.45678" -> -1234568 (ten-thousandths, half away from zero). Blanks (thousands groups)
// and a decimal comma are accepted; anything else gives nothing.
std::optional<qint64> scaledFromText(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    int i = 0;
    // An optional leading sign; it is applied only at the end, so rounding works on the magnitude
    // and goes half away from zero.
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    qint64 whole = 0;
    int digits = 0;
    for (; i < text.size() && text[i].isDigit(); ++i, ++digits) {
        // whole is checked before it grows, so that whole * Scale + fraction + 1 still fits qint64
        // (qint64 max / Scale is about 9.2e14); larger numbers are reported as not fitting.
        if (whole > (std::numeric_limits<qint64>::max() / FixedSum::Scale - 10) / 10)
            return std::nullopt; // does not fit the fixed-point range
        whole = whole * 10 + text[i].digitValue();
    }
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        for (; i < text.size() && text[i].isDigit(); ++i, ++digits) {
            // Only four decimals are kept and the fifth decides the rounding; later digits are
            // ignored. For "-123.45678": whole 123, fraction 4567, fifth digit 7 rounds up, so
            // 1234567 + 1 = 1234568, negated to -1234568.
            if (fractionDigits < 4) {
                fraction = fraction * 10 + text[i].digitValue();
                ++fractionDigits;
            } else if (fractionDigits == 4) {
                roundUp = text[i].digitValue() >= 5;
                ++fractionDigits;
            }
        }
    }
    if (i != text.size() || digits == 0) {
        // Exponent notation and the like: go through double.
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        return FixedSum::toScaled(QVariant(v));
    }
    // Pads the fraction to four digits: "1.5" reads fraction 5, which becomes 5000, and the result
    // is 15000.
    while (fractionDigits < 4) {
        fraction *= 10;
        ++fractionDigits;
    }
    qint64 scaled = whole * FixedSum::Scale + fraction + (roundUp ? 1 : 0);
    return negative ? -scaled : scaled;
}

// scaledFromText for the plain ASCII text of a number ("-123.45"), without a QString.
std::optional<qint64> scaledFromAscii(const char *p, size_t n)
{
    // The same reading as scaledFromText, but on ASCII bytes; text outside the plain
    // sign-digits-point form is handed to scaledFromText as a QString.
    size_t i = 0;
    bool negative = false;
    if (n > 0 && (p[0] == '-' || p[0] == '+')) {
        negative = p[0] == '-';
        ++i;
    }
    qint64 whole = 0;
    int digits = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i, ++digits) {
        if (whole > (std::numeric_limits<qint64>::max() / FixedSum::Scale - 10) / 10)
            return std::nullopt;
        whole = whole * 10 + (p[i] - '0');
    }
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < n && p[i] == '.') {
        ++i;
        for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i, ++digits) {
            if (fractionDigits < 4) {
                fraction = fraction * 10 + (p[i] - '0');
                ++fractionDigits;
            } else if (fractionDigits == 4) {
                roundUp = p[i] >= '5';
                ++fractionDigits;
            }
        }
    }
    if (i != n || digits == 0)
        return scaledFromText(QString::fromLatin1(p, qsizetype(n)));
    while (fractionDigits < 4) {
        fraction *= 10;
        ++fractionDigits;
    }
    const qint64 scaled = whole * FixedSum::Scale + fraction + (roundUp ? 1 : 0);
    return negative ? -scaled : scaled;
}

// The text a Real or Decimal number's QVariant holds (the driver gives them as text).
size_t numberText(const CellNumber &number, char *buf, size_t size)
{
    if (number.form == CellNumber::Real)
        return size_t(std::to_chars(buf, buf + size, number.real, std::chars_format::fixed).ptr - buf);
    const bool negative = number.integer < 0;
    // A Decimal keeps its digits as an unscaled integer with `scale` decimals, written backwards
    // from the end of buf: integer -12345 with scale 2 gives "-123.45". The magnitude is taken in
    // unsigned arithmetic, so the most negative value is not negated in qint64.
    quint64 v = negative ? quint64(0) - quint64(number.integer) : quint64(number.integer);
    char *end = buf + size;
    char *p = end;
    for (int k = 0; k < number.scale; ++k) {
        *--p = char('0' + v % 10);
        v /= 10;
    }
    if (number.scale > 0)
        *--p = '.';
    // do-while writes at least one whole digit, so integer 5 with scale 2 gives "0.05".
    do {
        *--p = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative)
        *--p = '-';
    const size_t length = size_t(end - p);
    // The text was built at the end of buf; it is moved to the start, where the callers read it.
    std::memmove(buf, p, length);
    return length;
}

} // namespace

std::optional<qint64> FixedSum::toScaled(const CellNumber &number)
{
    switch (number.form) {
    case CellNumber::Integer:
        // Integers go through the QVariant path to reuse its check that v * Scale fits.
        return toScaled(QVariant(qlonglong(number.integer)));
    case CellNumber::Real:
    case CellNumber::Decimal: {
        char buf[400];
        return scaledFromAscii(buf, numberText(number, buf, sizeof buf));
    }
    default:
        return std::nullopt;
    }
}

std::optional<qint64> FixedSum::toScaled(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
        // true counts as 1 (10000 scaled) and false as 0.
        return value.toBool() ? Scale : 0;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        // Unsigned values are read through toLongLong too. Anything whose product with Scale would
        // leave qint64 gives nothing, and add() then counts it as a double.
        const qint64 v = value.toLongLong();
        if (v > std::numeric_limits<qint64>::max() / Scale || v < std::numeric_limits<qint64>::min() / Scale)
            return std::nullopt;
        return v * Scale;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        // 9e14 * Scale = 9e18, below the qint64 maximum of about 9.22e18, so the cast of r fits.
        if (!std::isfinite(v) || std::fabs(v) >= 9.0e14)
            return std::nullopt;
        const double x = v * double(Scale);
        const double r = std::round(x);
        // Near a tie at the fifth decimal the binary value may sit just below or above it:
        // decide on the value's shortest decimal form (what the user typed and sees).
        if (std::fabs(std::fabs(x - std::trunc(x)) - 0.5) < 1e-6)
            return scaledFromText(QString::number(v, 'g', 15));
        return qint64(r);
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return scaledFromText(value.toString().trimmed());
    default:
        return std::nullopt;
    }
}

bool FixedSum::add(const QVariant &value)
{
    const std::optional<qint64> scaled = toScaled(value);
    bool ok = false;
    double v = 0.0;
    if (!scaled && value.isValid() && !value.isNull() && value.typeId() != QMetaType::QDate
        && value.typeId() != QMetaType::QDateTime && value.typeId() != QMetaType::QTime)
        v = value.toDouble(&ok);
    return addScaled(scaled, ok, v);
}

bool FixedSum::add(const CellNumber &number)
{
    const std::optional<qint64> scaled = toScaled(number);
    double v = 0.0;
    if (!scaled) {
        switch (number.form) {
        case CellNumber::Integer:
            v = double(number.integer);
            break;
        case CellNumber::Real:
            v = number.real;
            break;
        case CellNumber::Decimal: {
            char buf[64];
            const size_t n = numberText(number, buf, sizeof buf);
            // A Decimal too large for fixed point is read back from its text as a double.
            std::from_chars(buf, buf + n, v);
            break;
        }
        default:
            // Null and Other forms are skipped and not counted.
            return false;
        }
    }
    return addScaled(scaled, true, v);
}

bool FixedSum::addScaled(const std::optional<qint64> &scaled, bool isNumber, double v)
{
    if (!scaled) {
        // Beyond the fixed-point range but still a number: keep counting in long double.
        if (!isNumber || !std::isfinite(v))
            return false;
        // On the first overflow, the fixed sum moves into the long double in whole units (divided
        // by Scale). The flag stays set until clear(), so every later value is added as a long
        // double.
        if (!m_overflow) {
            m_overflow = true;
            m_overflowSum = (long double)m_sum / Scale;
        }
        m_overflowSum += v;
        ++m_count;
        return true;
    }
    qint64 next = 0;
    // The sum is first tried in qint64; next is used only when that addition does not overflow.
    if (!m_overflow && __builtin_add_overflow(m_sum, *scaled, &next)) {
        m_overflow = true;
        m_overflowSum = (long double)m_sum / Scale;
    }
    if (m_overflow)
        m_overflowSum += (long double)*scaled / Scale;
    else
        m_sum = next;
    ++m_count;
    return true;
}

QVariant FixedSum::sum() const
{
    if (m_overflow)
        return double(m_overflowSum);
    return toDouble(m_sum);
}

QVariant FixedSum::average() const
{
    if (m_count == 0)
        return QVariant();
    if (m_overflow)
        return double(m_overflowSum / m_count);
    // Half away from zero in whole ten-thousandths.
    const qint64 q = m_sum / m_count;
    const qint64 r = m_sum % m_count;
    qint64 avg = q;
    if (2 * (r < 0 ? -r : r) >= m_count)
        avg += m_sum < 0 ? -1 : 1;
    return toDouble(avg);
}

QVariant FooterCalc::compute(const DataSet &dataSet, const QString &field, FooterKind kind,
                             const QString &text)
{
    switch (kind) {
    case FooterKind::None:
        return QVariant();
    case FooterKind::Text:
        return text;
    case FooterKind::Sum:
    case FooterKind::Average:
        break;
    }
    // An unknown field gives NULL even for Sum, not 0.
    const int f = dataSet.fieldIndex(field);
    if (f < 0)
        return QVariant();
    FixedSum sum;
    const int rows = dataSet.rowCount();
    for (int row = 0; row < rows; ++row) {
        // Null cells are skipped. Other forms, such as text, go through the row's QVariant;
        // numeric forms are summed without building one.
        const CellNumber number = dataSet.number(row, f);
        if (number.form == CellNumber::Null)
            continue;
        if (number.form == CellNumber::Other)
            sum.add(dataSet.value(row, f));
        else
            sum.add(number);
    }
    return kind == FooterKind::Sum ? sum.sum() : sum.average();
}
