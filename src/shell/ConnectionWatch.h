#pragma once

#include <QObject>
#include <QString>

class Connection;
struct Session;

// Keeps the window on a living connection. Every few seconds, while no computation runs and no
// transaction is open, it asks the server whether the connection lives (Connection::checkAlive):
// one that is lost moves to the next host of CompName. After a move, as soon as nothing runs, the
// status line and the event log say so and the day on show is reloaded. A change the loss cut off
// was reported by its own action; nothing is repeated here.
class ConnectionWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int IntervalMs = 2000;
    // Ticks left out after no host answered (30 s).
    static constexpr int QuietTicksAfterFailure = 15;

    ConnectionWatch(Connection &connection, Session &session, QObject *parent = nullptr);

    // "Связь с сервером A потеряна, работа продолжается на сервере B"
    static QString movedText(const QString &lostHost, const QString &newHost);

public slots:
    // One check (the watch's timer calls it; tests may too).
    void tick();

signals:
    void statusText(const QString &text);

private:
    void onHostChanged(const QString &lostHost, const QString &newHost);
    void reportMove();

    Connection &m_connection;
    Session &m_session;
    QString m_pendingText; // a move not yet told
    int m_quietTicks = 0;
};
