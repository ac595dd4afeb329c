#pragma once

#include "Rng.h"
#include "SqlSink.h"

#include <QDate>
#include <QHash>

class BankLedger;
class DemoWorld;

// The units' cash desks: the cash in hand at the start of each day (cashstartsum) and the day's
// incoming and outgoing cash orders (cashorderlist). Takings are paid into the bank and cash is
// drawn from it, so the statements show both.
class CashDesk
{
public:
    CashDesk(DemoWorld &world, SqlSink &sink, BankLedger &ledger, quint64 seed);

    void run(const QDate &day, int unit, bool payDay);

    void flush();

private:
    void order(int unit, bool incoming, const char *sko, const char *account, const QString &agent,
               qint64 kopecks);
    QString person();

    DemoWorld &m_world;
    BankLedger &m_ledger;
    Rng m_rng;
    QDate m_day;
    InsertBuffer m_orders;
    InsertBuffer m_start;
    QHash<int, int> m_year;
};
