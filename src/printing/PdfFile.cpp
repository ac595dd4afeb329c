/*
 * Writes a PDF through QSaveFile, so the target file is replaced only when painting succeeds and
 * the commit works; on any failure the temporary output is discarded.
 */
#include "PdfFile.h"

#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

namespace PdfFile {

bool write(const QString &fileName, const QString &title, int resolution,
           const std::function<bool(QPdfWriter &pdf, QString *error)> &paint, QString *error)
{
    QString reason;
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        // Fonts and painting need the GUI application object (the offscreen platform will do).
        return fail(QStringLiteral("Печать в PDF недоступна без графической подсистемы."));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, file.errorString()));
    bool ok = false;
    {
        // The writer lives in its own scope so that it is destroyed before the file is cancelled
        // or committed.
        QPdfWriter pdf(&file);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Quillary"));
        pdf.setResolution(resolution);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        ok = paint(pdf, &reason);
    }
    if (!ok) {
        file.cancelWriting();
        // reason stays empty unless paint set it, so a plain cancel returns false with an empty
        // error.
        return fail(reason);
    }
    if (!file.commit())
        return fail(QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, file.errorString()));
    if (error)
        error->clear();
    return true;
}

} // namespace PdfFile
