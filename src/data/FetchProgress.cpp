/*
 * Keeps one shared handler, delay and clock; the clock starts on first use. Each Ticker measures
 * from its own construction and reports after the delay, then at most every 100 ms. If it reported
 * at all, it sends -1 when destroyed.
 */
#include "FetchProgress.h"

#include <QElapsedTimer>

namespace {
struct State
{
    FetchProgress::Handler handler;
    int delayMs = 500;
    QElapsedTimer clock;
};

State &state()
{
    static State s;
    if (!s.clock.isValid())
        s.clock.start();
    return s;
}

constexpr qint64 ReportEveryMs = 100;
} // namespace

namespace FetchProgress {

void setHandler(Handler handler)
{
    state().handler = std::move(handler);
}

void setDelayMs(int ms)
{
    state().delayMs = ms;
}

// The delay is copied here, so setDelayMs only affects later tickers.
Ticker::Ticker() : m_startNs(state().clock.nsecsElapsed()), m_nextMs(state().delayMs) {}

Ticker::~Ticker()
{
    State &s = state();
    if (m_reported && s.handler)
        s.handler(-1);
}

void Ticker::check(qint64 rows)
{
    State &s = state();
    if (!s.handler)
        return;
    const qint64 elapsedMs = (s.clock.nsecsElapsed() - m_startNs) / 1000000;
    if (elapsedMs < m_nextMs)
        return;
    m_nextMs = elapsedMs + ReportEveryMs;
    m_reported = true;
    s.handler(rows);
}

} // namespace FetchProgress
