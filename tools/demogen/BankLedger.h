#pragma once

#include "Rng.h"
#include "SqlSink.h"

#include <QDate>

class DemoWorld;
struct DemoParty;

// The company's bank accounts: writes the statement lines (BankPayReg) and the start-of-day
// balances (BankBalans), and keeps every balance consistent with the lines.
class BankLedger
{
public:
    BankLedger(DemoWorld &world, SqlSink &sink, quint64 seed);

    // Writes the balances at the start of `day` for the accounts of units still working.
    void openDay(const QDate &day);

    void receive(int account, const DemoParty &from, qint64 kopecks, const QString &reason,
                 const QString &docNum, int accessLevel = -1);
    // Returns the line's document number.
    QString pay(int account, const DemoParty &to, qint64 kopecks, const QString &reason, int accessLevel = -1);
    // A second line of a payment the bank made in two parts: document "<docNum>/2", its time and
    // access from a stream of its own, so that the other lines stay as they were.
    void payRest(int account, const DemoParty &to, qint64 kopecks, const QString &reason, const QString &docNum);
    // A payment the bank joined into another's line: takes the draws and the document number its
    // own line would have taken, so that the other lines stay as they were; writes nothing.
    void skipLine(int account, int accessLevel);
    // Between two of the company's accounts: one line on each side's statement, same document.
    void transfer(int from, int to, qint64 kopecks, const QString &reason);
    // The day's fee line for every account that paid something.
    void chargeFees();

    void flush();
    qint64 lineCount() const { return m_lines.rowCount(); }

private:
    void line(int account, const DemoParty &agent, qint64 plus, qint64 minus, const QString &reason,
              const QString &docNum, int accessLevel, Rng *rng = nullptr);
    int defaultAccess(int account, Rng &rng);

    DemoWorld &m_world;
    Rng m_rng;
    Rng m_restRng;
    QDate m_day;
    double m_recTimeDay = 0;
    QVector<qint64> m_paidToday;
    InsertBuffer m_lines;
    InsertBuffer m_balances;
};
