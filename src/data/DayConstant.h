#pragma once

#include <QString>

class DayData;

// The day's constant `name` (exact, case-sensitive) from the constant log of the loaded day:
// true with its ConstVal; false with `value` emptied when the day has no such constant; false with
// `value` unchanged when there is no data module or the constant log is closed.
bool GetDayConstant(const DayData *dayData, const QString &name, QString &value);
