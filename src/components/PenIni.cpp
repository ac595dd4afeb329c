/*
 * Stores a pen as three integer keys named by a prefix, and finds the file a private-profile name
 * refers to.
 */
#include "PenIni.h"

#include "data/IniFile.h"

#include <QDir>
#include <QStandardPaths>

bool SavePenToIni(IniFile &ini, const QString &section, const QString &prefix, const PenAttributes &pen)
{
    bool ok = ini.writeInteger(section, prefix + QStringLiteral("Width"), pen.Width);
    // ok sits on the right of &&, so every key is still written after an earlier write fails.
    ok = ini.writeInteger(section, prefix + QStringLiteral("Color"), pen.Color) && ok;
    ok = ini.writeInteger(section, prefix + QStringLiteral("Style"), int(pen.Style)) && ok;
    return ok;
}

void LoadPenFromIni(const IniFile &ini, const QString &section, const QString &prefix, PenAttributes &pen)
{
    pen.Width = ini.readInteger(section, prefix + QStringLiteral("Width"), pen.Width);
    pen.Color = ini.readInteger(section, prefix + QStringLiteral("Color"), pen.Color);
    const int style = ini.readInteger(section, prefix + QStringLiteral("Style"), int(pen.Style));
    // A stored style outside Solid..InsideFrame is ignored and the pen keeps its current style.
    if (style >= int(PenStyle::Solid) && style <= int(PenStyle::InsideFrame))
        pen.Style = PenStyle(style);
}

QString PrivateProfilePath(const QString &name)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A name with any folder part is returned unchanged, so a relative one resolves against the
    // current folder.
    if (path.contains(QLatin1Char('/')))
        return path;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    return QDir(folder).filePath(path);
}
