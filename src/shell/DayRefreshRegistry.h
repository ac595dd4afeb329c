#pragma once

#include "DaySelection.h"

#include <QHash>
#include <QVector>
#include <functional>

// The views a day selection refreshes register here, each under its place in the refresh plan;
// after a day selection runPlan refreshes them in the plan's order.
class DayRefreshRegistry
{
public:
    void add(DaySelection::Refresh view, std::function<void()> refresh)
    {
        m_refreshers[int(view)].append(std::move(refresh));
    }
    void run(DaySelection::Refresh view) const
    {
        for (const auto &refresh : m_refreshers.value(int(view)))
            refresh();
    }
    // Every view of the session's refresh plan, in its order. An error stops the run: the views
    // after the failing one keep what they showed.
    void runPlan(const Session &session) const
    {
        for (DaySelection::Refresh view : DaySelection::refreshPlan(session))
            run(view);
    }

private:
    QHash<int, QVector<std::function<void()>>> m_refreshers;
};
