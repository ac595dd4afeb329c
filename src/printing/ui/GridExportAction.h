#pragma once

class TFormMain;

// "Сохранить таблицу как...": the focused grid saved whole to a file.
namespace GridExportAction {
void install(TFormMain &form);
} // namespace GridExportAction
