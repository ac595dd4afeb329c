#include "FormatFloat.h"

#include <QStringList>
#include <cmath>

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
        int fd = 0;
        QString frac;
        int lastForced = -1; // trailing '#' digits that are zero are dropped
        for (int i = 0; i < fracPart.size(); ++i)
            if (fracPart[i] == QLatin1Char('0'))
                lastForced = i;
        QString built;
        int keepUpTo = 0; // length of `built` to keep
        for (int i = 0; i < fracPart.size(); ++i) {
            const QChar c = fracPart[i];
            if (isPlaceholder(c)) {
                const QChar digit = fd < d.fraction.size() ? d.fraction.at(fd) : QLatin1Char('0');
                ++fd;
                built += digit;
                if (i <= lastForced || digit != QLatin1Char('0'))
                    keepUpTo = built.size();
                else if (c == QLatin1Char('#')) {
                    // a zero here is shown only if a later digit is significant
                    bool laterSignificant = false;
                    for (int k = fd; k < d.fraction.size(); ++k)
                        if (d.fraction.at(k) != QLatin1Char('0'))
                            laterSignificant = true;
                    if (laterSignificant)
                        keepUpTo = built.size();
                }
            } else {
                built += c;
                keepUpTo = built.size();
            }
        }
        frac = built.left(keepUpTo);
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

} // namespace

QString FormatFloat(const QString &format, double value)
{
    if (std::isnan(value))
        return QString();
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
