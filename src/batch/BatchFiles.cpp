/*
 * Gives the tool's Russian wording for file failures. Write and read errno values map to fixed
 * reasons, and unknown ones fall back to a generic text. writeProblem checks a target before
 * anything is written: a directory target, a folder without write and search access, or an
 * existing file without write access each yield a reason, and an empty string means go ahead.
 */
#include "BatchFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace BatchFiles {

QString reason(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("нет такого каталога");
    case ENOTDIR:
        return QStringLiteral("часть пути не является каталогом");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись");
    case EROFS:
        return QStringLiteral("файловая система доступна только для чтения");
    case EISDIR:
        return QStringLiteral("это каталог");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("нет места на диске");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    default:
        return QStringLiteral("ошибка записи");
    }
}

QString readReason(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("нет такого файла");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на чтение");
    case EISDIR:
        return QStringLiteral("это каталог");
    default:
        return QStringLiteral("ошибка чтения");
    }
}

QString writeProblem(const QString &fileName)
{
    const QFileInfo file(fileName);
    if (file.isDir())
        return reason(EISDIR);
    // The exporters write a temporary file beside the target and rename it.
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    // Write and search access on the folder are needed to create the temporary file and rename it;
    // a missing folder gives ENOENT and so "нет такого каталога".
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return reason(errno);
    // An existing target must itself be writable; a new one needs only the folder.
    if (file.exists() && ::access(QFile::encodeName(file.absoluteFilePath()).constData(), W_OK) != 0)
        return reason(errno);
    return QString();
}

QString saveFailedText(const QString &fileName, const QString &reason)
{
    // The path is shown with the platform's separators.
    return QStringLiteral("Не удалось сохранить файл %1: %2.").arg(QDir::toNativeSeparators(fileName), reason);
}

} // namespace BatchFiles
