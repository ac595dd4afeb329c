/*
 * Maps a MySQL result field to the QMetaType the Qt MySQL driver uses for it, and from that type
 * chooses the kind of Column that stores its values; columnFor calls fieldMetaType first and looks
 * back at the raw field type only to tell decimal from floating columns.
 */
#include "ServerField.h"

#include <mysql.h>

// The QMetaType the Qt MySQL driver gives a field of this type.
int fieldMetaType(const MYSQL_FIELD &field)
{
    // The unsigned flag picks the unsigned QMetaType for each integer width; YEAR ignores it.
    const bool isUnsigned = field.flags & UNSIGNED_FLAG;
    switch (field.type) {
    case MYSQL_TYPE_TINY:
        return isUnsigned ? QMetaType::UChar : QMetaType::Char;
    case MYSQL_TYPE_SHORT:
        return isUnsigned ? QMetaType::UShort : QMetaType::Short;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
        return isUnsigned ? QMetaType::UInt : QMetaType::Int;
    case MYSQL_TYPE_YEAR:
        return QMetaType::Int;
    case MYSQL_TYPE_LONGLONG:
        return isUnsigned ? QMetaType::ULongLong : QMetaType::LongLong;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return QMetaType::Double;
    case MYSQL_TYPE_DATE:
        return QMetaType::QDate;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return QMetaType::QDateTime;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY:
        // The binary flag separates byte data from text for the same field types, so a BLOB gives
        // QByteArray while a TEXT column gives QString.
        return (field.flags & BINARY_FLAG) ? QMetaType::QByteArray : QMetaType::QString;
    default: // TIME (beyond a day), BIT, ENUM, SET, NULL
        return QMetaType::QString;
    }
}

Column columnFor(const MYSQL_FIELD &field)
{
    const int type = fieldMetaType(field);
    switch (type) {
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Column(Column::Kind::Integer, type);
    case QMetaType::Double:
        // DECIMAL and FLOAT both arrive as Double; only decimals keep their scale, so a
        // DECIMAL(12,2) field gives a Decimal column with 2.
        if (field.type == MYSQL_TYPE_DECIMAL || field.type == MYSQL_TYPE_NEWDECIMAL)
            return Column(Column::Kind::Decimal, type, int(field.decimals));
        return Column(Column::Kind::Real, type);
    case QMetaType::QDate:
        return Column(Column::Kind::Date, type);
    default:
        return Column(Column::Kind::Text, type);
    }
}
