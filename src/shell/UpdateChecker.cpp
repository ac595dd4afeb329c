/*
 * Checks for an update at start-up. The path is made into a folder, the descriptor there is read
 * for a release, and the starter is called only for a strictly newer release with an executable
 * updater file.
 */
#include "UpdateChecker.h"

#include "ReleaseVersion.h"
#include "data/IniFile.h"

#include <QFileInfo>
#include <QProcess>

QString UpdateChecker::updateFolder(const QString &updatePath)
{
    if (updatePath.endsWith(QLatin1Char('/')))
        return updatePath;
    // A delimiter written the Windows way is the folder's end too, not part of a file name.
    if (updatePath.endsWith(QLatin1Char('\\')))
        return updatePath.chopped(1) + QLatin1Char('/');
    return updatePath + QLatin1Char('/');
}

bool UpdateChecker::CheckForUpdate(const QString &updatePath, int installedHigh, int installedLo,
                                   const QString &workingDirectory, const Starter &starter)
{
    if (updatePath.isEmpty())
        return false;
    const QString folder = updateFolder(updatePath);
    const IniFile descriptor(folder + QStringLiteral("Quillary.INI"));
    // The installed release is the default for both keys, so a missing descriptor or key reads as
    // the same release and no update follows.
    const int high = descriptor.readInteger(QStringLiteral("main"), QStringLiteral("VersionHigh"), installedHigh);
    const int lo = descriptor.readInteger(QStringLiteral("main"), QStringLiteral("VersionLo"), installedLo);
    // Installed 2.33 and a descriptor naming 2.5 give 2033 against 2005, which is not newer.
    if (!ReleaseVersion::isNewer(high, lo, installedHigh, installedLo))
        return false;
    const QFileInfo updater(folder + QStringLiteral("updater.EXE"));
    if (!updater.isFile() || !updater.isExecutable())
        return false;
    // An empty starter counts as not started.
    return starter && starter(updater.absoluteFilePath(), workingDirectory);
}

bool UpdateChecker::startDetached(const QString &program, const QString &workingDirectory)
{
    return QProcess::startDetached(program, QStringList(), workingDirectory);
}
