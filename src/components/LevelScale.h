#pragma once

#include "LevelTime.h"

#include <functional>

// The axes of the level graph: the interval and its buckets, the value limits, the plot region
// inside the off-screen picture and the mappings between times, values, buckets and pixels.
// Pixel results are not truncated here; callers truncate.
struct LevelScale {
    // Settings.
    TDateTime StartTime = 0;
    TDateTime StopTime = 0;
    int SecondStep = 60;
    TDateTime DataStep = 60 / SecondsPerDay;
    double YMin = 0;
    double YMax = 0;
    TDateTime XLabelStep = 0;
    int GraphTop = 10;
    int GraphLeft = 30;
    int GraphSubWidth = 30;
    int GraphSubHeight = 15;

    // Derived by CalcRegion.
    int RegionLeft = 0;
    int RegionTop = 0;
    int RegionRight = 0;
    int RegionBottom = 0;
    double RegionWidth = 0;
    double RegionHeight = 0;
    double YRange = 0;
    double PixelsPerIndex = 0;
    double PixelsPerY = 0;
    TDateTime FirstXLabelTime = 0;
    int IntervalSize = 0;
    int IntervalPointCount = 0;

    // Called when a mapping meets a number it cannot use (the widget beeps).
    std::function<void()> OnFault;

    // SecondStep and DataStep name the same bucket width: n seconds stores max(n, 1) and n days'
    // worth of DataStep; d days stores d and the truncated seconds, without a floor.
    void setSecondStep(int seconds);
    void setDataStep(TDateTime days);

    // Region, interval size and bucket count, scales; the picture is width × height pixels.
    void CalcRegion(int pictureWidth, int pictureHeight);
    // YRange and PixelsPerY from the current limits (after they were settled).
    void recalcY();

    // A time that gives no number (NaN limits) maps to 0 after OnFault.
    double TimeToIndex(TDateTime t) const;
    double IndexToScreenX(double index) const;
    double TimeToScreenX(TDateTime t) const { return IndexToScreenX(TimeToIndex(t)); }
    double YToScreen(double y) const;
    double ScreenToIX(double x) const;
    // A column that gives no time maps to the current moment after OnFault.
    TDateTime ScreenToTime(double x) const;
    double ScreenToY(double y) const;
    // Bucket of a time (truncated TimeToIndex).
    int bucketOf(TDateTime t) const { return int(TimeToIndex(t)); }

    // Clamped linear map of v from a..b onto c..d.
    static double TranslateVal(double v, double a, double b, double c, double d);
    // First net position after value for the step (the next multiple for a positive multiple).
    static double CalcStartNetPoint(double value, double step);
};
