#pragma once

#include <QString>
#include <functional>

class QPdfWriter;

namespace PdfFile {

// Paints a new PDF file: `paint` sets the writer's pages up and paints them. The file appears only
// when complete; a painter that stops (a cancel) leaves any earlier file as it was. False with a
// reason in error, or with error empty when the painter stopped without one.
bool write(const QString &fileName, const QString &title, int resolution,
           const std::function<bool(QPdfWriter &pdf, QString *error)> &paint, QString *error = nullptr);

} // namespace PdfFile
