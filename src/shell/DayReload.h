#pragma once

class QDateTime;
struct Session;

// The rules of the main window's two reload timers. TimerUpdateView (every 250 ms) performs a
// reload asked for after a payment row was written (Session::ReloadRequestTime); TimerAutoRefresh
// (every 15 minutes) reloads the day, the movement view and the pivot while the chosen day was
// today when it was chosen.
class DayReload
{
public:
    static constexpr int UpdateViewIntervalMs = 250;
    static constexpr int AutoRefreshIntervalMs = 900000;

    // ReloadRequestTime := now.
    static void requestReload(Session &session, const QDateTime &now);
    // Update timer tick: true once per request (the request is cleared); the caller then runs the
    // branch change handler, which reloads the day.
    static bool takeReloadRequest(Session &session);
    // Auto refresh tick.
    static bool autoRefreshDue(const Session &session);
};
