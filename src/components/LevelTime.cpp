/*
 * Converts between QDateTime and the day-count form and formats that form with date-time pattern
 * letters. The conversions share the 1899-12-30 epoch. FormatDateTime converts once and then walks
 * the pattern a single time. It takes each run of one letter, in either case, as a unit. Quoted
 * text and other characters are copied as they are.
 */
#include "LevelTime.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace {
const QDate Epoch(1899, 12, 30);

QString padded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Length of the run of letter c (case-insensitive) starting at i.
int runLength(const QString &s, int i, QChar c)
{
    int n = 0;
    while (i + n < s.size() && s.at(i + n).toLower() == c)
        ++n;
    return n;
}
} // namespace

TDateTime ToTDateTime(const QDateTime &moment)
{
    const qint64 days = Epoch.daysTo(moment.date());
    const double dayPart = moment.time().msecsSinceStartOfDay() / (SecondsPerDay * 1000.0);
    // Before the epoch the fraction still counts forward within the day.
    return days >= 0 ? days + dayPart : days - dayPart;
}

QDateTime FromTDateTime(TDateTime value)
{
    // Truncation goes toward zero and the fraction is taken as positive. For example, -1.25 gives
    // day -1 at 06:00, which is what ToTDateTime builds for that moment.
    const double whole = std::trunc(value);
    const double fraction = std::fabs(value - whole);
    qint64 ms = qRound64(fraction * SecondsPerDay * 1000.0);
    qint64 days = qint64(whole);
    // A fraction such as 0.9999999999 rounds to 86400000 ms. That moment becomes midnight of the
    // next day, or of the previous whole day for negative values.
    if (ms >= qint64(SecondsPerDay) * 1000) { // rounding reached midnight
        ms = 0;
        days += value >= 0 ? 1 : -1;
    }
    return QDateTime(Epoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString FormatDateTime(const QString &format, TDateTime value)
{
    const QDateTime moment = FromTDateTime(value);
    const QDate date = moment.date();
    const QTime time = moment.time();
    QString out;
    bool afterHour = false;
    int i = 0;
    while (i < format.size()) {
        const QChar ch = format.at(i);
        const QChar lower = ch.toLower();
        // An unmatched quote copies the rest of the pattern and ends the loop.
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            const int end = format.indexOf(ch, i + 1);
            const int stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // n is at least 1 because the current character matches itself, so the loop always
        // advances.
        const int n = runLength(format, i, lower);
        if (lower == QLatin1Char('d')) {
            out += n >= 2 ? padded(date.day(), 2) : QString::number(date.day());
            afterHour = false;
        } else if (lower == QLatin1Char('m')) {
            // afterHour is set only by an h run and cleared by every other letter. Literal
            // characters keep it, so in "hh:mm" the m run gives minutes.
            if (afterHour)
                out += n >= 2 ? padded(time.minute(), 2) : QString::number(time.minute());
            else
                out += n >= 2 ? padded(date.month(), 2) : QString::number(date.month());
            afterHour = false;
        } else if (lower == QLatin1Char('y')) {
            // Three or more letters give the four-digit year; one or two give its last two digits.
            out += n >= 3 ? padded(date.year(), 4) : padded(date.year() % 100, 2);
            afterHour = false;
        } else if (lower == QLatin1Char('h')) {
            out += n >= 2 ? padded(time.hour(), 2) : QString::number(time.hour());
            afterHour = true;
        } else if (lower == QLatin1Char('n')) {
            out += n >= 2 ? padded(time.minute(), 2) : QString::number(time.minute());
            afterHour = false;
        } else if (lower == QLatin1Char('s')) {
            out += n >= 2 ? padded(time.second(), 2) : QString::number(time.second());
            afterHour = false;
        } else if (lower == QLatin1Char('z')) {
            out += n >= 3 ? padded(time.msec(), 3) : QString::number(time.msec());
            afterHour = false;
        } else {
            // Non-letter runs and letters with no meaning are copied unchanged, case kept.
            out += QString(n, ch);
        }
        i += n;
    }
    return out;
}
