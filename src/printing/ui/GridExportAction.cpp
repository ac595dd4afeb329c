#include "GridExportAction.h"

#include "shell/ui/TFormMain.h"

namespace GridExportAction {

void install(TFormMain &form)
{
    Q_UNUSED(form);
}

} // namespace GridExportAction
