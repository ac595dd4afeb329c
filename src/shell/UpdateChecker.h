#pragma once

#include <QString>
#include <functional>

// The update check of the start-up: a shared update folder holds a descriptor "Quillary.INI"
// (keys VersionHigh, VersionLo of section "main") and the program "updater.EXE". When the
// descriptor names a newer release, the updater is started detached and the program must end.
class UpdateChecker
{
public:
    // Starts `program` detached with `workingDirectory`; true when it started.
    using Starter = std::function<bool(const QString &program, const QString &workingDirectory)>;

    // Returns true when the updater was started. Nothing is reported on the way: a missing
    // folder, descriptor or updater means "no update".
    static bool CheckForUpdate(const QString &updatePath, int installedHigh, int installedLo,
                               const QString &workingDirectory, const Starter &starter = startDetached);

    // The update folder: `updatePath` with a trailing path delimiter.
    static QString updateFolder(const QString &updatePath);

    // QProcess::startDetached without arguments, in `workingDirectory`.
    static bool startDetached(const QString &program, const QString &workingDirectory);
};
