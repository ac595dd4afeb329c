#pragma once

#include <QString>
#include <QVariant>

// Display formats of the program ("### ### ##0.00", "## ### ###", "### ##0.0", "########0",
// "### ### ##0.00;### ### ##0.00; " ...):
// - '0' is a digit that is always shown, '#' a digit shown only when significant;
// - other characters are literals; a blank between integer placeholders groups thousands and is
//   shown only once digits have begun (so 1234.5 with "### ### ##0.00" is "1 234.50");
// - up to three sections separated by ';' for positive, negative and zero values; a negative
//   value in its own section is shown without a sign; zero is judged after rounding;
// - rounding is half away from zero, on the decimal digits of the value.
QString FormatFloat(const QString &format, double value);

// The same worked by the rule alone, without the quick path FormatFloat takes where it can
// (kept to check one against the other).
QString FormatFloatByRule(const QString &format, double value);

// The same for a field value: NULL (and a value that is not a number) gives an empty text.
QString FormatValue(const QString &format, const QVariant &value);
