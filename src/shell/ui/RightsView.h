#pragma once

#include <QStringList>

class QTabWidget;
class QWidget;
struct Session;

// Shows what the user's rights allow, from one table of named controls: the tabs of the page
// control, the income sub-tab, the read-only state of the payment grids and the event log's
// category filter. The actions follow their own rules (ActionRules) on every update.
class RightsView
{
public:
    // Applies the table under `root`; returns the names of the table that are not there (a tab's
    // controls exist only once its feature is installed).
    static QStringList apply(QWidget *root, QTabWidget *pages, const Session &session);

    // The names the table expects under a window with every feature installed.
    static QStringList objectNames();

    // Shows or hides the tab of `page` in whatever tab widget holds it.
    static void setPageVisible(QWidget *page, bool visible);
    // Makes a grid (a DataGrid or another item view) editable or read-only.
    static void setGridReadOnly(QWidget *grid, bool readOnly);
};
