#pragma once

#include <QtGlobal>
#include <functional>

// Tells a waiting user how a long load goes: once a fetch has run for `delayMs`, the handler is
// called now and then with the number of rows that have arrived, and with -1 when that fetch
// ends. One handler for the program (the wait window installs it); none by default.
namespace FetchProgress {

using Handler = std::function<void(qint64 rows)>;

void setHandler(Handler handler);
void setDelayMs(int ms);

// Called by the fetch loop: whether it is time to report (cheap), and the report itself.
class Ticker
{
public:
    Ticker();
    ~Ticker();
    Ticker(const Ticker &) = delete;
    Ticker &operator=(const Ticker &) = delete;
    void rowArrived(qint64 rows)
    {
        if ((rows & 1023) == 0)
            check(rows);
    }

private:
    void check(qint64 rows);
    qint64 m_startNs;
    qint64 m_nextMs;
    bool m_reported = false;
};

} // namespace FetchProgress
