#include "ConnectionWatch.h"

#include "DayReload.h"
#include "Session.h"
#include "WorkLog.h"
#include "data/ComputationGuard.h"
#include "data/Connection.h"
#include "data/SqlError.h"

#include <QDateTime>
#include <QTimer>

ConnectionWatch::ConnectionWatch(Connection &connection, Session &session, QObject *parent)
    : QObject(parent), m_connection(connection), m_session(session)
{
    connect(&m_connection, &Connection::hostChanged, this, &ConnectionWatch::onHostChanged);
    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("TimerConnectionWatch"));
    timer->setInterval(IntervalMs);
    connect(timer, &QTimer::timeout, this, &ConnectionWatch::tick);
    timer->start();
}

QString ConnectionWatch::movedText(const QString &lostHost, const QString &newHost)
{
    return QStringLiteral("Связь с сервером ") + lostHost + QStringLiteral(" потеряна, работа продолжается на сервере ")
           + newHost;
}

void ConnectionWatch::onHostChanged(const QString &lostHost, const QString &newHost)
{
    // The move may come in the middle of a statement of a computation: told later, from tick().
    m_pendingText = movedText(lostHost, newHost);
}

void ConnectionWatch::tick()
{
    // A computation's statements and an open transaction are the action's own: they meet the loss
    // and report it.
    if (ComputationGuard::anyRunning() || m_connection.inTransaction())
        return;
    // No host answered last time: a host that does not refuse but stays silent holds the window
    // for the connect timeout, so the next round of attempts waits a while.
    if (m_quietTicks > 0) {
        --m_quietTicks;
        return;
    }
    if (!m_connection.checkAlive() && m_connection.lost())
        m_quietTicks = QuietTicksAfterFailure;
    if (!m_pendingText.isEmpty())
        reportMove();
}

void ConnectionWatch::reportMove()
{
    const QString text = m_pendingText;
    m_pendingText.clear();
    emit statusText(text);
    try {
        WorkLog(m_connection, m_session).WriteWorkLog(text, WorkLog::kindError(), QDate(), 0, QString());
    } catch (const SqlError &) {
        // The record is a note; the next loss is told again.
    }
    DayReload::requestReload(m_session, QDateTime::currentDateTime());
}
