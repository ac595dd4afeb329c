/*
 * Keeps the level graph's data and axes together without any window. Points pass through the
 * scale's time-to-bucket mapping into the fixed point store. The limit checks copy the scale's
 * value limits into a LevelYAxis, run the free functions of the same name and copy the results
 * back. New interval times are staged through the setters and reach the scale and cursor only on
 * acceptance. Demo data uses the same AddPoint path as real points.
 */
#include "LevelGraphCore.h"

#include <QDateTime>
#include <cmath>
#include <random>

namespace {
// A normal deviate; a spread of zero (an empty value range) gives the mean itself.
double normal(std::mt19937 &random, double mean, double spread)
{
    if (!(spread > 0))
        return mean;
    return std::normal_distribution<double>(mean, spread)(random);
}
} // namespace

LevelGraphCore::LevelGraphCore()
{
    // Sets the default bucket width to one minute through the setter, so DataStep agrees with
    // SecondStep.
    Scale.setSecondStep(60);
}

int LevelGraphCore::bucket(int graph, TDateTime time) const
{
    if (!LevelPointStore::validGraph(graph))
        return -1;
    const int i = Scale.bucketOf(time);
    // bucketOf clamps to 0..MaxPoints, so a time after StopTime gives MaxPoints and is refused.
    // IntervalPointCount is set only by CalcRegion, so until then every time is refused. With a
    // one-hour interval and 60 s buckets the count is 60: a time 59.5 minutes in goes to bucket
    // 59.
    return i < Scale.IntervalPointCount && LevelPointStore::validIndex(i) ? i : -1;
}

void LevelGraphCore::AddPoint(int graph, TDateTime time, double value, bool alarm)
{
    const int i = bucket(graph, time);
    if (i >= 0)
        Points.merge(graph, i, value, alarm);
}

const TLevelCell *LevelGraphCore::cellAt(int graph, TDateTime time) const
{
    const int i = bucket(graph, time);
    return i >= 0 ? Points.cell(graph, i) : nullptr;
}

double LevelGraphCore::GetPoint(int graph, TDateTime time) const
{
    const TLevelCell *c = cellAt(graph, time);
    if (!c)
        return -1;
    // A bucket with a single value has only HasMin set; with two distinct values the minimum is
    // preferred.
    if (c->HasMin)
        return c->MinValue;
    if (c->HasMax)
        return c->MaxValue;
    return -1;
}

void LevelGraphCore::DelPoint(int graph, TDateTime time)
{
    const int i = bucket(graph, time);
    if (i >= 0)
        Points.clear(graph, i);
}

void LevelGraphCore::CheckDeltaY()
{
    LevelYAxis axis{Scale.YMin, Scale.YMax, YLabelStep, ScaleYFormat};
    ::CheckDeltaY(Rules.MinDeltaY, axis);
    Scale.YMin = axis.YMin;
    Scale.YMax = axis.YMax;
}

void LevelGraphCore::CheckAutoLimits()
{
    LevelYAxis axis{Scale.YMin, Scale.YMax, YLabelStep, ScaleYFormat};
    ::CheckAutoLimits(Points, Scale.IntervalPointCount, Rules, axis);
    Scale.YMin = axis.YMin;
    Scale.YMax = axis.YMax;
    YLabelStep = axis.YLabelStep;
    ScaleYFormat = axis.ScaleYFormat;
}

void LevelGraphCore::setNewStopTime(TDateTime t)
{
    if (t == m_newStopTime)
        return;
    m_newStopTime = t;
    // Changing a staged time withdraws acceptance, so a later accept copies the new value.
    m_newIntervalAccepted = false;
}

void LevelGraphCore::setNewCursorTime(TDateTime t)
{
    if (t == m_newCursorTime)
        return;
    m_newCursorTime = t;
    m_newIntervalAccepted = false;
}

void LevelGraphCore::setNewIntervalAccepted(bool accepted)
{
    if (accepted == m_newIntervalAccepted)
        return;
    m_newIntervalAccepted = accepted;
    // Only a change from false to true copies the staged times. Accepting while already accepted
    // returns early above.
    if (accepted) {
        CursorTime = m_newCursorTime;
        Scale.StartTime = m_newStartTime;
        Scale.StopTime = m_newStopTime;
    }
}

void LevelGraphCore::LoadDemoData()
{
    // The step check also keeps the time loop below from running forever on a zero or negative
    // step.
    if (Scale.IntervalPointCount < 10 || Scale.DataStep <= 0)
        return;
    const double span = Scale.YMax - Scale.YMin;
    const double step = span / Scale.IntervalPointCount;
    std::mt19937 random(quint32(QDateTime::currentMSecsSinceEpoch()));
    for (int g = 0; g < Rules.GraphCount && g < MaxGraphs; ++g) {
        // Example with YMin 0, YMax 100 and 60 buckets: v is drawn around 50 with spread 16.7, and
        // d around 1.67 with spread 0.21.
        double v = normal(random, span / 2, span / 6);
        double d = normal(random, step, std::fabs(step) / 8);
        for (TDateTime t = Scale.StartTime; t < Scale.StopTime; t += Scale.DataStep) {
            AddPoint(g, t, v, false);
            v += d;
            // Each pass moves v by d twice. When v leaves YMin..YMax the direction flips, and the
            // second move takes v back to where that pass began.
            if (v > Scale.YMax || v < Scale.YMin)
                d = -d;
            v += d;
        }
    }
}
