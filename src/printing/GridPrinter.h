#pragma once

#include "GridPrintOptions.h"
#include "GridSource.h"

#include <QVector>
#include <memory>

class QPagedPaintDevice;

// One grid of a document printed from several grids; each starts on a new page.
struct GridPrintJob {
    const GridSource *source = nullptr;
    GridPrintOptions options;
};

// Prints a grid on pages: the title above it on the first page, the title rows (all levels)
// repeated on every page, the rows, the footer row and the text after the grid on the last page,
// the page header and footer ("Страница N из M") on every page. Lays out first, then paints.
class GridPrinter
{
public:
    GridPrinter(const GridSource &source, const GridPrintOptions &options);
    ~GridPrinter();

    // Paints every page on the device (a QPrinter of the preview or a QPdfWriter); the device's
    // page layout is used as it is, the orientation of the options set first when given.
    // False when cancelled through progress or when the device cannot be painted on.
    bool print(QPagedPaintDevice &device, const WorkProgress &progress = {});
    int pageCount() const; // of the last print

    // The whole grid as a PDF file; false with a reason in error (empty when cancelled).
    static bool printToPdf(const GridSource &source, const GridPrintOptions &options, const QString &fileName,
                           const WorkProgress &progress = {}, QString *error = nullptr);

    // Several grids into one PDF file, each from a new page (the first job's orientation).
    static bool printToPdf(const QVector<GridPrintJob> &jobs, const QString &fileName,
                           const WorkProgress &progress = {}, QString *error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
