#pragma once

#include <QByteArray>
#include <QDate>

class QIODevice;

// Writes a load script (SQL text) that fills an existing, empty register database (the schema and
// its upgrades) with a demo company: its units, banks, cost items, users, limits of the bank
// balances, and every working day of a fixed period with registers, balances, bank statements,
// plans, cash orders and sales. The same options always
// give the same bytes.
class DemoGenerator
{
public:
    // Registration code of the head company (unit "AP"), the program's compiled-in MainOKPO.
    static constexpr int MainOkpo = 305012;

    struct Options {
        quint64 seed = 1;
        bool large = false; // 64 units over 2004-2006 instead of 11 units over the first half of 2006
    };

    DemoGenerator();
    explicit DemoGenerator(const Options &options);

    QDate firstDay() const;
    QDate lastDay() const;

    void write(QIODevice *out) const;
    QByteArray generate() const;

private:
    Options m_options;
};
