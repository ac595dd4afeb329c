#pragma once

class TFormMain;

// The print actions of the grid views: each fills its print component's macros and opens the preview.
namespace GridPrintActions {
void install(TFormMain &form);
} // namespace GridPrintActions
