/*
 * Prints the kept register through a fresh DayRegisterPrinter and records its page count, even
 * when the print fails or is cancelled.
 */
#include "DayReport.h"

#include "DayRegisterPrinter.h"

DayReport::DayReport(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("FormDayReport"));
}

bool DayReport::print(QPagedPaintDevice &device, const WorkProgress &progress)
{
    DayRegisterPrinter printer(m_data);
    const bool ok = printer.print(device, progress);
    m_pages = printer.pageCount();
    return ok;
}
