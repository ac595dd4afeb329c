#pragma once

#include "printing/DayRegister.h"

#include <functional>

class DayData;
class QAction;
class QWidget;
class TFormMain;

// "Подробности": the printed day register of the branch on show. The view that shows the day
// says what it shows (its data sets and the captions beside them); this prints it.
namespace DayRegisterAction {

struct Source {
    const DayData *dayData = nullptr;
    DayRegister::Captions captions;
};

// Makes the window's DayReport if no print has made it yet.
void install(TFormMain &form);
// Refills the DayReport of `window` (made on first use) from `source` and opens its preview.
void preview(QWidget &window, const Source &source);
// Whenever `action` triggers, previews the register of what `source` gives at that moment. A
// null action is ignored.
void onAction(QAction *action, QWidget &window, std::function<Source()> source);

} // namespace DayRegisterAction
