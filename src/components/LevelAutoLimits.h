#pragma once

#include <QString>

class LevelPointStore;

// What the automatic value limits may do.
struct LevelLimitRules {
    bool AutoYMin = false;
    bool AutoYMax = false;
    bool PositiveY = false;
    bool EnablePresentArray = true;
    bool AutoYScale = false;
    bool AutoYScaleFormat = true;
    int BestNetLineCount = 4;
    double MinDeltaY = 0;
    int GraphCount = 1;
};

// The value axis the limits settle.
struct LevelYAxis {
    double YMin = 0;
    double YMax = 0;
    double YLabelStep = 0;
    QString ScaleYFormat;
};

// Moves both limits MinDeltaY apart around their midpoint when they are closer (whatever the
// automatic flags say).
void CheckDeltaY(double minDeltaY, LevelYAxis &axis);

// Automatic limits from the data of graphs 0..GraphCount-1 and buckets 0..pointCount-1, with a
// 15 % margin, then (with AutoYScale) a label step of a multiple of half a power of ten and
// (with AutoYScaleFormat) a label format fitting the span.
void CheckAutoLimits(const LevelPointStore &store, int pointCount, const LevelLimitRules &rules,
                     LevelYAxis &axis);
