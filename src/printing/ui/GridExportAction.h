#pragma once

#include <QStringList>

class DataGrid;
class QWidget;
class TFormMain;

// "Сохранить таблицу как...": the focused grid saved whole to a file.
namespace GridExportAction {
void install(TFormMain &form);

// The grid that has the focus (the application's focus widget, else the window's) saved to a
// file; without one "Выберите таблицу для экспорта.".
void ActionDBGridExportExecute(QWidget *window);

// Asks for the file (SaveDialogEhExport) and saves the grid in the format of its extension; any
// other extension saves nothing. The current directory is the same afterwards.
void ExportGridToFile(DataGrid &grid, QWidget *parent);

// The name filters of SaveDialogEhExport.
QStringList exportFilters();
} // namespace GridExportAction
