#include "DayRegisterAction.h"

#include "shell/ui/TFormMain.h"

namespace DayRegisterAction {

void install(TFormMain &form)
{
    Q_UNUSED(form);
}

} // namespace DayRegisterAction
