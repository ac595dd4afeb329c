#pragma once

#include "ActionRules.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Every action of the main window with its caption, hint, keys and enabling rule, and where the
// tool bar and the menus put them.
struct ActionInfo
{
    QString name;
    QString caption;
    QString hint;
    QStringList keys; // portable key texts ("F1", "Ctrl+F1")
    ActionRule rule = ActionRule::Always;
    bool checkable = false;
    bool checked = false;
};

// One entry of a menu: an action name, "-" for a separator, or a submenu.
struct MenuInfo
{
    QString caption;
    QStringList items;           // action names and "-"
    QVector<MenuInfo> submenus;  // appended after the items
};

class ActionCatalog
{
public:
    static const QVector<ActionInfo> &actions();
    static const ActionInfo *find(const QString &name);

    // The tool bar from left to right: action names, "-" for a separator and "ToolButton2" for
    // the print button that follows the shown tab.
    static QStringList toolBar();
    // The action the print button starts with.
    static QString initialPrintAction() { return QStringLiteral("ActionPrintMoneyMove"); }

    // The menu bar in order.
    static const QVector<MenuInfo> &menus();
};
