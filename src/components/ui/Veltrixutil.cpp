/*
 * Converts the QPen to PenAttributes for saving; loading starts from the pen's current attributes,
 * so absent keys keep them, then converts back.
 */
#include "Veltrixutil.h"

#include "ColorConvert.h"
#include "components/PenIni.h"

bool SavePenToIni(IniFile &ini, const QString &section, const QString &prefix, const QPen &pen)
{
    return SavePenToIni(ini, section, prefix, FromQPen(pen));
}

void LoadPenFromIni(const IniFile &ini, const QString &section, const QString &prefix, QPen &pen)
{
    PenAttributes attributes = FromQPen(pen);
    LoadPenFromIni(ini, section, prefix, attributes);
    pen = ToQPen(attributes);
}
