#pragma once

#include "printing/GridSource.h"

#include <QStringList>
#include <QVector>

// What a grid export is measured against: the grid's shown texts, fetched once beforehand, written
// plainly to the same kind of file, with no per-cell conversion beyond the file's own encoding.
namespace GridReference {

struct Texts {
    int rows = 0;
    int columns = 0;
    QStringList titles;  // one per column, the levels as they stand
    QVector<QString> cells; // row * columns + column
    QStringList footer;
};

Texts collect(const GridSource &source);
// Writes the texts to fileName the plain way for the extension (pdf, txt, csv, htm, rtf, xls, xlsx).
void write(const Texts &texts, const QString &extension, const QString &fileName);
// What the reference of the extension is, for the benchmark's output.
const char *describe(const QString &extension);

} // namespace GridReference
