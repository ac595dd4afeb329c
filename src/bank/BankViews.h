#pragma once

#include <QObject>

class BalansChangeView;
class BankLinesView;
class Connection;
class QDate;
struct Session;

// The two bank views of the main window: the statement lines and the balance change, wired so
// that every statement reload refreshes the balance change.
class BankViews : public QObject
{
    Q_OBJECT
public:
    BankViews(Connection *connection, const Session &session, QObject *parent = nullptr);

    BankLinesView *lines() const { return m_lines; }
    BalansChangeView *balans() const { return m_balans; }

    // Day selection: for a user with AccessLevel above 0 both views move to the day (filters,
    // order and holder stay) and reload. Returns whether they did; database errors go to the caller.
    bool SelectDay(const QDate &day);

private:
    const Session &m_session;
    BankLinesView *m_lines;
    BalansChangeView *m_balans;
};
