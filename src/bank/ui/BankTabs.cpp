#include "BankTabs.h"

#include "BalansChangeTab.h"
#include "BankInfoTab.h"
#include "bank/BankViews.h"
#include "shell/ui/TFormMain.h"

BankTabs::BankTabs(TFormMain &form)
    : QObject(&form), m_views(new BankViews(&form.dataModule()->SQLConnection1(), form.session(), this)),
      m_info(new BankInfoTab(*m_views->lines())), m_balans(new BalansChangeTab(*m_views->balans()))
{
}

BankTabs *BankTabs::install(TFormMain &form)
{
    if (!form.dataModule())
        return nullptr;
    auto *tabs = new BankTabs(form);
    form.installTabContent(QStringLiteral("TabSheetBankInfo"), tabs->m_info);
    form.installTabContent(QStringLiteral("TabSheetBalansChange"), tabs->m_balans);
    form.PanelBalansTopResize();
    BankViews *views = tabs->m_views;
    const Session &session = form.session();
    form.dayRefreshers().add(DaySelection::Refresh::BankViews,
                             [views, &session] { views->SelectDay(session.CurrentDay); });
    return tabs;
}
