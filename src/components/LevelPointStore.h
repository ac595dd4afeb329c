#pragma once

#include "LevelCell.h"

#include <array>

// The fixed point store of the level graph: MaxGraphs graphs by MaxPoints buckets, allocated with
// its owner; nothing is allocated per point and the store never grows. Graph and bucket numbers
// outside the store are ignored (reads give nullptr).
class LevelPointStore
{
public:
    static constexpr int MaxGraphs = 16;
    static constexpr int MaxPoints = 3000;

    // Merges value into the bucket so that it keeps the minimum and maximum of its values.
    // Returns false when graph or index lies outside the store.
    bool merge(int graph, int index, double value, bool alarm);
    const TLevelCell *cell(int graph, int index) const;
    void clear(int graph, int index);
    void resetGraph(int graph);
    void resetAll();

    static bool validGraph(int graph) { return graph >= 0 && graph < MaxGraphs; }
    static bool validIndex(int index) { return index >= 0 && index < MaxPoints; }

private:
    std::array<std::array<TLevelCell, MaxPoints>, MaxGraphs> m_cells{};
};
