#pragma once

class QDateTime;

// The workstation's clock, set at login to the server's time. The system clock refuses an
// ordinary user; tests put a fake in its place.
class WorkstationClock
{
public:
    virtual ~WorkstationClock() = default;
    // Sets the local clock; false when the system refuses.
    virtual bool setLocalTime(const QDateTime &moment) = 0;

    // The real clock (clock_settime on CLOCK_REALTIME).
    static WorkstationClock &system();
};
