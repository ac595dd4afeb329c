/*
 * Saves the focused data grid to a file, and the file's extension picks the format. The action
 * wired by install finds the grid with focus. ExportGridToFile then asks for a name in a
 * non-native save dialog whose filters come from exportFilters, and puts back the working
 * directory afterwards. It passes a DataGridSource to GridExport::save, with PDF options sized to
 * the grid and a delayed progress window. A failure that was not a cancel shows one error message.
 */
#include "GridExportAction.h"

#include "DataGridSource.h"
#include "TPrintPreview.h"
#include "components/ui/DataGrid.h"
#include "printing/GridExport.h"
#include "shell/MessageService.h"
#include "shell/ui/ModalRunner.h"
#include "shell/ui/TFormMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSize>

namespace GridExportAction {

namespace {
// Descriptions and patterns alternate after splitting on '|': four pairs, each pattern in upper
// case.
const QString DialogFilter = QStringLiteral(
    "Web-страница ( *.htm)|*.HTM|Текстовые файлы (*.txt)|*.TXT|RTF файл (*.RTF)|*.RTF|Excel файл (*.xls)|*.XLS");

DataGrid *focusedGrid(QWidget *window)
{
    // The application's focus widget comes first, so a grid focused anywhere wins over the one
    // last focused inside window.
    if (DataGrid *grid = DataGrid::fromWidget(QApplication::focusWidget()))
        return grid;
    return window ? DataGrid::fromWidget(window->focusWidget()) : nullptr;
}

// The grid on A4 at full width: turned to landscape when its columns are wider than a portrait
// page allows (at 96 pixels to the inch), numbered "Страница N из M".
GridPrintOptions pdfOptions(const GridSource &source)
{
    GridPrintOptions options;
    options.fitToPageWidth = true;
    options.pageFooter = QStringLiteral("Страница &[Page] из &[Pages]");
    options.documentName = source.name();
    // Column widths are summed in pixels and turned into millimetres at 96 per inch. For example,
    // 1000 px gives about 264.6 mm, which is wider than A4's 210 mm less both margins, so the page
    // turns landscape.
    int width = 0;
    for (int c = 0; c < source.columnCount(); ++c)
        width += source.width(c);
    const double portraitMm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter).width()
                              - options.marginsMm.left() - options.marginsMm.right();
    options.orientation = width / 96.0 * 25.4 > portraitMm ? QPageLayout::Landscape : QPageLayout::Portrait;
    return options;
}
} // namespace

QStringList exportFilters()
{
    // "Description|*.EXT" pairs; the patterns match either case, as on the original's file system.
    QStringList filters;
    const QStringList parts = DialogFilter.split(QLatin1Char('|'));
    // i + 1 < size stops at the last whole pair. For example, "Текстовые файлы (*.txt)" and
    // "*.TXT" become "Текстовые файлы (*.txt) (*.txt *.TXT)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters.append(QStringLiteral("%1 (%2 %3)").arg(parts[i], parts[i + 1].toLower(), parts[i + 1]));
    filters << QStringLiteral("Excel 2007 (*.xlsx *.XLSX)") << QStringLiteral("CSV (*.csv *.CSV)")
            << QStringLiteral("PDF (*.pdf *.PDF)");
    return filters;
}

void ExportGridToFile(DataGrid &grid, QWidget *parent)
{
    const QString current = QDir::currentPath();
    QFileDialog dialog(parent, QStringLiteral("Сохранить таблицу как..."));
    dialog.setObjectName(QStringLiteral("SaveDialogEhExport"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails); // the descriptions as they are, without our patterns
    dialog.setNameFilters(exportFilters());
    dialog.setDefaultSuffix(QStringLiteral("HTM"));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        // A name typed without extension gets the chosen type's.
        const int star = filter.lastIndexOf(QLatin1String("*."));
        if (star >= 0)
            dialog.setDefaultSuffix(filter.mid(star + 2).chopped(1));
    });
    const int answer = ModalRunner::exec(dialog);
    // The dialog can change the process's current directory, so it is set back whether or not the
    // user accepted.
    QDir::setCurrent(current);
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();
    const ExportFormat format = GridExport::formatForFile(fileName);
    if (format == ExportFormat::None)
        return;

    const DataGridSource source(grid);
    QString error;
    bool cancelled = false;
    bool saved = false;
    {
        WorkProgressWindow progress(parent, QStringLiteral("Сохранение таблицы..."));
        saved = GridExport::save(source, fileName, format, pdfOptions(source), progress.callback(), &error, &cancelled);
    } // the progress window is gone before a message shows
    // Only a failure not flagged as cancelled reports. An empty error falls back to the generic
    // message naming the file.
    if (!saved && !cancelled)
        Messages().error(error.isEmpty() ? QStringLiteral("Не удалось записать файл %1.").arg(fileName) : error);
}

void ActionDBGridExportExecute(QWidget *window)
{
    DataGrid *grid = focusedGrid(window);
    if (!grid) {
        Messages().error(QStringLiteral("Выберите таблицу для экспорта."));
        return;
    }
    ExportGridToFile(*grid, window);
}

void install(TFormMain &form)
{
    QAction *action = form.action(QStringLiteral("ActionDBGridExport"));
    if (!action)
        return;
    // The form is the connection's context, so the slot is dropped when the form is destroyed.
    QObject::connect(action, &QAction::triggered, &form, [&form] { ActionDBGridExportExecute(&form); });
}

} // namespace GridExportAction
