#pragma once

#include <QString>
#include <QVector>

struct Rights;

// The tabs of the main window's page control, in order, with the right that shows each and the
// print action the tool bar's print button takes while it is shown.
struct TabInfo
{
    QString name;
    QString caption;
    bool Rights::*right;
    QString printAction; // empty: the button keeps its action
};

class MainTabs
{
public:
    static const QVector<TabInfo> &tabs();
    // The info of tab `name`, or null.
    static const TabInfo *find(const QString &name);
    static bool visible(const TabInfo &tab, const Rights &rights);
    // The caption of tab `name` as a title: without its mnemonic and its number ("&1 Остатки на
    // начало дня" gives "Остатки на начало дня"); empty for an unknown tab.
    static QString plainCaption(const QString &name);
    // The tab shown as designed.
    static QString designedActivePage() { return QStringLiteral("TabSheetPayData"); }
};
