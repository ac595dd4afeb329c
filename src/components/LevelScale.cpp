#include "LevelScale.h"

#include "LevelPointStore.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {
// Seconds between two moments, rounded to whole milliseconds: a moment is a fraction of a day, so
// an hour after a start is 3599.9999997 s away in doubles, and truncating that would put a point
// on a bucket boundary into the bucket before it.
double secondsBetween(TDateTime from, TDateTime to)
{
    return std::round((to - from) * SecondsPerDay * 1000.0) / 1000.0;
}
} // namespace

void LevelScale::setSecondStep(int seconds)
{
    SecondStep = std::max(seconds, 1);
    DataStep = seconds / SecondsPerDay;
}

void LevelScale::setDataStep(TDateTime days)
{
    DataStep = days;
    // Rounded to milliseconds first, as interval lengths are: 11 s as a fraction of a day is
    // 10.9999999 s in doubles.
    const double seconds = std::trunc(std::round(days * SecondsPerDay * 1000.0) / 1000.0);
    SecondStep = std::isfinite(seconds) && std::fabs(seconds) < 2147483647.0 ? int(seconds) : 0;
}

void LevelScale::CalcRegion(int pictureWidth, int pictureHeight)
{
    RegionLeft = GraphLeft;
    RegionTop = GraphTop;
    RegionRight = pictureWidth - GraphSubWidth;
    RegionBottom = pictureHeight - GraphSubHeight;
    RegionWidth = RegionRight - RegionLeft + 1;
    RegionHeight = RegionBottom - RegionTop + 1;
    YRange = YMax - YMin;
    // A stop far beyond the start would overflow int: such an interval counts as empty.
    const double seconds = std::trunc(secondsBetween(StartTime, StopTime));
    IntervalSize = seconds > 0 && seconds < 2147483647.0 ? int(seconds) : 0;
    if (IntervalSize <= 0)
        IntervalPointCount = 0;
    else
        IntervalPointCount = SecondStep > 0 ? IntervalSize / SecondStep : 0;
    PixelsPerIndex = IntervalPointCount > 0 ? RegionWidth / IntervalPointCount : 0;
    PixelsPerY = YRange > 0 ? RegionHeight / YRange : 0;
    FirstXLabelTime = CalcStartNetPoint(StartTime, XLabelStep);
}

void LevelScale::recalcY()
{
    YRange = YMax - YMin;
    PixelsPerY = YRange > 0 ? RegionHeight / YRange : 0;
}

double LevelScale::TimeToIndex(TDateTime t) const
{
    constexpr double last = LevelPointStore::MaxPoints;
    if (t > StopTime)
        return last;
    if (t < StartTime)
        return 0;
    double index = secondsBetween(StartTime, t);
    if (SecondStep > 0)
        index /= SecondStep;
    if (!std::isfinite(index)) {
        if (OnFault)
            OnFault();
        return 0;
    }
    return std::clamp(index, 0.0, last);
}

double LevelScale::IndexToScreenX(double index) const
{
    const double x = RegionLeft + PixelsPerIndex * index;
    return std::clamp(x, double(RegionLeft), double(std::max(RegionLeft, RegionRight)));
}

double LevelScale::YToScreen(double y) const
{
    const double row = RegionBottom - (y - YMin) * PixelsPerY;
    return std::clamp(row, double(std::min(RegionTop, RegionBottom)), double(RegionBottom));
}

double LevelScale::ScreenToIX(double x) const
{
    return PixelsPerIndex > 0 ? (x - RegionLeft) / PixelsPerIndex : 0;
}

TDateTime LevelScale::ScreenToTime(double x) const
{
    const TDateTime t = StartTime + SecondStep * ScreenToIX(x) / SecondsPerDay;
    if (std::isfinite(t))
        return t;
    if (OnFault)
        OnFault();
    return ToTDateTime(QDateTime::currentDateTime());
}

double LevelScale::ScreenToY(double y) const
{
    return PixelsPerY > 0 ? (RegionBottom - y) / PixelsPerY : 0;
}

double LevelScale::TranslateVal(double v, double a, double b, double c, double d)
{
    if (v <= a)
        return c;
    if (v >= b)
        return d;
    if (b - a == 0)
        return c;
    return c + (v - a) * (d - c) / (b - a);
}

double LevelScale::CalcStartNetPoint(double value, double step)
{
    if (step <= 0 || value == 0)
        return 0;
    const double q = std::trunc(value / step);
    return value > 0 ? step * (q + 1) : step * q;
}
