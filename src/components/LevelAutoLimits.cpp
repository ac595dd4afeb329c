/*
 * Fits the level graph's value axis to its data. CheckAutoLimits scans the used buckets for the
 * data range, sets the limits the rules mark as automatic, and enforces MinDeltaY through
 * CheckDeltaY, which can move either limit. It then adds a 15 % margin and, with AutoYScale, picks
 * a label step of a multiple of half a power of ten, widening the automatic limits when too few
 * steps fit. A label format is finally chosen from the span.
 */
#include "LevelAutoLimits.h"

#include "LevelPointStore.h"

#include <algorithm>
#include <cmath>

void CheckDeltaY(double minDeltaY, LevelYAxis &axis)
{
    // Limits 10 and 10.2 with a MinDeltaY of 1 have midpoint 10.1, so they become 9.6 and 10.6.
    if (minDeltaY > 0 && axis.YMax - axis.YMin < minDeltaY) {
        const double mid = (axis.YMin + axis.YMax) / 2;
        axis.YMin = mid - minDeltaY / 2;
        axis.YMax = mid + minDeltaY / 2;
    }
}

namespace {

struct DataRange {
    double lo = 0;
    double hi = 0;
};

DataRange scanData(const LevelPointStore &store, int pointCount, const LevelLimitRules &rules)
{
    DataRange r;
    bool first = true;
    // The first value seeds both ends; with no data at all, the range stays 0..0.
    auto widen = [&](double v) {
        if (first) {
            r.lo = r.hi = v;
            first = false;
        } else {
            r.lo = std::min(r.lo, v);
            r.hi = std::max(r.hi, v);
        }
    };
    // Both counts are clamped to the store's bounds, so a negative count scans nothing.
    const int graphs = std::clamp(rules.GraphCount, 0, LevelPointStore::MaxGraphs);
    const int points = std::clamp(pointCount, 0, LevelPointStore::MaxPoints);
    for (int g = 0; g < graphs; ++g) {
        for (int i = 0; i < points; ++i) {
            const TLevelCell *c = store.cell(g, i);
            // With EnablePresentArray, empty buckets are skipped; without it, a cleared cell adds
            // its MinValue of 0.
            if (rules.EnablePresentArray && !c->HasMin)
                continue;
            widen(c->MinValue);
            if (c->HasMax)
                widen(c->MaxValue);
        }
    }
    return r;
}

// Moves the limits the rules allow out by amount (each by the whole amount).
void widenAutomatic(const LevelLimitRules &rules, LevelYAxis &axis, double amount)
{
    if (rules.AutoYMin)
        axis.YMin -= amount;
    if (rules.AutoYMax)
        axis.YMax += amount;
}

} // namespace

void CheckAutoLimits(const LevelPointStore &store, int pointCount, const LevelLimitRules &rules,
                     LevelYAxis &axis)
{
    DataRange data = scanData(store, pointCount, rules);
    if (rules.AutoYMin)
        axis.YMin = data.lo;
    if (rules.AutoYMax)
        axis.YMax = data.hi;
    CheckDeltaY(rules.MinDeltaY, axis);

    double span = axis.YMax - axis.YMin;
    // A flat range is widened on its automatic sides by 15 % of |YMax| (all values 20 give
    // 17..23). When YMax is 0, YMax becomes YMin + 1 whatever the flags say.
    if (span < 0.001) {
        if (axis.YMax != 0) {
            widenAutomatic(rules, axis, 0.15 * std::fabs(axis.YMax));
            span = axis.YMax - axis.YMin;
        } else {
            axis.YMax = axis.YMin + 1;
            // data.hi follows the new YMax, so the margin step below widens the range from there.
            data.hi = axis.YMax;
            span = 1;
        }
    }

    // The margin is 15 % of the axis span but is applied to the data range: data 0..100 becomes
    // -15..115, or 0..115 with PositiveY.
    const double margin = 0.15 * span;
    data.lo -= margin;
    data.hi += margin;
    if (rules.PositiveY && data.lo < 0)
        data.lo = 0;
    if (rules.AutoYMin)
        axis.YMin = data.lo;
    if (rules.AutoYMax)
        axis.YMax = data.hi;
    CheckDeltaY(rules.MinDeltaY, axis);

    if (!rules.AutoYScale)
        return;

    span = axis.YMax - axis.YMin;
    if (span <= 0)
        span = 0.01;
    // e is the decimal exponent truncated toward zero and base is half of 10^(e-1). A span of 130
    // with 4 lines gives e 2, base 5, ideal 32.5, k 6, so a step of 30. A span of 0.5 gives e 0,
    // base 0.05, ideal 0.125, k 2, so a step of 0.1.
    const int e = int(std::trunc(std::log10(span)));
    const int lines = rules.BestNetLineCount > 2 ? rules.BestNetLineCount : 5;
    const double ideal = span / lines;
    const double base = 0.5 * std::pow(10.0, e - 1);
    const double k = std::trunc(ideal / base);
    if (k != 0) {
        axis.YLabelStep = k * base;
    } else {
        axis.YLabelStep = base;
        if (span / base < 3) {
            const double widen = (1.1 - ideal / base) * base;
            if (rules.AutoYMin && rules.AutoYMax) {
                axis.YMin -= widen / 2;
                axis.YMax += widen / 2;
                if (rules.PositiveY && axis.YMin < 0) {
                    // The shift moves the whole range up to start at 0, keeping its width.
                    axis.YMax -= axis.YMin;
                    axis.YMin = 0;
                }
            } else {
                widenAutomatic(rules, axis, widen);
            }
        }
    }
    CheckDeltaY(rules.MinDeltaY, axis);

    span = axis.YMax - axis.YMin;
    // A span shorter than one label step widens the automatic sides by a step each. The span used
    // is taken before this widening, and the format thresholds below also use it.
    if (span / axis.YLabelStep < 1)
        widenAutomatic(rules, axis, axis.YLabelStep);

    if (rules.AutoYScaleFormat) {
        if (span < 0.5)
            axis.ScaleYFormat = QStringLiteral("#0.000");
        else if (span < 2.1)
            axis.ScaleYFormat = QStringLiteral("#0.00");
        else if (span < 10.1)
            axis.ScaleYFormat = QStringLiteral("#0.0");
        else
            axis.ScaleYFormat = QStringLiteral("###0");
    }
}
