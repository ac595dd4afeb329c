#include "GridSource.h"

#include <QDate>
#include <QDateTime>

namespace GridSourceValue {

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
        return QVariant(raw.toDouble());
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
        const double d = text.trimmed().toDouble(&ok);
        if (ok)
            return QVariant(d);
    }
    return QVariant(text);
}

} // namespace GridSourceValue
