#pragma once

#include "components/ui/GridColumn.h"
#include "shell/GridColumnDef.h"

#include <QStringList>
#include <QVector>

class DataGrid;
class GridLayoutRegistry;

// Turns the column definitions a view's logic builds into the columns of a DataGrid, and keeps a
// grid's column widths in the layout file.
class GridColumnDefs
{
public:
    static GridColumn toColumn(const GridColumnDef &def);
    // Replaces the grid's columns.
    static void setColumns(DataGrid &grid, const QVector<GridColumnDef> &defs);
    // Registers the grid under its objectName: widths are saved and restored, visibility stays
    // with the view (columns the view hides or shows by its state).
    static void keepWidths(GridLayoutRegistry &registry, DataGrid *grid);
    // The whole text of a cell of `fields` as its hint, for texts and codes cut off by the width.
    static void hintFullText(DataGrid &grid, const QStringList &fields);
};
