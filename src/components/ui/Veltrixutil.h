#pragma once

#include <QString>

class IniFile;
class QPen;

// A pen's width, colour and style under prefix + "Width", "Color" and "Style", as integers.
bool SavePenToIni(IniFile &ini, const QString &section, const QString &prefix, const QPen &pen);
// Reads the three keys, each defaulting to the pen's current value, and sets them on the pen.
void LoadPenFromIni(const IniFile &ini, const QString &section, const QString &prefix, QPen &pen);
