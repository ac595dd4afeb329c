/*
 * Turns doubles, QVariants and decimal text into whole 1/10000 units, and units back into text.
 * Decimal text goes through parseDecimal digit by digit, so binary rounding never enters. A double
 * is first printed as its shortest decimal text and parsed the same way; only large magnitudes are
 * scaled and rounded directly. sum adds fromVariant of one field over every visible row of a data
 * set.
 */
#include "Currency.h"

#include "DataSet.h"

#include <QLocale>
#include <QRegularExpression>
#include <QVariant>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// "[-+]digits[.digits]" rounded half away from zero at the fifth decimal.
std::optional<qint64> parseDecimal(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^\\s*([-+]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = plain.match(text);
    // Text with no digits on either side of the point, such as "", "-" or ".", is not a number.
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    const QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    // Fifteen whole digits times 10000 could pass the qint64 limit, while fourteen cannot.
    if (whole.size() > 14)
        return std::nullopt; // beyond what 1/10000 units hold; the caller goes through double
    qint64 units = whole.isEmpty() ? 0 : whole.toLongLong() * Currency::Scale;
    qint64 scale = Currency::Scale / 10;
    // "12.34567": the whole part gives 120000, and the digits 3, 4, 5, 6 at scales 1000, 100, 10,
    // 1 add 3456. The fifth digit 7 then rounds the result up to 123457.
    for (int i = 0; i < fraction.size() && i < 4; ++i, scale /= 10)
        units += qint64(fraction.at(i).digitValue()) * scale;
    if (fraction.size() > 4 && fraction.at(4).digitValue() >= 5)
        ++units;
    // The sign is applied after rounding the magnitude, so "-0.00005" gives -1 (half away from
    // zero).
    return m.captured(1) == QLatin1String("-") ? -units : units;
}

} // namespace

Currency Currency::fromDouble(double value)
{
    if (!std::isfinite(value))
        return Currency();
    // Below 1e14 the printed value has at most fourteen whole digits, which parseDecimal accepts.
    if (std::fabs(value) < 1e14) {
        // The shortest text that reads back as the value: 0.00005 stays 0.00005, not 4.99e-05.
        if (const auto units = parseDecimal(QString::number(value, 'f', QLocale::FloatingPointShortest)))
            return fromUnits(*units);
    }
    const double scaled = value * double(Scale);
    // Returns plus or minus the qint64 maximum instead of converting a product that llround could
    // not hold.
    if (std::fabs(scaled) >= 9.2e18) // beyond 64 bits: saturate rather than overflow
        return fromUnits(scaled < 0 ? -std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::max());
    return fromUnits(std::llround(scaled));
}

Currency Currency::fromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return Currency();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return fromUnits(value.toLongLong() * Scale);
    default:
        break;
    }
    // Any other type, such as a string or a decimal, is read from its text.
    const QString text = value.toString();
    if (const auto units = parseDecimal(text))
        return fromUnits(*units);
    bool ok = false;
    // parseDecimal rejects exponent forms, so these are read as a double instead.
    const double d = text.trimmed().toDouble(&ok); // exponent forms such as 1e+20
    return ok ? fromDouble(d) : Currency();
}

Currency Currency::sum(const DataSet &dataSet, const QString &field)
{
    Currency total;
    const int f = dataSet.fieldIndex(field);
    if (f < 0)
        return total;
    for (int row = 0; row < dataSet.rowCount(); ++row)
        total += fromVariant(dataSet.value(row, f));
    return total;
}

QString Currency::toString() const
{
    // The sign is written separately from the magnitude, so -5 units give "-0.0005" and not
    // "0.-005".
    const qint64 a = m_units < 0 ? -m_units : m_units;
    return (m_units < 0 ? QStringLiteral("-") : QString()) + QString::number(a / Scale) + QLatin1Char('.')
           + QStringLiteral("%1").arg(a % Scale, 4, 10, QLatin1Char('0'));
}
