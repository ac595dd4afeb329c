#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// How grid cells and footers turn raw values into text and typed text back into values.
// Display formats apply only here, at the last step; everything else works on raw values.
namespace CellText {

// Whether a field of this QMetaType id holds numbers (shown right-aligned).
bool isNumericType(int metaTypeId);
bool isNumeric(const QVariant &value);

// The text shown for a value: NULL is empty; numbers (also decimal text) go through
// FormatFloat when a display format is given; dates "dd.MM.yyyy", date-times
// "dd.MM.yyyy hh:mm:ss", times "hh:mm:ss"; numbers without a format in their shortest form.
QString display(const QVariant &value, const QString &format = QString());

// Dates and date-times as display() shows them: "dd.MM.yyyy", "dd.MM.yyyy hh:mm:ss".
QString dateText(const QDate &date);
QString dateTimeText(const QDateTime &dateTime);

// The text an in-place editor starts with: as display(), but numbers without any format.
QString editText(const QVariant &value);

// The value typed text stands for in a field of QMetaType id `metaTypeId` (UnknownType: kept as
// text). Empty text is NULL. Numbers accept blanks between digits and a decimal comma; dates
// "dd.MM.yyyy" or "yyyy-MM-dd". `ok` is false when the text does not fit the type.
QVariant fromInput(const QString &text, int metaTypeId, bool *ok = nullptr);

} // namespace CellText
