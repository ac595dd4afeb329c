#pragma once

#include <QHash>
#include <QString>

class QAction;
class QMainWindow;
class QToolBar;
class QToolButton;
struct Session;

// The main window's actions (ActionList1), its menu bar and its tool bar, built from the catalog.
class MainActions
{
public:
    // Creates every action as a child of `window`, the menus and the tool bar ToolBar1 with the
    // print button ToolButton2.
    explicit MainActions(QMainWindow *window);

    QAction *action(const QString &name) const { return m_actions.value(name); }
    QToolBar *toolBar() const { return m_toolBar; }
    QToolButton *printButton() const { return m_printButton; }

    // Enables (and, where the rule says so, shows) every action by its rule.
    void update(const Session &session) const;

private:
    void buildMenus(QMainWindow *window);
    void buildToolBar(QMainWindow *window);

    QHash<QString, QAction *> m_actions;
    QToolBar *m_toolBar = nullptr;
    QToolButton *m_printButton = nullptr;
};
