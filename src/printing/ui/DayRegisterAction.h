#pragma once

class TFormMain;

// "Подробности": the printed day register of the branch on show.
namespace DayRegisterAction {
void install(TFormMain &form);
// Refills the window's DayReport (made on first use) from the day on show and opens its preview.
void ActionPrintAdvDataExecute(TFormMain &form);
} // namespace DayRegisterAction
