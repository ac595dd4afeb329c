#include "GridPrintActions.h"

#include "TFormPreview.h"
#include "shell/ui/TFormMain.h"

namespace GridPrintActions {

TFormPreview *FormPreview(TFormMain &form)
{
    return TFormPreview::find(form);
}

PrintDBGridEh *PrintDBGridEhBudMonth(TFormMain &form)
{
    const TFormPreview *components = FormPreview(form);
    return components ? components->PrintDBGridEhBudMonth : nullptr;
}

void install(TFormMain &form)
{
    TFormPreview::of(form);
}

} // namespace GridPrintActions
