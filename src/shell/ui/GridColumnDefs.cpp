/*
 * Converts the view's column definitions into DataGrid columns and wires grids to layout
 * persistence and cell hints. The functions it registers or installs hold a QPointer, so they do
 * nothing once the grid is destroyed.
 */
#include "GridColumnDefs.h"

#include "components/ui/DataGrid.h"
#include "data/DataSet.h"
#include "data/IniFile.h"
#include "shell/GridLayoutRegistry.h"

#include <QPointer>

GridColumn GridColumnDefs::toColumn(const GridColumnDef &def)
{
    GridColumn c;
    c.field = def.field;
    c.title = def.title;
    c.width = def.width;
    c.widthInPixels = def.widthInPixels;
    c.displayFormat = def.displayFormat;
    c.visible = def.visible;
    c.readOnly = def.readOnly;
    c.wordWrap = def.wordWrap;
    // A pick list is set only when it has texts; the values are taken as given beside them.
    if (!def.pickTexts.isEmpty())
        c.pickList = PickList{def.pickTexts, def.pickValues};
    switch (def.footer) {
    case GridColumnDef::Footer::None:
        c.footer = FooterKind::None;
        break;
    case GridColumnDef::Footer::StaticText:
        c.footer = FooterKind::Text;
        // Only a static text footer carries its text.
        c.footerText = def.footerText;
        break;
    case GridColumnDef::Footer::Sum:
        c.footer = FooterKind::Sum;
        break;
    case GridColumnDef::Footer::Average:
        c.footer = FooterKind::Average;
        break;
    }
    switch (def.fill) {
    // The default fill leaves the column's background as GridColumn sets it.
    case GridColumnDef::Fill::Default:
        break;
    case GridColumnDef::Fill::White:
        c.background = Qt::white;
        break;
    case GridColumnDef::Fill::MoneyGreen:
        c.background = QColor(192, 220, 192);
        break;
    }
    return c;
}

void GridColumnDefs::setColumns(DataGrid &grid, const QVector<GridColumnDef> &defs)
{
    // Existing columns are dropped first, so defs alone define the grid's columns, in their order.
    grid.clearColumns();
    for (const GridColumnDef &def : defs)
        grid.addColumn(toColumn(def));
}

void GridColumnDefs::keepWidths(GridLayoutRegistry &registry, DataGrid *grid)
{
    QPointer<DataGrid> g(grid);
    // The section name passed by the registry is not used here; the grid's own saveLayout and
    // restoreLayout handle the file.
    registry.add(
        grid->objectName(),
        [g](IniFile &file, const QString &) {
            if (g)
                g->saveLayout(file);
        },
        [g](const IniFile &file, const QString &) {
            if (g)
                g->restoreLayout(file, DataGrid::Widths);
        });
}

void GridColumnDefs::hintFullText(DataGrid &grid, const QStringList &fields)
{
    QPointer<DataGrid> g(&grid);
    grid.setHintHandler([g, fields](int row, const QString &field) {
        // Another field, a destroyed grid or a grid without a data set gives an empty hint; field
        // names match ignoring case.
        if (!g || !g->dataSet() || !fields.contains(field, Qt::CaseInsensitive))
            return QString();
        // Blanks around the value are trimmed from the hint.
        return g->dataSet()->value(row, field).toString().trimmed();
    });
}
