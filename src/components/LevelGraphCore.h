#pragma once

#include "LevelAutoLimits.h"
#include "LevelPointStore.h"
#include "LevelScale.h"

#include <array>

// The data side of the level graph without any window: the point store, the axes, the automatic
// limits and the staged switch to a new interval. The widget owns one and paints from it.
class LevelGraphCore
{
public:
    static constexpr int MaxGraphs = LevelPointStore::MaxGraphs;

    LevelGraphCore();

    LevelPointStore Points;
    LevelScale Scale;
    LevelLimitRules Rules;
    double YLabelStep = 0;
    QString ScaleYFormat = QStringLiteral("###%");
    TDateTime CursorTime = 0;
    // Multi-scale mode maps graph g's range GraphValueMin[g]..GraphValueMax[g] onto YMin..YMax.
    std::array<double, MaxGraphs> GraphValueMin{};
    std::array<double, MaxGraphs> GraphValueMax{};

    // Points go into the bucket of their time; a bucket at or past IntervalPointCount is refused.
    void AddPoint(int graph, TDateTime time, double value, bool alarm);
    // The bucket's MinValue, else its MaxValue, else -1.
    double GetPoint(int graph, TDateTime time) const;
    void DelPoint(int graph, TDateTime time);
    void ResetGraph(int graph) { Points.resetGraph(graph); }
    void ResetData() { Points.resetAll(); }
    // The cell of a time's bucket, or nullptr when the bucket lies outside the interval.
    const TLevelCell *cellAt(int graph, TDateTime time) const;

    void CalcRegion(int pictureWidth, int pictureHeight) { Scale.CalcRegion(pictureWidth, pictureHeight); }
    void CheckDeltaY();
    void CheckAutoLimits();

    // Interval switching: stage the new times, then accept them in one step.
    TDateTime NewStartTime() const { return m_newStartTime; }
    TDateTime NewStopTime() const { return m_newStopTime; }
    TDateTime NewCursorTime() const { return m_newCursorTime; }
    bool NewIntervalAccepted() const { return m_newIntervalAccepted; }
    void setNewStartTime(TDateTime t) { m_newStartTime = t; }
    void setNewStopTime(TDateTime t);
    void setNewCursorTime(TDateTime t);
    void setNewIntervalAccepted(bool accepted);

    // Random walks for graphs 0..GraphCount-1 inside YMin..YMax; nothing with fewer than 10 buckets.
    void LoadDemoData();

private:
    int bucket(int graph, TDateTime time) const;

    TDateTime m_newStartTime = 0;
    TDateTime m_newStopTime = 0;
    TDateTime m_newCursorTime = 0;
    bool m_newIntervalAccepted = false;
};
