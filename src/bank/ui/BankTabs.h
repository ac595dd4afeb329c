#pragma once

#include <QObject>

class BalansChangeTab;
class BankInfoTab;
class BankViews;
class TFormMain;

// The two bank tabs of the main window over one BankViews: the statement lines and the balance
// change, refreshed together after each day selection.
class BankTabs : public QObject
{
    Q_OBJECT
public:
    // Makes both tabs (needs the form's data module), puts them into TabSheetBankInfo and
    // TabSheetBalansChange, registers their grids' layouts, what they print and the day
    // selection's refresh.
    static BankTabs *install(TFormMain &form);

    BankViews *views() const { return m_views; }
    BankInfoTab *infoTab() const { return m_info; }
    BalansChangeTab *balansTab() const { return m_balans; }

private:
    explicit BankTabs(TFormMain &form);
    void declarePrints(TFormMain &form);

    BankViews *m_views;
    BankInfoTab *m_info;
    BalansChangeTab *m_balans;
};
