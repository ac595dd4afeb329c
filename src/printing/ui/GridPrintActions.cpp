#include "GridPrintActions.h"

#include "shell/ui/TFormMain.h"

namespace GridPrintActions {

void install(TFormMain &form)
{
    Q_UNUSED(form);
}

} // namespace GridPrintActions
