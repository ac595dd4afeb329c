#pragma once

#include <QString>

// What the tool says about files it writes: one line in Russian, whatever the C library's or
// Qt's language.
namespace BatchFiles {

// Why `fileName` cannot be written, found before any byte is written; empty when nothing stands
// in the way.
QString writeProblem(const QString &fileName);

// The reason for an errno value of a failed write, and of a failed read.
QString reason(int error);
QString readReason(int error);

// "Не удалось сохранить файл X: reason."
QString saveFailedText(const QString &fileName, const QString &reason);

} // namespace BatchFiles
