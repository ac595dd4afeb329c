#pragma once

#include "BankLedger.h"
#include "DemoWorld.h"
#include "RegisterDay.h"
#include "Rng.h"

#include <memory>

class CashDesk;
class RegisterWriter;
class SalesBook;

// Plays the company's working days one after another. Each unit plans its register against the
// money it has at the start of the day (what it cannot afford is forbidden), the head company
// collects surpluses and tops up units running dry, and the approved payments become bank lines.
// Customers, cash desks and the written rows are left to SalesBook, CashDesk and RegisterWriter.
class DaySimulation
{
public:
    DaySimulation(DemoWorld &world, SqlSink &sink, quint64 seed);
    ~DaySimulation();

    void run(const QDate &day);
    void finish();

private:
    QString fill(const char *pattern);
    QString monthText(int offset) const;
    qint64 scaled(int minUah, int maxUah, int size);
    int chooseAccount(int unit, qint64 sum);
    void plan(RegisterLine &row, int unit);

    void planHelp();
    void planPayments(int unit, RegisterDay &day, const QVector<DemoCatalog::Payment> &payments, int maxRows);
    void planBranch(int unit, RegisterDay &day);
    void planHead(RegisterDay &day);
    void fillUp(int unit, RegisterDay &day, int incomes);
    // Books the head company's receipts of the day; returns how many receipts the register leaves
    // to the bank statements.
    int receiveOutsideMoney(RegisterDay &day);
    void execute(int unit, const RegisterDay &day);
    QString reason(const RegisterLine &row) const;
    int headAccount(int bank, const char *prefix) const;

    DemoWorld &m_world;
    Rng m_rng;
    Rng m_matchRng; // how the bank and the requisites differ from the register (statement matching)
    BankLedger m_ledger;
    InsertBuffer m_requisites;
    SqlSink &m_sink;
    QStringList m_decisions; // matching decisions of earlier months, written after the lines
    QDate m_day;
    QVector<RegisterDay> m_units;
    QVector<qint64> m_start;     // balances at the start of the day
    QVector<qint64> m_projected; // start balances less the payments planned so far
    QVector<qint64> m_help;      // money the head company sends each unit today
    QDate m_lastWorkingDay;
    QVector<DemoCatalog::Payment> m_plantPayments, m_headPayments;
    std::unique_ptr<RegisterWriter> m_writer;
    std::unique_ptr<CashDesk> m_cash;
    std::unique_ptr<SalesBook> m_sales;
};
