/*
 * Owns the statement lines view and the balance change view and links them so a statement reload
 * also reaches the balance change. Moving both views to a selected day depends on the session's
 * access level and, under server rules, on each tab's right.
 */
#include "BankViews.h"

#include "BalansChangeView.h"
#include "BankLinesView.h"
#include "shell/Session.h"

BankViews::BankViews(Connection *connection, const Session &session, QObject *parent)
    : QObject(parent), m_session(session), m_lines(new BankLinesView(connection, this)),
      m_balans(new BalansChangeView(connection, session, this))
{
    m_lines->setBalansChangeView(m_balans);
}

bool BankViews::SelectDay(const QDate &day)
{
    // A zero or negative access level leaves both views untouched and reports false.
    if (m_session.AccessLevel <= 0)
        return false;
    // Where the server enforces the rights, a view whose tab is hidden is not read.
    const bool rules = m_session.ServerRules;
    m_lines->state().BankPeriodStart = day;
    m_lines->state().BankPeriodEnd = day;
    // Without server rules both views always reload; with them, each view reloads only when its
    // tab right is set.
    if (!rules || m_session.rights.BankDataTab)
        m_lines->ButBankReloadClick();
    m_balans->BalansDate = day;
    if (!rules || m_session.rights.BankBalansTab)
        m_balans->ReloadBalansChange();
    return true;
}
