/*
 * Creates one QAction per ActionCatalog entry as a child of the main window and keys it by object
 * name in m_actions. The menu bar and tool bar are then built by looking up the names in the
 * catalog's lists. The constructor's order is needed: the actions must exist before buildMenus and
 * buildToolBar look them up. update later enables each action by its ActionRules rule for the
 * session, and hides it too where the rule asks. Icons come from the window's current style.
 */
#include "MainActions.h"

#include "shell/ActionCatalog.h"
#include "shell/Session.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {
// Tool bar pictures from the style; the program ships no image files.
QIcon iconFor(const QString &name, QStyle *style)
{
    // The static table is built on the first call; names that are not in it and do not start with
    // ActionPrint get no icon.
    static const QHash<QString, QStyle::StandardPixmap> icons{
        {QStringLiteral("ActionDaySelect"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("ActionOstCheck"), QStyle::SP_ArrowUp},
        {QStringLiteral("ActionAdvQuery"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("ActionSendMessage"), QStyle::SP_MessageBoxInformation},
        {QStringLiteral("ActionHelpOnWork"), QStyle::SP_DialogHelpButton},
        {QStringLiteral("ActionHelpAbout"), QStyle::SP_MessageBoxQuestion},
        {QStringLiteral("ActionExit"), QStyle::SP_DialogCloseButton},
        {QStringLiteral("ActionLogin"), QStyle::SP_DriveNetIcon},
        {QStringLiteral("ActionDBGridExport"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("ActionDeleteDay"), QStyle::SP_TrashIcon},
        {QStringLiteral("ActionReloadBudMonth"), QStyle::SP_BrowserReload},
    };
    // Every name starting with ActionPrint gets the file icon. This is checked before the table,
    // so print actions need no table entries.
    if (name.startsWith(QLatin1String("ActionPrint")))
        return style->standardIcon(QStyle::SP_FileIcon);
    const auto it = icons.constFind(name);
    // An unknown name yields an empty QIcon, and the action then shows its text alone.
    return it == icons.constEnd() ? QIcon() : style->standardIcon(*it);
}

void addItems(QMenu *menu, const MenuInfo &info, const QHash<QString, QAction *> &actions)
{
    for (const QString &item : info.items) {
        // A lone "-" in an item list stands for a separator, not an action name.
        if (item == QLatin1String("-"))
            menu->addSeparator();
        else
            menu->addAction(actions.value(item));
    }
    // Submenus are appended after all of their parent's items and filled recursively from the same
    // action table.
    for (const MenuInfo &sub : info.submenus)
        addItems(menu->addMenu(sub.caption), sub, actions);
}
} // namespace

MainActions::MainActions(QMainWindow *window)
{
    for (const ActionInfo &info : ActionCatalog::actions()) {
        auto *a = new QAction(info.caption, window);
        a->setObjectName(info.name);
        // Without a hint, the tooltip is the caption with its '&' mnemonic marks removed, e.g.
        // "&Exit" gives "Exit".
        a->setToolTip(info.hint.isEmpty() ? QString(info.caption).remove(QLatin1Char('&')) : info.hint);
        // The hint is a tooltip only: the status bar stays without text.
        QList<QKeySequence> keys;
        for (const QString &k : info.keys)
            keys.append(QKeySequence(k, QKeySequence::PortableText));
        a->setShortcuts(keys);
        a->setCheckable(info.checkable);
        a->setChecked(info.checked);
        a->setIcon(iconFor(info.name, window->style()));
        // Adding the action to the window lets its shortcuts work even when it sits in no visible
        // menu or tool bar.
        window->addAction(a);
        m_actions.insert(info.name, a);
    }
    // Menus and the tool bar are built only after every action exists, because both look actions
    // up by name.
    buildMenus(window);
    buildToolBar(window);
}

void MainActions::buildMenus(QMainWindow *window)
{
    QMenuBar *bar = window->menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    for (const MenuInfo &info : ActionCatalog::menus()) {
        QMenu *menu = bar->addMenu(info.caption);
        addItems(menu, info, m_actions);
    }
}

void MainActions::buildToolBar(QMainWindow *window)
{
    m_toolBar = new QToolBar(window);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // With its toggle action disabled, the tool bar cannot be hidden from the context menu;
    // ActionShowToolbar governs its visibility.
    m_toolBar->toggleViewAction()->setEnabled(false);
    window->addToolBar(Qt::TopToolBarArea, m_toolBar);
    for (const QString &item : ActionCatalog::toolBar()) {
        if (item == QLatin1String("-")) {
            m_toolBar->addSeparator();
        } else if (item == QLatin1String("ToolButton2")) {
            // The print slot is a tool button, not a plain action, so that its default action can
            // be swapped per tab.
            m_printButton = new QToolButton(m_toolBar);
            m_printButton->setObjectName(QStringLiteral("ToolButton2"));
            m_printButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            m_printButton->setIconSize(QSize(32, 32));
            // The button starts on the catalog's initial print action until a tab with its own
            // print action is shown.
            m_printButton->setDefaultAction(m_actions.value(ActionCatalog::initialPrintAction()));
            m_toolBar->addWidget(m_printButton);
        } else {
            m_toolBar->addAction(m_actions.value(item));
        }
    }
}

void MainActions::update(const Session &session) const
{
    for (const ActionInfo &info : ActionCatalog::actions()) {
        QAction *a = m_actions.value(info.name);
        // Each catalog action is looked up by name, so update relies on the constructor having
        // made every one of them.
        const bool on = ActionRules::enabled(info.rule, session);
        a->setEnabled(on);
        if (ActionRules::hiddenWhenDisabled(info.rule))
            a->setVisible(on);
    }
}
