#pragma once

#include "DayRegister.h"
#include "GridSource.h"

#include <QObject>

class QPagedPaintDevice;

// The day register the main window keeps (objectName "FormDayReport"); each print refills it
// from the day on show.
class DayReport : public QObject
{
    Q_OBJECT
public:
    explicit DayReport(QObject *parent = nullptr);

    void refill(const DayRegisterData &data) { m_data = data; }
    const DayRegisterData &data() const { return m_data; }
    QString title() const { return m_data.title(); }

    bool print(QPagedPaintDevice &device, const WorkProgress &progress = {});
    int pageCount() const { return m_pages; } // of the last print

private:
    DayRegisterData m_data;
    int m_pages = 0;
};
