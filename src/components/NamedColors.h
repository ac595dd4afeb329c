#pragma once

#include <QtGlobal>

// A colour as the graph controls keep it and write it to ini files: 0x00BBGGRR (red in the low
// byte), written as a signed decimal number.
using TColor = qint32;

constexpr TColor ColorFromRgb(int r, int g, int b)
{
    return TColor((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF));
}
constexpr int ColorRed(TColor c) { return c & 0xFF; }
constexpr int ColorGreen(TColor c) { return (c >> 8) & 0xFF; }
constexpr int ColorBlue(TColor c) { return (c >> 16) & 0xFF; }

// The named colours of the components, with their usual RGB values.
constexpr TColor clBlack = ColorFromRgb(0, 0, 0);
constexpr TColor clMaroon = ColorFromRgb(128, 0, 0);
constexpr TColor clGreen = ColorFromRgb(0, 128, 0);
constexpr TColor clOlive = ColorFromRgb(128, 128, 0);
constexpr TColor clNavy = ColorFromRgb(0, 0, 128);
constexpr TColor clPurple = ColorFromRgb(128, 0, 128);
constexpr TColor clTeal = ColorFromRgb(0, 128, 128);
constexpr TColor clGray = ColorFromRgb(128, 128, 128);
constexpr TColor clSilver = ColorFromRgb(192, 192, 192);
constexpr TColor clRed = ColorFromRgb(255, 0, 0);
constexpr TColor clLime = ColorFromRgb(0, 255, 0);
constexpr TColor clYellow = ColorFromRgb(255, 255, 0);
constexpr TColor clBlue = ColorFromRgb(0, 0, 255);
constexpr TColor clFuchsia = ColorFromRgb(255, 0, 255);
constexpr TColor clAqua = ColorFromRgb(0, 255, 255);
constexpr TColor clWhite = ColorFromRgb(255, 255, 255);
constexpr TColor clMoneyGreen = ColorFromRgb(192, 220, 192);
constexpr TColor clSkyBlue = ColorFromRgb(166, 202, 240);
constexpr TColor clCream = ColorFromRgb(255, 251, 240);
constexpr TColor clMedGray = ColorFromRgb(160, 160, 164);
