#pragma once

#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <optional>

// How a grid is printed: the texts above and below it (macros already replaced), margins,
// fitting, fonts, page header and footer, orientation.
struct GridPrintOptions {
    QString title;             // above the grid on the first page
    bool titleIsRich = false;  // rich text composed by the program (values in it escaped)
    QString afterGrid;         // below the grid on the last page
    bool afterGridIsRich = false;
    QMarginsF marginsMm = QMarginsF(2, 2, 2, 2);
    bool fitToPageWidth = false;      // column widths scaled so the grid fills the page width
    bool optimalColumnWidths = false; // widths from the printed texts before fitting
    QString fontFamily;               // print font of the grid; empty = the application's
    QString pageHeader;               // on every page, above the grid
    QFont pageHeaderFont;
    QString pageFooter; // on every page, "&[Page]" and "&[Pages]" replaced; empty = none
    // The page orientation; unset leaves the device's as it is.
    std::optional<QPageLayout::Orientation> orientation;
    QString documentName;
};
