/*
 * Creates the shared BankViews and the two tab widgets over it, installs the tabs into the main
 * form, declares the print actions of both grids, and registers a day refresher that moves both
 * views to the session's current day. Construction goes only through install, which returns null
 * when the form has no data module.
 */
#include "BankTabs.h"

#include "BalansChangeTab.h"
#include "BankInfoTab.h"
#include "bank/BankViews.h"
#include "printing/ui/PrintDBGridEh.h"
#include "printing/ui/PrintableView.h"
#include "shell/ui/LinkLabel.h"
#include "shell/ui/TFormMain.h"

#include <QLabel>

// The tabs get no parent here; install hands them to the form.
BankTabs::BankTabs(TFormMain &form)
    : QObject(&form), m_views(new BankViews(&form.dataModule()->SQLConnection1(), form.session(), this)),
      m_info(new BankInfoTab(*m_views->lines())), m_balans(new BalansChangeTab(*m_views->balans()))
{
}

void BankTabs::declarePrints(TFormMain &form)
{
    // Plain widget pointers are copied so the print lambdas do not capture this object.
    BankInfoTab *info = m_info;
    PrintDBGridEh *lines = PrintableView::component(form, QStringLiteral("PrintDBGridEhBankLines"),
                                                    info->DBGridEhBankPayRep(), 2);
    lines->options().pageHeader = QStringLiteral("Банковские выписки");
    lines->options().pageHeaderFont = QFont(QStringLiteral("Times New Roman"), 16);
    PrintableView::onAction(form.action(QStringLiteral("ActionPrintBankLines")), form, [info, lines] {
        // The title is the caption's text at the moment of printing, not at declaration.
        return PrintableView::Print{lines, {}, info->LabelBankLinesCaption()->text(), QPageLayout::Landscape};
    });

    BalansChangeTab *balans = m_balans;
    PrintDBGridEh *change = PrintableView::component(form, QStringLiteral("PrintDBGridEhBalansChange"),
                                                     balans->DBGridEhBalansChange(), 2);
    PrintableView::onAction(form.action(QStringLiteral("ActionPrintBalans")), form, [balans, change] {
        // The holder label is hidden on screen but still supplies its text here, joined to the day
        // caption by "\n\r".
        const QString title = balans->LabelBankBalansDay()->text() + QStringLiteral("\n\r") +
                              balans->LabelBankBalansHolder()->text();
        return PrintableView::Print{change, {}, title, QPageLayout::Landscape};
    });
}

BankTabs *BankTabs::install(TFormMain &form)
{
    if (!form.dataModule())
        return nullptr;
    auto *tabs = new BankTabs(form);
    form.installTabContent(QStringLiteral("TabSheetBankInfo"), tabs->m_info);
    form.installTabContent(QStringLiteral("TabSheetBalansChange"), tabs->m_balans);
    // Called once the balance tab is in its sheet, so the combo gets its first position.
    form.PanelBalansTopResize();
    tabs->declarePrints(form);
    BankViews *views = tabs->m_views;
    const Session &session = form.session();
    form.dayRefreshers().add(DaySelection::Refresh::BankViews,
                             [views, &session] { views->SelectDay(session.CurrentDay); });
    return tabs;
}
