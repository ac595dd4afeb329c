/*
 * Converts grid cell values to display text and typed text back to values. display() sends dates,
 * date-times and times to fixed-width text, numbers and decimal text to FormatValue when a format
 * is given, and anything else to plainNumber; editText() is display() with no format. dateText and
 * dateTimeText fill a preallocated string by hand and fall back to QDate/QDateTime formatting when
 * that is not possible. fromInput() trims the text, turns empty text into a null of the field's
 * type, and otherwise parses by meta type, trying several accepted layouts in turn.
 */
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
        // 'g' with 15 significant digits drops binary noise: 0.1 shows as "0.1", not its 17-digit
        // expansion, and very large values switch to exponent form.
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

// Two digits of a number under 100, written at p.
void putTwo(char16_t *p, int n)
{
    // n must be 0..99; a larger n writes a non-digit in p[0]. n = 7 gives "07".
    p[0] = char16_t(u'0' + n / 10);
    p[1] = char16_t(u'0' + n % 10);
}

// "dd.MM.yyyy" by hand: grids and exports format thousands of dates, and QDate::toString reads
// its format every time. Years of four digits only; the rest goes through QDate.
bool putDate(char16_t *p, const QDate &date)
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    // Out-of-range years return before anything is written, so the caller falls back to
    // QDate::toString. The year is written as y/100 then y%100, so 1234 gives "12" and "34",
    // keeping an inner zero as in "05".
    if (y < 1000 || y > 9999)
        return false;
    putTwo(p, d);
    p[2] = u'.';
    putTwo(p + 3, m);
    p[5] = u'.';
    putTwo(p + 6, y / 100);
    putTwo(p + 8, y % 100);
    return true;
}

QDate parseDate(const QString &text)
{
    // Formats are tried in order and the first valid parse wins; the second one accepts a day or
    // month of one digit.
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
    // Invalid and null values both give empty text before any type dispatch.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return dateText(value.toDate());
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QTime:
        return value.toTime().toString(TimeFormat);
    default:
        break;
    }
    // Only numbers and text or byte values (which may hold decimal digits) take the format; any
    // other type, such as bool, goes on to plainNumber and its toString.
    if (!format.isEmpty() && (isNumeric(value) || value.typeId() == QMetaType::QString
                              || value.typeId() == QMetaType::QByteArray))
        return FormatValue(format, value);
    return plainNumber(value);
}

QString dateText(const QDate &date)
{
    // The 10 uninitialised characters are filled only by putDate; when the date is invalid or its
    // year is out of range, the string is dropped and QDate formats the date instead.
    QString out(10, Qt::Uninitialized);
    if (date.isValid() && putDate(reinterpret_cast<char16_t *>(out.data()), date))
        return out;
    return date.toString(DateFormat);
}

QString dateTimeText(const QDateTime &dateTime)
{
    // 19 characters: the 10-character date, a blank at 10, and "hh:mm:ss" at 11..18.
    QString out(19, Qt::Uninitialized);
    const QTime time = dateTime.time();
    char16_t *p = reinterpret_cast<char16_t *>(out.data());
    if (dateTime.isValid() && time.isValid() && putDate(p, dateTime.date())) {
        p[10] = u' ';
        putTwo(p + 11, time.hour());
        p[13] = u':';
        putTwo(p + 14, time.minute());
        p[16] = u':';
        putTwo(p + 17, time.second());
        return out;
    }
    return dateTime.toString(DateTimeFormat);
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
        // Empty input succeeds: the result is a null QVariant that still carries the field's type,
        // or an invalid QVariant for UnknownType.
        out = metaTypeId == QMetaType::UnknownType ? QVariant() : QVariant(QMetaType(metaTypeId));
    } else {
        switch (metaTypeId) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::SChar: {
            const qlonglong v = normalisedNumber(text).toLongLong(&good);
            // Every signed type other than LongLong is stored as int, so the next line also fails
            // values outside the int range: "3000000000" for an Int field sets ok to false.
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
            // Every unsigned type is stored as qulonglong, whatever the field's own width.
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
            // Tried in turn: with seconds, without seconds, ISO, then a bare date taken at the
            // start of its day.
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
            // The untrimmed input is kept, so leading and trailing blanks of text fields survive.
            out = input; // text keeps its blanks
            break;
        }
    }
    if (ok)
        *ok = good;
    // A failed parse returns an invalid QVariant, never a partly parsed value; ok is written only
    // when the pointer is non-null.
    return good ? out : QVariant();
}

} // namespace CellText
