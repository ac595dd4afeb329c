#pragma once

class QTabWidget;
class QWidget;
struct Session;

// Shows what the user's rights allow: the tabs of the page control, the income sub-tab, the
// read-only state of the payment grids and the event log's category filter. Controls of tabs that
// are not there are skipped.
class RightsView
{
public:
    static void apply(QWidget *root, QTabWidget *pages, const Session &session);

    // Shows or hides the tab of `page` in whatever tab widget holds it.
    static void setPageVisible(QWidget *page, bool visible);
    // Makes a grid editable or read-only (item views directly, other grids by their readOnly property).
    static void setGridReadOnly(QWidget *grid, bool readOnly);
};
