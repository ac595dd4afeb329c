#include "GridSource.h"

#include <QDate>
#include <QDateTime>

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
        const double d = number.toDouble(&ok);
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
