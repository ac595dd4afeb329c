#pragma once

#include "BatchViews.h"
#include "printing/GridExport.h"

#include <QString>
#include <QVector>
#include <memory>
#include <vector>

class BatchProgress;

// Writes grids to one file through the program's exporters and printer: one grid by
// GridExport::save, several as sheets of one workbook (or one after another), a PDF through the
// grid printer with each grid from a new page. Throws BatchError when the file cannot be written.
namespace BatchOutput {

struct Sheet {
    const GridSource *source = nullptr;
    QString title; // printed above the grid
    QString documentName = {}; // the PDF's title when first; empty: the source's name
};

GridPrintOptions printOptions(const QString &title, const QString &documentName);

// Grid sources over loaded view grids (kept by the caller while the sheets are written).
std::vector<std::unique_ptr<GridSource>> sources(const QVector<BatchViews::Grid> &grids);

void write(const QVector<Sheet> &sheets, const QString &fileName, ExportFormat format, BatchProgress &progress);
void write(const QVector<BatchViews::Grid> &grids, const QString &fileName, ExportFormat format,
           BatchProgress &progress);

} // namespace BatchOutput
