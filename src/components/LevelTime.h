#pragma once

#include <QString>

class QDateTime;

// A moment as the level graph keeps it: days since 30.12.1899 as a double, the fraction being
// the time of day. Interval arithmetic (buckets, label steps) is done on this number.
using TDateTime = double;

constexpr double SecondsPerDay = 86400.0;

TDateTime ToTDateTime(const QDateTime &moment);
QDateTime FromTDateTime(TDateTime value);

// Formats a moment with the classic date-time pattern letters: d dd (day), m mm (month; minutes
// right after an hour), yy yyyy, h hh, n nn (minutes), s ss, z zzz; text in quotes and every other
// character as written. "dd.mm" gives "05.06", "hh:mm" gives "14:30", "dd.mm hhч" "05.06 14ч".
QString FormatDateTime(const QString &format, TDateTime value);
