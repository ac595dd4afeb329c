#include "RightsView.h"

#include "shell/MainTabs.h"
#include "shell/Session.h"

#include <QAbstractItemView>
#include <QTabWidget>

void RightsView::setPageVisible(QWidget *page, bool visible)
{
    if (!page || !page->parentWidget())
        return;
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
    if (auto *view = qobject_cast<QAbstractItemView *>(grid))
        view->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                             | QAbstractItemView::AnyKeyPressed);
    if (grid->metaObject()->indexOfProperty("readOnly") >= 0)
        grid->setProperty("readOnly", readOnly);
}

void RightsView::apply(QWidget *root, QTabWidget *pages, const Session &session)
{
    const Rights &r = session.rights;
    for (const TabInfo &tab : MainTabs::tabs()) {
        const int index = pages->indexOf(pages->findChild<QWidget *>(tab.name));
        if (index >= 0)
            pages->setTabVisible(index, MainTabs::visible(tab, r));
    }
    setPageVisible(root->findChild<QWidget *>(QStringLiteral("TabSheetDetailPlus")), r.PlusDataTab);
    setGridReadOnly(root->findChild<QWidget *>(QStringLiteral("DBGridEh1")), !r.EditPayData);
    setGridReadOnly(root->findChild<QWidget *>(QStringLiteral("DBGridEhDayIncome")), !r.EditPayData);
    for (const char *name : {"LabelLogKindLabel", "ComboBoxLogKind"})
        if (auto *w = root->findChild<QWidget *>(QString::fromLatin1(name)))
            w->setVisible(r.ServiceFlag);
}
