#pragma once

#include "Rng.h"
#include "SqlSink.h"

#include <QDate>

class BankLedger;
class DemoWorld;

// Customers of the bread plants: daily shipments and payments (sales), the money they send to
// the plants' accounts, and their balances at the start of each month (sales_saldo).
class SalesBook
{
public:
    SalesBook(DemoWorld &world, SqlSink &sink, BankLedger &ledger, quint64 seed);

    // Ships and collects for one unit; returns what the customers paid into its accounts.
    qint64 run(const QDate &day, int unit);
    // Bread one unit is expected to sell in a day at the day's prices, in kopecks.
    qint64 expectedSales(const QDate &day, int unit) const;
    void writeSaldo(const QDate &day);

    void flush();

private:
    DemoWorld &m_world;
    BankLedger &m_ledger;
    Rng m_rng;
    InsertBuffer m_sales;
    InsertBuffer m_saldo;
};
