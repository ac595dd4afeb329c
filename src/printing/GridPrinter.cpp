#include "GridPrinter.h"

#include <QPagedPaintDevice>

struct GridPrinter::Impl {
    const GridSource &source;
    GridPrintOptions options;
    int pages = 0;
};

GridPrinter::GridPrinter(const GridSource &source, const GridPrintOptions &options)
    : d(new Impl{source, options})
{
}

GridPrinter::~GridPrinter() = default;

bool GridPrinter::print(QPagedPaintDevice &, const WorkProgress &)
{
    return false;
}

int GridPrinter::pageCount() const
{
    return d->pages;
}

bool GridPrinter::printToPdf(const GridSource &, const GridPrintOptions &, const QString &, const WorkProgress &,
                             QString *error)
{
    if (error)
        *error = QStringLiteral("Печать в PDF недоступна.");
    return false;
}

bool GridPrinter::printToPdf(const QVector<GridPrintJob> &, const QString &, const WorkProgress &, QString *error)
{
    if (error)
        *error = QStringLiteral("Печать в PDF недоступна.");
    return false;
}
