/*
 * Applies the session's rights to the main window in two passes. First, each MainTabs tab is shown
 * or hidden on the page control as MainTabs::visible decides. Then each entry of the local table
 * finds its control by object name, reads one bool of Rights through a pointer to member, and
 * applies its effect. Names that are not found are collected and returned rather than treated as
 * errors.
 */
#include "RightsView.h"

#include "components/ui/DataGrid.h"
#include "shell/MainTabs.h"
#include "shell/Session.h"

#include <QAbstractItemView>
#include <QTabWidget>

namespace {
enum class Effect { SubTab, EditableGrid, Visible };

struct NamedRight {
    const char *name;
    Effect effect;
    // This is a pointer to a bool member of Rights, so a table line names the right it reads, e.g.
    // &Rights::ServiceFlag.
    bool Rights::*right;
};

// Controls inside the tabs; the tabs themselves come from MainTabs.
const NamedRight namedRights[] = {
    {"TabSheetDetailPlus", Effect::SubTab, &Rights::PlusDataTab},
    {"DBGridEh1", Effect::EditableGrid, &Rights::EditPayData},
    {"DBGridEhDayIncome", Effect::EditableGrid, &Rights::EditPayData},
    {"LabelLogKindLabel", Effect::Visible, &Rights::ServiceFlag},
    {"ComboBoxLogKind", Effect::Visible, &Rights::ServiceFlag},
};
} // namespace

void RightsView::setPageVisible(QWidget *page, bool visible)
{
    if (!page || !page->parentWidget())
        return;
    // A page's parent is the tab widget's internal stack, so the tab widget is two levels up. A
    // page whose grandparent is not a QTabWidget is left alone.
    if (auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget())) {
        const int index = tabs->indexOf(page);
        if (index >= 0)
            tabs->setTabVisible(index, visible);
    }
}

void RightsView::setGridReadOnly(QWidget *grid, bool readOnly)
{
    if (!grid)
        return;
    // A DataGrid is handled through its own read-only flag; other item views fall back to their
    // edit triggers.
    if (auto *dataGrid = qobject_cast<DataGrid *>(grid)) {
        dataGrid->setReadOnly(readOnly);
        return;
    }
    // When editable, a double click, the edit key or any key press starts editing.
    if (auto *view = qobject_cast<QAbstractItemView *>(grid))
        view->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                             | QAbstractItemView::AnyKeyPressed);
}

QStringList RightsView::objectNames()
{
    QStringList names;
    for (const TabInfo &tab : MainTabs::tabs())
        names.append(tab.name);
    for (const NamedRight &n : namedRights)
        names.append(QString::fromLatin1(n.name));
    return names;
}

QStringList RightsView::apply(QWidget *root, QTabWidget *pages, const Session &session)
{
    QStringList missing;
    const Rights &r = session.rights;
    for (const TabInfo &tab : MainTabs::tabs()) {
        // findChild searches recursively, and indexOf of a null or foreign widget gives -1, which
        // marks the tab as missing.
        const int index = pages->indexOf(pages->findChild<QWidget *>(tab.name));
        if (index >= 0)
            pages->setTabVisible(index, MainTabs::visible(tab, r));
        else
            missing.append(tab.name);
    }
    for (const NamedRight &n : namedRights) {
        QWidget *w = root->findChild<QWidget *>(QString::fromLatin1(n.name));
        // A control that is not there yet is reported and skipped; the remaining entries are still
        // applied.
        if (!w) {
            missing.append(QString::fromLatin1(n.name));
            continue;
        }
        // Example: an EditableGrid entry with EditPayData false makes that grid read-only.
        const bool on = r.*(n.right);
        switch (n.effect) {
        case Effect::SubTab: setPageVisible(w, on); break;
        case Effect::EditableGrid: setGridReadOnly(w, !on); break;
        case Effect::Visible: w->setVisible(on); break;
        }
    }
    return missing;
}
