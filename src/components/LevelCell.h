#pragma once

// One time bucket of one graph of the level graph. A cleared cell has both values 0 and no flag.
struct TLevelCell {
    double MinValue = 0; // the only value, or the smallest one, of the bucket
    double MaxValue = 0; // the largest value; valid only with HasMax
    bool HasMin = false; // the bucket holds data
    bool HasMax = false; // the bucket holds two or more distinct values
    bool Alarm = false;  // a point of the bucket carried the alarm mark (sticky until cleared)
};
