/*
 * Prints one chart widget on a landscape page, either directly on a given printer or after a print
 * dialog.
 */
#include "ChartPrint.h"

#include "shell/ui/ModalRunner.h"

#include <QGraphicsView>
#include <QPainter>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

namespace ChartPrint {

bool printLandscape(QWidget &chart, QPrinter &printer)
{
    // The caller's orientation is saved and restored after painting, whether or not painting could
    // begin.
    const QPageLayout::Orientation previous = printer.pageLayout().orientation();
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    const bool ok = painter.begin(&printer);
    if (ok) {
        // The paint rectangle is read after the switch to landscape, so its width is the longer
        // side.
        const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
        const QRectF target(0, 0, page.width(), page.height());
        if (auto *view = qobject_cast<QGraphicsView *>(&chart)) {
            // The scene is drawn as vectors at the printer's resolution.
            view->render(&painter, target, view->viewport()->rect(), Qt::KeepAspectRatio);
        } else {
            // Other widgets are scaled uniformly to fit, and qMax guards against a zero-sized
            // widget. Example: a 6000 by 4000 pixel page and a 1200 by 800 widget give scale 5.
            const double scale = qMin(target.width() / qMax(1, chart.width()), target.height() / qMax(1, chart.height()));
            painter.scale(scale, scale);
            chart.render(&painter);
        }
        painter.end();
    }
    printer.setPageOrientation(previous);
    return ok;
}

void printWithDialog(QWidget &chart)
{
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog so that it opens in landscape.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, chart.window());
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    printLandscape(chart, printer);
}

} // namespace ChartPrint
