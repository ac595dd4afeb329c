/*
 * Thin lookups over the window's TFormPreview. install makes it if it is absent. FormPreview and
 * component only look it up, and give nullptr while nothing has made it.
 */
#include "GridPrintActions.h"

#include "TFormPreview.h"
#include "shell/ui/TFormMain.h"

namespace GridPrintActions {

TFormPreview *FormPreview(TFormMain &form)
{
    return TFormPreview::find(form);
}

PrintDBGridEh *component(TFormMain &form, const QString &name)
{
    const TFormPreview *components = FormPreview(form);
    return components ? components->component(name) : nullptr;
}

void install(TFormMain &form)
{
    TFormPreview::of(form);
}

} // namespace GridPrintActions
