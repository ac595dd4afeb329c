#include "FormatFloat.h"

#include <QStringList>
#include <QVarLengthArray>
#include <QtAlgorithms>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

struct Digits {
    QString integer;  // no leading zeros; empty for 0
    QString fraction; // exactly `decimals` digits
    bool isZero() const
    {
        for (QChar c : integer)
            if (c != QLatin1Char('0'))
                return false;
        for (QChar c : fraction)
            if (c != QLatin1Char('0'))
                return false;
        return true;
    }
};

// The absolute value rounded half away from zero to `decimals` places, from its 15 significant
// digits (what a double holds reliably), so 0.125 gives 0.13 and 2.675 gives 2.68.
Digits roundDecimal(double absValue, int decimals)
{
    QString mantissa = QString::number(absValue, 'e', 14); // d.dddddddddddddde±x
    const int ePos = mantissa.indexOf(QLatin1Char('e'));
    const int exponent = mantissa.mid(ePos + 1).toInt();
    QString digits = mantissa.left(ePos).remove(QLatin1Char('.')); // 15 digits
    // Position of the decimal point inside `digits`.
    int point = exponent + 1;
    if (point < 0) {
        digits.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    }
    if (point > digits.size())
        digits.append(QString(point - digits.size(), QLatin1Char('0')));
    const int keep = point + decimals;
    if (keep < digits.size()) {
        const bool up = keep >= 0 && digits.at(keep) >= QLatin1Char('5');
        digits.truncate(qMax(keep, 0));
        if (up) {
            int i = digits.size() - 1;
            while (i >= 0 && digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                --i;
            }
            if (i >= 0) {
                digits[i] = QChar(digits.at(i).unicode() + 1);
            } else {
                digits.prepend(QLatin1Char('1'));
                ++point;
            }
        }
    }
    if (digits.size() < point + decimals)
        digits.append(QString(point + decimals - digits.size(), QLatin1Char('0')));
    Digits out;
    out.integer = digits.left(point);
    out.fraction = digits.mid(point, decimals);
    while (out.integer.startsWith(QLatin1Char('0')))
        out.integer.remove(0, 1);
    return out;
}

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

char16_t digitCode(QChar c) { return c.unicode(); }
char16_t digitCode(char c) { return char16_t(c); }

// The fraction part of a section showing `digits` (the rounded decimals, a QString or a
// character buffer): a '0' placeholder always shows its digit, a '#' only when a digit from it on
// is significant (`lastForced`: the last '0' placeholder); literals stay. Empty when nothing shows.
template <typename DigitText>
QString shownFraction(QStringView fracPart, int lastForced, const DigitText &digits)
{
    const auto digit = [&](qsizetype k) { return k < digits.size() ? digitCode(digits[k]) : u'0'; };
    QString built;
    qsizetype keepUpTo = 0; // length of `built` to keep
    qsizetype fd = 0;
    for (qsizetype i = 0; i < fracPart.size(); ++i) {
        const QChar c = fracPart[i];
        if (!isPlaceholder(c)) {
            built += c;
            keepUpTo = built.size();
            continue;
        }
        const char16_t shown = digit(fd++);
        built += QChar(shown);
        if (i <= lastForced || shown != u'0') {
            keepUpTo = built.size();
        } else if (c == QLatin1Char('#')) {
            // a zero here is shown only if a later digit is significant
            for (qsizetype k = fd; k < digits.size(); ++k)
                if (digit(k) != u'0') {
                    keepUpTo = built.size();
                    break;
                }
        }
    }
    built.truncate(keepUpTo);
    return built;
}

QString applySection(const QString &section, const Digits &d, bool minus)
{
    const int pointPos = section.indexOf(QLatin1Char('.'));
    QString intPart = pointPos < 0 ? section : section.left(pointPos);
    const QString fracPart = pointPos < 0 ? QString() : section.mid(pointPos + 1);

    // More digits than placeholders: keep grouping them the way the format groups.
    const bool grouped = intPart.contains(QLatin1Char(' '));
    auto countPlaces = [&intPart] {
        int n = 0;
        for (QChar c : intPart)
            n += isPlaceholder(c) ? 1 : 0;
        return n;
    };
    const int firstLiteral = [&intPart] {
        for (int i = 0; i < intPart.size(); ++i)
            if (!isPlaceholder(intPart[i]) && intPart[i] != QLatin1Char(' '))
                return i;
        return -1;
    }();
    if (firstLiteral < 0 && countPlaces() < d.integer.size()) {
        // Rebuild the integer pattern wide enough, in groups of three from the right when grouped;
        // a blank before the first placeholder stays in front.
        int lead = 0;
        while (lead < intPart.size() && intPart[lead] == QLatin1Char(' '))
            ++lead;
        QString placeholders;
        for (int i = intPart.size() - 1; i >= lead; --i)
            if (isPlaceholder(intPart[i]))
                placeholders.append(intPart[i]); // right to left
        QString rebuilt;
        for (int i = 0; i < d.integer.size(); ++i) {
            if (grouped && i > 0 && i % 3 == 0)
                rebuilt.prepend(QLatin1Char(' '));
            rebuilt.prepend(i < placeholders.size() ? placeholders[i] : QLatin1Char('#'));
        }
        intPart = intPart.left(lead) + rebuilt;
    }

    int intPlaces = 0, firstZero = -1;
    for (int i = 0; i < intPart.size(); ++i) {
        if (isPlaceholder(intPart[i])) {
            if (intPart[i] == QLatin1Char('0') && firstZero < 0)
                firstZero = intPlaces;
            ++intPlaces;
        }
    }
    // Integer digits to show, right-aligned to the placeholders; '0' placeholders force digits.
    QString digits = d.integer;
    const int forced = firstZero < 0 ? 0 : intPlaces - firstZero;
    if (digits.size() < forced)
        digits.prepend(QString(forced - digits.size(), QLatin1Char('0')));

    QString out;
    const int n = digits.size();
    int p = 0;
    bool started = false;
    for (const QChar c : intPart) {
        if (isPlaceholder(c)) {
            QString put;
            if (n > intPlaces)
                put = p == 0 ? digits.left(n - intPlaces + 1) : QString(digits.at(n - intPlaces + p));
            else if (p >= intPlaces - n)
                put = digits.at(p - (intPlaces - n));
            ++p;
            if (!put.isEmpty()) {
                if (minus && !started)
                    out += QLatin1Char('-');
                out += put;
                started = true;
            }
        } else if (started || p == 0) {
            out += c;
        }
    }
    if (minus && !started)
        out += QLatin1Char('-');
    if (pointPos >= 0) {
        int lastForced = -1; // trailing '#' digits that are zero are dropped
        for (int i = 0; i < fracPart.size(); ++i)
            if (fracPart[i] == QLatin1Char('0'))
                lastForced = i;
        const QString frac = shownFraction(fracPart, lastForced, d.fraction);
        if (!frac.isEmpty())
            out += QLatin1Char('.') + frac;
    }
    return out;
}

int decimalsOf(const QString &section)
{
    const int pointPos = section.indexOf(QLatin1Char('.'));
    if (pointPos < 0)
        return 0;
    int n = 0;
    for (int i = pointPos + 1; i < section.size(); ++i)
        if (isPlaceholder(section[i]))
            ++n;
    return n;
}

// The rule as it stands, for whatever the quick path below leaves to it.
QString formatFloatPlain(const QString &format, double value)
{
    const QStringList sections = format.split(QLatin1Char(';'));
    const QString positive = sections.value(0);
    const bool negative = value < 0;
    QString section = positive;
    bool ownNegative = false;
    if (negative && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        ownNegative = true;
    }
    const Digits d = roundDecimal(std::fabs(value), decimalsOf(section));
    if (d.isZero() && sections.size() > 2 && !sections[2].isEmpty()) {
        const QString zero = sections[2];
        bool anyPlaceholder = false;
        for (QChar c : zero)
            if (isPlaceholder(c))
                anyPlaceholder = true;
        if (!anyPlaceholder)
            return zero;
        return applySection(zero, roundDecimal(0, decimalsOf(zero)), false);
    }
    return applySection(section, d, negative && !ownNegative && !d.isZero());
}

// The quick path: grids show thousands of numbers in one or two formats, so a format is taken
// apart once, and a value's digits are worked in character buffers; same results as above.
struct Section {
    QString text;
    bool hasPoint = false;
    QString intPart;
    QString fracPart;
    int intPlaces = 0;
    int firstZero = -1;       // among the integer placeholders
    bool onlyPlaces = true;   // the integer part is placeholders and blanks only
    int lastForced = -1;      // of the fraction's '0' placeholders
    int decimals = 0;
};

struct Format {
    QString text;
    QVector<Section> sections;
};

Section parseSection(const QString &text)
{
    Section s;
    s.text = text;
    const int pointPos = text.indexOf(QLatin1Char('.'));
    s.hasPoint = pointPos >= 0;
    s.intPart = pointPos < 0 ? text : text.left(pointPos);
    s.fracPart = pointPos < 0 ? QString() : text.mid(pointPos + 1);
    for (QChar c : std::as_const(s.intPart)) {
        if (isPlaceholder(c)) {
            if (c == QLatin1Char('0') && s.firstZero < 0)
                s.firstZero = s.intPlaces;
            ++s.intPlaces;
        } else if (c != QLatin1Char(' ')) {
            s.onlyPlaces = false;
        }
    }
    for (int i = 0; i < s.fracPart.size(); ++i)
        if (s.fracPart[i] == QLatin1Char('0'))
            s.lastForced = i;
    s.decimals = decimalsOf(text);
    return s;
}

const Format &parsedFormat(const QString &text)
{
    thread_local Format cached;
    if (cached.sections.isEmpty() || cached.text != text) {
        cached.text = text;
        cached.sections.clear();
        for (const QString &section : text.split(QLatin1Char(';')))
            cached.sections.append(parseSection(section));
    }
    return cached;
}

using Chars = QVarLengthArray<char, 64>;

// roundDecimal() in character buffers; false for a value that is not finite.
// Whether the 15 significant digits of a finite positive value fall on an exact half, where
// rounding rules differ: 2v / 10^(exponent - 14) an odd integer.
bool halfAt15Digits(double value, int exponent)
{
    int e2 = 0;
    const quint64 m = quint64(std::ldexp(std::frexp(value, &e2), 53));
    if (m == 0 || exponent > 14)
        return true; // not worked out here: taken as one
    return qCountTrailingZeroBits(m) + (e2 - 53) + 15 - exponent == 0;
}

bool roundQuick(double absValue, int decimals, Chars *integer, Chars *fraction)
{
    if (!std::isfinite(absValue))
        return false;
    // The digits QString::number(v, 'e', 14) gives, without its slow exact path; a value on an
    // exact half goes through Qt, whose rule for it is the one kept.
    char text[64];
    const auto made = std::to_chars(text, text + sizeof text - 1, absValue, std::chars_format::scientific, 14);
    *made.ptr = 0;
    const char *e = std::strchr(text, 'e');
    if (made.ec != std::errc() || !e)
        return false;
    QByteArray slow;
    const char *mantissa = text;
    int ePos = int(e - text);
    int exponent = std::atoi(e + 1);
    if (absValue != 0 && halfAt15Digits(absValue, exponent)) {
        slow = QByteArray::number(absValue, 'e', 14);
        ePos = int(slow.indexOf('e'));
        if (ePos < 0)
            return false;
        mantissa = slow.constData();
        exponent = std::atoi(mantissa + ePos + 1);
    }
    Chars digits;
    for (int i = 0; i < ePos; ++i)
        if (mantissa[i] != '.')
            digits.append(mantissa[i]);
    int point = exponent + 1;
    if (point < 0) {
        digits.insert(digits.begin(), -point, '0');
        point = 0;
    }
    if (point > digits.size())
        digits.insert(digits.end(), point - digits.size(), '0');
    const int keep = point + decimals;
    if (keep < digits.size()) {
        const bool up = keep >= 0 && digits[keep] >= '5';
        digits.resize(qMax(keep, 0));
        if (up) {
            int i = digits.size() - 1;
            while (i >= 0 && digits[i] == '9') {
                digits[i] = '0';
                --i;
            }
            if (i >= 0) {
                ++digits[i];
            } else {
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
    }
    if (digits.size() < point + decimals)
        digits.insert(digits.end(), point + decimals - digits.size(), '0');
    int start = 0;
    while (start < point && digits[start] == '0')
        ++start;
    integer->clear();
    integer->append(digits.constData() + start, point - start);
    fraction->clear();
    fraction->append(digits.constData() + point, decimals);
    return true;
}

bool allZero(const Chars &chars)
{
    for (char c : chars)
        if (c != '0')
            return false;
    return true;
}

// applySection() for a section whose integer placeholders hold all the digits.
QString applyQuick(const Section &s, const Chars &integer, const Chars &fraction, bool minus)
{
    Chars digits;
    const int forced = s.firstZero < 0 ? 0 : s.intPlaces - s.firstZero;
    if (integer.size() < forced)
        digits.insert(digits.end(), forced - integer.size(), '0');
    digits.append(integer.constData(), integer.size());
    const int intPlaces = s.intPlaces;
    QString out;
    out.reserve(s.text.size() + 2);
    const int n = digits.size();
    int p = 0;
    bool started = false;
    for (const QChar c : s.intPart) {
        if (isPlaceholder(c)) {
            int from = 0, count = 0;
            if (n > intPlaces) {
                from = p == 0 ? 0 : n - intPlaces + p;
                count = p == 0 ? n - intPlaces + 1 : 1;
            } else if (p >= intPlaces - n) {
                from = p - (intPlaces - n);
                count = 1;
            }
            ++p;
            if (count > 0) {
                if (minus && !started)
                    out += QLatin1Char('-');
                out += QLatin1String(digits.constData() + from, count);
                started = true;
            }
        } else if (started || p == 0) {
            out += c;
        }
    }
    if (minus && !started)
        out += QLatin1Char('-');
    if (s.hasPoint) {
        const QString frac = shownFraction(s.fracPart, s.lastForced, fraction);
        if (!frac.isEmpty()) {
            out += QLatin1Char('.');
            out += frac;
        }
    }
    return out;
}

} // namespace

QString FormatFloat(const QString &format, double value)
{
    if (std::isnan(value))
        return QString();
    const Format &f = parsedFormat(format);
    const bool negative = value < 0;
    const Section *section = &f.sections[0];
    bool ownNegative = false;
    if (negative && f.sections.size() > 1 && !f.sections[1].text.isEmpty()) {
        section = &f.sections[1];
        ownNegative = true;
    }
    Chars integer, fraction;
    if (!roundQuick(std::fabs(value), section->decimals, &integer, &fraction))
        return formatFloatPlain(format, value);
    const bool zero = allZero(integer) && allZero(fraction);
    if ((zero && f.sections.size() > 2 && !f.sections[2].text.isEmpty())
        || (section->onlyPlaces && section->intPlaces < integer.size()))
        return formatFloatPlain(format, value); // a zero section, or more digits than places
    return applyQuick(*section, integer, fraction, negative && !ownNegative && !zero);
}

QString FormatFloatByRule(const QString &format, double value)
{
    return std::isnan(value) ? QString() : formatFloatPlain(format, value);
}

QString FormatValue(const QString &format, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    return FormatFloat(format, v);
}
