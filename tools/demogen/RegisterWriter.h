#pragma once

#include "RegisterDay.h"
#include "Rng.h"
#include "SqlSink.h"

#include <QDate>

// Writes what the units deliver for a day: the register (daydata) with its approval marks, the
// start balances with the expected income (startmoney), the day's constants (constlog), the daily
// plan (BudCalendar), and the loader's event log records.
class RegisterWriter
{
public:
    RegisterWriter(const DemoWorld &world, SqlSink &sink, quint64 seed);

    void writeDay(const QDate &day, int unit, const RegisterDay &registerDay, const QVector<qint64> &startBalances);
    void writePlan(const QDate &day, int unit, qint64 expectedSales);
    void writeLoadLog(const QDate &day);
    void flush();

private:
    const DemoWorld &m_world;
    Rng m_rng;
    const QVector<DemoCatalog::Payment> m_plantPayments, m_headPayments;
    InsertBuffer m_daydata, m_startmoney, m_constlog, m_plan, m_worklog;
};
