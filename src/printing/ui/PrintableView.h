#pragma once

#include "printing/PrintMacros.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <functional>
#include <optional>

class DataGrid;
class PrintDBGridEh;
class QAction;
class QObject;
class QWidget;

// How a view prints its grids: it makes a print component for each grid (options, title
// templates) and hands over the action that prints it; when the action triggers, the view says
// what prints now. Printing knows neither the views nor their controls.
namespace PrintableView {

// One print of a view, with the values of the moment.
struct Print {
    PrintDBGridEh *component = nullptr; // nothing prints without one
    PrintMacroList macros;              // replaced in the component's templates
    QString titleText;                  // a plain title instead of the template, when not empty
    std::optional<QPageLayout::Orientation> orientation; // unset: the printer keeps the user's
};

// A print component for `grid` named `name` (also the print job's name), margins of `marginMm`
// on every side. It is kept with the print components of `window` (`TFormPreview`, made on
// first use) and owned by them, or by `owner` when given.
PrintDBGridEh *component(QWidget &window, const QString &name, DataGrid *grid, qreal marginMm,
                         QObject *owner = nullptr);

// Whenever `action` triggers, previews over `window` what `print` gives. A null action is
// ignored (a window without that menu item).
void onAction(QAction *action, QWidget &window, std::function<Print()> print);

// A title template: the lines centred in Times New Roman with their sizes, small empty lines
// around them. The texts are escaped; macros in them stay replaceable.
struct TitleLine {
    QString text;
    int points;
};
QString titleHtml(const QList<TitleLine> &lines, int emptyBefore = 1);

// The page footer "Страница N из M" of the print options.
QString pageOfPages();

} // namespace PrintableView
