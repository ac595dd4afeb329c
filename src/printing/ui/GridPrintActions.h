#pragma once

class TFormMain;
class TFormPreview;
class PrintDBGridEh;
class QString;

// The print components of the main window's grid views. Each view makes its component and
// connects its print action itself (PrintableView); nothing here knows a view.
namespace GridPrintActions {
// Makes the window's print components if no view has made them yet.
void install(TFormMain &form);
// The window's print components (nullptr before install or the first view's component).
TFormPreview *FormPreview(TFormMain &form);
// The window's component named `name` (nullptr until its view made it).
PrintDBGridEh *component(TFormMain &form, const QString &name);
} // namespace GridPrintActions
