#include "GridSource.h"

#include <QDate>
#include <QDateTime>
#include <charconv>

namespace {
// text.trimmed().toDouble(ok): the plain decimal text of number fields ("-1234.5") read directly,
// the rest by QString.
double plainDecimal(const QString &text, bool *ok)
{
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
    if (plain && digits > 0 && point != digits) {
        double d = 0;
        const auto read = std::from_chars(buf, buf + n, d);
        if (read.ec == std::errc() && read.ptr == buf + n) {
            *ok = true;
            return d;
        }
    }
    return text.trimmed().toDouble(ok);
}
} // namespace

namespace GridSourceValue {

namespace {
// Digits that count for a double's precision: no sign, leading zeros or trailing decimal zeros.
int significantDigits(const QString &number)
{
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
        if (ok && significantDigits(number) > 15) { // DECIMAL(20,0) accounts: a double drops digits
            const qlonglong whole = number.toLongLong(&ok);
            return ok ? QVariant(whole) : QVariant(text);
        }
        if (ok)
            return QVariant(d);
    }
    return QVariant(text);
}

} // namespace GridSourceValue
