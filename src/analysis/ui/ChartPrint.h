#pragma once

class QPrinter;
class QWidget;

// Printing of one chart on a landscape page; there is no print subsystem for charts yet.
namespace ChartPrint {

// Paints the chart scaled onto the page in landscape; the printer's orientation is restored
// afterwards. Returns false when the printer cannot be painted on.
bool printLandscape(QWidget &chart, QPrinter &printer);

// Asks for the printer, then prints as above.
void printWithDialog(QWidget &chart);

} // namespace ChartPrint
