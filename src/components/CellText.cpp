#include "CellText.h"

#include "data/FormatFloat.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

const QString DateFormat = QStringLiteral("dd.MM.yyyy");
const QString DateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");
const QString TimeFormat = QStringLiteral("hh:mm:ss");

QString plainNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QString normalisedNumber(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text;
}

QDate parseDate(const QString &text)
{
    for (const QString &format : {DateFormat, QStringLiteral("d.M.yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(text, format);
        if (d.isValid())
            return d;
    }
    return QDate();
}

} // namespace

namespace CellText {

bool isNumericType(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isNumeric(const QVariant &value)
{
    return isNumericType(value.typeId());
}

QString display(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(DateFormat);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(DateTimeFormat);
    case QMetaType::QTime:
        return value.toTime().toString(TimeFormat);
    default:
        break;
    }
    if (!format.isEmpty() && (isNumeric(value) || value.typeId() == QMetaType::QString
                              || value.typeId() == QMetaType::QByteArray))
        return FormatValue(format, value);
    return plainNumber(value);
}

QString editText(const QVariant &value)
{
    return display(value, QString());
}

QVariant fromInput(const QString &input, int metaTypeId, bool *ok)
{
    bool good = true;
    QVariant out;
    const QString text = input.trimmed();
    if (text.isEmpty()) {
        out = metaTypeId == QMetaType::UnknownType ? QVariant() : QVariant(QMetaType(metaTypeId));
    } else {
        switch (metaTypeId) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::SChar: {
            const qlonglong v = normalisedNumber(text).toLongLong(&good);
            out = metaTypeId == QMetaType::LongLong ? QVariant(v) : QVariant(int(v));
            good = good && (metaTypeId == QMetaType::LongLong || (v >= INT_MIN && v <= INT_MAX));
            break;
        }
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UChar: {
            const qulonglong v = normalisedNumber(text).toULongLong(&good);
            out = QVariant(v);
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            out = normalisedNumber(text).toDouble(&good);
            break;
        case QMetaType::QDate: {
            const QDate d = parseDate(text);
            good = d.isValid();
            out = d;
            break;
        }
        case QMetaType::QDateTime: {
            QDateTime dt = QDateTime::fromString(text, DateTimeFormat);
            if (!dt.isValid())
                dt = QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy hh:mm"));
            if (!dt.isValid())
                dt = QDateTime::fromString(text, Qt::ISODate);
            if (!dt.isValid()) {
                const QDate d = parseDate(text);
                if (d.isValid())
                    dt = d.startOfDay();
            }
            good = dt.isValid();
            out = dt;
            break;
        }
        case QMetaType::QTime: {
            QTime t = QTime::fromString(text, TimeFormat);
            if (!t.isValid())
                t = QTime::fromString(text, QStringLiteral("hh:mm"));
            good = t.isValid();
            out = t;
            break;
        }
        default:
            out = input; // text keeps its blanks
            break;
        }
    }
    if (ok)
        *ok = good;
    return good ? out : QVariant();
}

} // namespace CellText
