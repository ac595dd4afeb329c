/*
 * Sets the operating system's real-time clock from a QDateTime through clock_settime; system()
 * returns one static instance shared by every caller.
 */
#include "WorkstationClock.h"

#include <QDateTime>
#include <ctime>

namespace {
class SystemClock : public WorkstationClock
{
public:
    bool setLocalTime(const QDateTime &moment) override
    {
        if (!moment.isValid())
            return false;
        const qint64 ms = moment.toMSecsSinceEpoch();
        timespec ts{};
        // 5123 ms since the epoch give 5 seconds and 123000000 nanoseconds.
        ts.tv_sec = static_cast<time_t>(ms / 1000);
        ts.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
        return clock_settime(CLOCK_REALTIME, &ts) == 0;
    }
};
} // namespace

WorkstationClock &WorkstationClock::system()
{
    static SystemClock clock;
    return clock;
}
