#pragma once

class TFormMain;

// "Подробности": the printed day register of the branch on show.
namespace DayRegisterAction {
void install(TFormMain &form);
} // namespace DayRegisterAction
