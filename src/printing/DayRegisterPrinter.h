#pragma once

#include "DayRegister.h"
#include "GridSource.h"

#include <QVector>
#include <memory>

class QPagedPaintDevice;

// Prints the day register as a banded report on A4 with 10 mm margins, in the device's
// orientation: the title band, the bank lines, the start total with the column heads, the payment
// lines (long texts wrap within their cells; blank items are empty lines without borders), the
// totals with the signatures, the continuation header on every page but the first when the table
// has more than 15 items, and "Страница N" on every page. Lays out first, then paints.
class DayRegisterPrinter
{
public:
    explicit DayRegisterPrinter(const DayRegisterData &data);
    ~DayRegisterPrinter();

    // False when cancelled through progress or when the device cannot be painted on.
    bool print(QPagedPaintDevice &device, const WorkProgress &progress = {});
    int pageCount() const; // of the last print

    // The register as a PDF file; false with a reason in error.
    static bool printToPdf(const DayRegisterData &data, const QString &fileName, QString *error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
