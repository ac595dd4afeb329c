#pragma once

#include "NamedColors.h"

#include <QString>

class IniFile;

// Pen styles numbered as the pen ini files store them.
enum class PenStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Clear = 5, InsideFrame = 6 };

// The attributes of a pen that ini files keep.
struct PenAttributes {
    int Width = 1;
    TColor Color = clBlack;
    PenStyle Style = PenStyle::Solid;
};

// Writes prefix + "Width", prefix + "Color" and prefix + "Style" as integers.
bool SavePenToIni(IniFile &ini, const QString &section, const QString &prefix, const PenAttributes &pen);
// Reads the same keys, each defaulting to the pen's current value.
void LoadPenFromIni(const IniFile &ini, const QString &section, const QString &prefix, PenAttributes &pen);

// Where a private-profile file name points: a bare name lives in the user's configuration folder
// (the folder is created when missing); a name with a folder part (".\Colors.INI") is taken as
// it stands, backslashes read as folder separators.
QString PrivateProfilePath(const QString &name);
