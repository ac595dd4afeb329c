#pragma once

#include "components/FooterCalc.h"
#include "components/PickList.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

// One column of a DataGrid, defined in code. An aggregate, so columns read as
//   grid->addColumn({.field = "PAY_SUM", .title = "Сумма", .width = 142,
//                    .displayFormat = "### ### ##0.00", .footer = FooterKind::Sum});
struct GridColumn {
    QString field = {};
    QString title = {};                   // "|" separates title levels, the upper one first
    int width = 0;                        // designed pixels (see DataGrid::scaledWidth); 0 = wide
                                          // enough for the title (at least 64)
    QString displayFormat = {};           // FormatFloat format of numbers (cells and footer)
    Qt::Alignment alignment = {};         // horizontal; none = numbers right, everything else left
    bool visible = true;
    bool readOnly = false;
    bool wordWrap = false;                // wrap long text (always on when rows have several lines)
    QColor background = {};               // invalid = the grid's
    QColor textColor = {};                // invalid = the grid's
    std::optional<QFont> font = {};       // none = the grid's
    FooterKind footer = FooterKind::None;
    QString footerText = {};              // FooterKind::Text
    QString footerField = {};             // field summed or averaged; empty = the column's own
    PickList pickList = {};               // drop-down editor: texts shown, values stored
    bool verticalTitle = false;           // the lowest title level written upwards
    int tag = 0;                          // free for the owner (sort marks and the like)
    bool widthInPixels = false;           // width measured in the grid's own font: used unscaled
};
