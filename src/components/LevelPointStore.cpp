/*
 * Keeps, per bucket, the smallest and largest value merged into it and whether any carried an
 * alarm. Every access checks the graph and bucket first: outside the store, writes are ignored and
 * reads give nullptr.
 */
#include "LevelPointStore.h"

bool LevelPointStore::merge(int graph, int index, double value, bool alarm)
{
    if (!validGraph(graph) || !validIndex(index))
        return false;
    TLevelCell &c = m_cells[graph][index];
    // The alarm flag stays set once any merged value had one, until the bucket is cleared or
    // reset.
    c.Alarm = c.Alarm || alarm;
    // The first value becomes the minimum only; HasMax waits for a different value.
    if (!c.HasMin) {
        c.HasMin = true;
        c.MinValue = value;
        return true;
    }
    if (c.HasMax) {
        if (value < c.MinValue)
            c.MinValue = value;
        if (value > c.MaxValue)
            c.MaxValue = value;
        return true;
    }
    // One value so far: the bucket gains a maximum only from a value that differs.
    if (value < c.MinValue) {
        c.MaxValue = c.MinValue;
        c.MinValue = value;
        c.HasMax = true;
    } else if (value > c.MinValue) {
        c.MaxValue = value;
        c.HasMax = true;
    }
    return true;
}

const TLevelCell *LevelPointStore::cell(int graph, int index) const
{
    if (!validGraph(graph) || !validIndex(index))
        return nullptr;
    return &m_cells[graph][index];
}

void LevelPointStore::clear(int graph, int index)
{
    if (validGraph(graph) && validIndex(index))
        m_cells[graph][index] = TLevelCell();
}

void LevelPointStore::resetGraph(int graph)
{
    if (validGraph(graph))
        m_cells[graph].fill(TLevelCell());
}

void LevelPointStore::resetAll()
{
    for (auto &graph : m_cells)
        graph.fill(TLevelCell());
}
