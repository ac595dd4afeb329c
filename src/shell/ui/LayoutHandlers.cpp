/*
 * Keeps two combos placed inside their panels as the panels resize. The handler object filters the
 * panels' events. On each resize it finds the panel and its combo by object name under the root,
 * then stretches or moves the combo. watchPanels only hooks the panels that exist when it is
 * called, so it must be called again after new panels appear. While either widget is absent, the
 * handlers do nothing.
 */
#include "LayoutHandlers.h"

#include "shell/ScreenCentre.h"

#include <QEvent>
#include <QWidget>

namespace {
QWidget *child(QWidget *root, const char *name)
{
    return root->findChild<QWidget *>(QString::fromLatin1(name));
}
} // namespace

// Parenting the handler to the root ties its lifetime to the window it watches.
LayoutHandlers::LayoutHandlers(QWidget *root) : QObject(root), m_root(root) {}

void LayoutHandlers::watchPanels()
{
    for (const char *name : {"PanelComboBox", "PanelBalansTop"})
        if (QWidget *panel = child(m_root, name)) {
            // Removing the filter before installing it leaves a panel with this one filter,
            // however often watchPanels runs.
            panel->removeEventFilter(this);
            panel->installEventFilter(this);
        }
}

void LayoutHandlers::PanelComboBoxResize()
{
    QWidget *panel = child(m_root, "PanelComboBox");
    QWidget *combo = child(m_root, "ComboBoxPlantName");
    if (!panel || !combo)
        return;
    // Example: a panel 300 wide gives the combo x = 10 and width 280, so a 10-pixel margin is left
    // on each side; the combo's y and height are unchanged.
    combo->setGeometry(10, combo->y(), panel->width() - 20, combo->height());
}

void LayoutHandlers::PanelBalansTopResize()
{
    QWidget *panel = child(m_root, "PanelBalansTop");
    QWidget *combo = child(m_root, "ComboBoxBankBalansHolder");
    if (!panel || !combo)
        return;
    // Only the x coordinate comes from centredOrigin, given the panel's and the combo's widths;
    // the combo keeps its y.
    combo->move(centredOrigin(panel->width(), combo->width()), combo->y());
}

bool LayoutHandlers::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched->objectName() == QLatin1String("PanelComboBox"))
            PanelComboBoxResize();
        else if (watched->objectName() == QLatin1String("PanelBalansTop"))
            PanelBalansTopResize();
    }
    // The base result is returned, so the event is never consumed and the panel still handles its
    // own resize.
    return QObject::eventFilter(watched, event);
}
