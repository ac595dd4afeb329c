/*
 * Keeps a reload request as a timestamp in the session: a valid ReloadRequestTime means a request
 * is pending, and taking it resets the time to null.
 */
#include "DayReload.h"

#include "Session.h"

void DayReload::requestReload(Session &session, const QDateTime &now)
{
    session.ReloadRequestTime = now;
}

bool DayReload::takeReloadRequest(Session &session)
{
    if (!session.ReloadRequestTime.isValid())
        return false;
    session.ReloadRequestTime = QDateTime();
    return true;
}

bool DayReload::autoRefreshDue(const Session &session)
{
    return session.CurrentDayIsToday;
}
