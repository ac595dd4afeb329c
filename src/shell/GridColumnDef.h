#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// One column of a grid as plain data, built by a view's logic; the tab turns it into a grid column.
struct GridColumnDef {
    enum class Footer { None, StaticText, Sum, Average };
    enum class Fill { Default, White, MoneyGreen }; // MoneyGreen: RGB 192, 220, 192

    QString field = {};
    QString title = {}; // levels separated by '|'
    int width = 0; // designed pixels (the grid widens them for its font); 0 = the grid's default width
    QString displayFormat = {}; // empty = shown as delivered
    bool visible = true;
    bool readOnly = true;
    bool wordWrap = false;
    Footer footer = Footer::None;
    QString footerText = {}; // for Footer::StaticText
    Fill fill = Fill::Default;
    bool widthInPixels = false; // width measured in the grid's own font: the grid does not scale it
    QStringList pickTexts = {};      // texts shown for the stored values below (a drop-down list)
    QVariantList pickValues = {};
};
