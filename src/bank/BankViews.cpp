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
    if (m_session.AccessLevel <= 0)
        return false;
    m_lines->state().BankPeriodStart = day;
    m_lines->state().BankPeriodEnd = day;
    m_lines->ButBankReloadClick();
    m_balans->BalansDate = day;
    m_balans->ReloadBalansChange();
    return true;
}
