/*
 * Holds the fixed table of main window tabs. Each entry has an object name, a caption with a
 * mnemonic, a pointer to the Rights member that shows it, and a print action name, which is empty
 * for the log and sales tabs. find looks a tab up by name, visible reads its right from a Rights
 * value, and plainCaption strips the leading number and the ampersand for display.
 */
#include "MainTabs.h"

#include "Session.h"

#include <QRegularExpression>

const QVector<TabInfo> &MainTabs::tabs()
{
    // The list is built once on the first call, and find returns pointers into it that stay valid
    // for the program's life. Both budget tabs follow the BudgetTab right.
    static const QVector<TabInfo> list{
        {QStringLiteral("TabSheetStartMoney"), QStringLiteral("&1 Остатки на начало дня"), &Rights::StartMoneyTab,
         QStringLiteral("ActionPrintOstatok")},
        {QStringLiteral("TabSheetMoneyMove"), QStringLiteral("&2 Движение за день"), &Rights::MoneyMoveTab,
         QStringLiteral("ActionPrintMoneyMove")},
        {QStringLiteral("TabSheetPayData"), QStringLiteral("&3 Подробности"), &Rights::PayDataTab,
         QStringLiteral("ActionPrintAdvData")},
        {QStringLiteral("TabSheetBankInfo"), QStringLiteral("&4 Банковксие выписки"), &Rights::BankDataTab,
         QStringLiteral("ActionPrintBankLines")},
        {QStringLiteral("TabSheetBalansChange"), QStringLiteral("&5 Изменения баланса"), &Rights::BankBalansTab,
         QStringLiteral("ActionPrintBalans")},
        {QStringLiteral("TabSheetBudget"), QStringLiteral("&6 Бюджет"), &Rights::BudgetTab,
         QStringLiteral("ActionPrintBudget")},
        {QStringLiteral("TabSheetLog"), QStringLiteral("&7 Журнал работы"), &Rights::LogTab, QString()},
        {QStringLiteral("TabSheetCashReport"), QStringLiteral("&8 Отчет по кассе"), &Rights::CashReportTab,
         QStringLiteral("ActionPrintCashReport")},
        {QStringLiteral("TabSheetBudMonth"), QStringLiteral("&9 Платежный календарь"), &Rights::BudgetTab,
         QStringLiteral("ActionPrintBudMonth")},
        {QStringLiteral("TabSheetSales"), QStringLiteral("Продажи"), &Rights::SalesReportTab, QString()},
    };
    return list;
}

const TabInfo *MainTabs::find(const QString &name)
{
    for (const TabInfo &tab : tabs())
        if (tab.name == name)
            return &tab;
    return nullptr;
}

bool MainTabs::visible(const TabInfo &tab, const Rights &rights)
{
    // Reads the member of rights that tab.right points to.
    return rights.*(tab.right);
}

QString MainTabs::plainCaption(const QString &name)
{
    const TabInfo *tab = find(name);
    if (!tab)
        return QString();
    // For example, "&1 Остатки на начало дня" loses "&1 " and becomes "Остатки на начало дня",
    // while "Продажи" has no number and stays as it is.
    static const QRegularExpression number(QStringLiteral("^&?\\d+\\s+"));
    QString caption = tab->caption;
    caption.remove(number);
    caption.remove(QLatin1Char('&'));
    return caption;
}
