#pragma once

class TFormMain;
class TFormPreview;
class PrintDBGridEh;

// The print actions of the grid views: each fills its print component's macros and titles from
// the view's controls, sets the orientation and opens the preview.
namespace GridPrintActions {
void install(TFormMain &form);
// The components installed on the window (nullptr before install).
TFormPreview *FormPreview(TFormMain &form);
PrintDBGridEh *PrintDBGridEhBudMonth(TFormMain &form);
} // namespace GridPrintActions
