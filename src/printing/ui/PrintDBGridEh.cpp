/*
 * A print component holds one grid's options, title and after-grid templates and macro values, and
 * opens the shared preview for that grid. resolvedOptions merges these at the moment of preview: a
 * plain title that is set wins over the macro-expanded rich template. The painter takes a copy of
 * those options but reads the grid again on every repaint.
 */
#include "PrintDBGridEh.h"

#include "DataGridSource.h"
#include "TPrintPreview.h"
#include "components/ui/DataGrid.h"
#include "printing/GridPrinter.h"

#include <QWidget>

PrintDBGridEh::PrintDBGridEh(const QString &name, DataGrid *grid, QObject *parent) : QObject(parent), m_grid(grid)
{
    setObjectName(name);
    m_options.documentName = name;
}

GridPrintOptions PrintDBGridEh::resolvedOptions() const
{
    GridPrintOptions o = m_options;
    if (!m_titleText.isEmpty()) {
        o.title = m_titleText;
        o.titleIsRich = false;
    } else {
        o.title = PrintMacros::applyRich(m_titleTemplate, m_macros);
        o.titleIsRich = true;
    }
    o.afterGrid = PrintMacros::applyRich(m_afterTemplate, m_macros);
    o.afterGridIsRich = true;
    return o;
}

DataGrid *PrintDBGridEh::grid() const
{
    return m_grid;
}

void PrintDBGridEh::preview(QWidget *parent, std::optional<QPageLayout::Orientation> orientation)
{
    if (!m_grid)
        return;
    const GridPrintOptions options = resolvedOptions();
    // The preview repaints later, after orientation or page setup changes. If the grid is deleted
    // by then, the painter returns false instead of reading it.
    QPointer<DataGrid> guard(m_grid);
    TPrintPreview::run(parent, TPrintPreview::defaultTitle(), options.documentName, orientation,
                       [guard, options](QPagedPaintDevice &device, const WorkProgress &progress) {
                           if (!guard)
                               return false;
                           const DataGridSource source(*guard);
                           GridPrintOptions o = options;
                           o.orientation.reset(); // the preview's printer keeps what the user set
                           return GridPrinter(source, o).print(device, progress);
                       });
}
