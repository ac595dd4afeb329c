#pragma once

#include "components/LevelTime.h"
#include "components/NamedColors.h"

#include <QFont>
#include <QPen>
#include <QStringList>

#include <array>

// How the level graph draws: everything the painter reads besides the data and the axes.
struct LevelGraphLook {
    QPen BorderPen;
    TColor BackColor = clSilver;
    TColor GraphBackColor = clWhite;
    bool ShowScaleY = true;
    bool ShowScaleX = true;
    bool ShowCursor = false;
    bool ShowBorder = false;
    QPen CursorPen;
    bool Transparent = false;
    std::array<QPen, 16> GraphPens;
    bool MinXLabel = false;
    bool MaxXLabel = false;
    QPen LabelNetPen;
    QFont XScaleFont;
    QFont YScaleFont;
    // Fonts draw in a colour of their own.
    TColor XScaleFontColor = clBlack;
    TColor YScaleFontColor = clBlack;
    QString ScaleXFormat = QStringLiteral("hh:mm");
    bool MultiScaleMode = false;
    TDateTime WinLeftLimit = 0;
    TDateTime WinRightLimit = 0;
    bool WinLeftLimitOK = false;
    bool WinRightLimitOK = false;
    QPen WinLimitsPen;
    TColor AlarmColor = clRed;
    bool ShowRightScale = false;
    double RightYMin = 0;
    double RightScaleStep = 0;
    QFont LegendFont;
    TColor LegendFontColor = clBlack;
    QStringList LegendStrings;
    bool ShowLegend = false;
};
