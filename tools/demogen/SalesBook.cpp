/*
 * Simulates each plant's daily trade with its customers. Shipments raise a customer's debt and
 * payments lower it. Units in the sales reports get rows in sales and balances in sales_saldo, and
 * every payment goes to the BankLedger as a receipt on one of the unit's accounts. Debts live in
 * the DemoWorld's customers and carry over between calls, so each run continues from the previous
 * one. expectedSales gives the mean value shipped, without drawing from the stream.
 */
#include "SalesBook.h"

#include "BankLedger.h"
#include "DemoWorld.h"

namespace {
QString u(const char *text) { return QString::fromUtf8(text); }

// Kopecks per tonne of a customer's assortment at the day's price level.
qint64 pricePerTonne(const QDate &day, const DemoCustomer &c)
{
    // At level 1000 and 100 percent this is 220000 kopecks, or 2200 hryvnias a tonne.
    return qint64(2200) * 100 * DemoWorld::priceLevel(day) / 1000 * c.pricePercent / 100;
}

QString vatNote(qint64 kopecks)
{
    // A sum that includes 20% VAT holds one sixth of itself as VAT: 90000 kopecks gives 15000,
    // shown as 150.00.
    const qint64 vat = kopecks / 6;
    return u(", в т.ч. НДС 20% - %1.%2 грн.").arg(vat / 100).arg(vat % 100, 2, 10, QLatin1Char('0'));
}
} // namespace

SalesBook::SalesBook(DemoWorld &world, SqlSink &sink, BankLedger &ledger, quint64 seed)
    : m_world(world),
      m_ledger(ledger),
      m_rng(seed, 30),
      m_sales(sink, QStringLiteral("sales"),
              QStringLiteral("PlantPrefix, PAY_DATE, CustomerOKPO, CustomerName, ShipCount, ShipSum, PaySum")),
      m_saldo(sink, QStringLiteral("sales_saldo"),
              QStringLiteral("PlantPrefix, CustomerOKPO, CustomerName, RepYear, RepMonth, Debet, Kredit"))
{
}

qint64 SalesBook::expectedSales(const QDate &day, int unit) const
{
    qint64 total = 0;
    for (const DemoCustomer &c : m_world.units[unit].customers)
        total += qint64(c.kgPerDay) * c.shipPercent / 100 * pricePerTonne(day, c) / 1000;
    return total;
}

qint64 SalesBook::run(const QDate &day, int unitIndex)
{
    DemoUnit &unit = m_world.units[unitIndex];
    qint64 received = 0;
    for (DemoCustomer &c : unit.customers) {
        qint64 kg = 0, shipped = 0, paid = 0;
        if (m_rng.percent(c.shipPercent)) {
            kg = qint64(c.kgPerDay) * m_rng.range(60, 140) / 100;
            shipped = kg * pricePerTonne(day, c) / 1000;
            c.debt += shipped;
        }
        const qint64 daily = qint64(c.kgPerDay) * pricePerTonne(day, c) / 1000;
        if (c.prepays) {
            // Prepayers pay half the time unless they are already two days ahead. They pay 3 to 6
            // days' worth, rounded up to the next 100 hryvnias: 28600 daily with a draw of 3 gives
            // 90000.
            if (c.debt > -2 * daily && m_rng.percent(50))
                paid = (daily * m_rng.range(3, 6) / 10000 + 1) * 10000; // whole hundreds of hryvnias
        } else if (c.debt > 100 && m_rng.percent(c.payPercent)) {
            paid = c.debt * m_rng.range(40, 100) / 100;
        }
        c.debt -= paid;
        if (unit.sales && (kg > 0 || paid > 0))
            m_sales.add(SqlValues()
                            .text(unit.code)
                            .date(day)
                            .digits(c.party.okpo)
                            .text(c.party.shortName)
                            .number(double(kg) / 1000.0)
                            .money(shipped)
                            .money(paid));
        if (paid == 0)
            continue;
        // Most customers pay to the account the plant works with the head company through.
        int account = unit.mainAccount;
        if (m_rng.percent(35))
            account = m_rng.pick(unit.accounts);
        const QString invoice = QString::number(m_rng.range(1, 3999));
        const QString date = day.addDays(-m_rng.range(0, 6)).toString(QStringLiteral("dd.MM.yyyy"));
        QString reason;
        if (c.prepays)
            reason = u("Предоплата за хлебобулочные изделия по счету №%1 от %2").arg(invoice, date);
        else if (c.party.mfo == 804013)
            reason = u("Оплата за хлеб по договору №%1 от %2 (бюджетные средства)").arg(invoice, date);
        else
            reason = u("Оплата за хлебобулочные изделия согласно накладной №%1 от %2").arg(invoice, date);
        m_ledger.receive(account, c.party, paid, reason + vatNote(paid), QString::number(m_rng.range(1, 2999)));
        received += paid;
    }
    return received;
}

void SalesBook::writeSaldo(const QDate &day)
{
    for (const DemoUnit &unit : m_world.units) {
        // Closed units and units outside the sales reports are skipped, and customers with a zero
        // balance get no row.
        if (!unit.sales || !unit.activeOn(day))
            continue;
        for (const DemoCustomer &c : unit.customers) {
            if (c.debt == 0)
                continue;
            m_saldo.add(SqlValues()
                            .text(unit.code)
                            .digits(c.party.okpo)
                            .text(c.party.shortName)
                            .integer(day.year())
                            .integer(day.month())
                            .money(qMax<qint64>(c.debt, 0))
                            .money(qMax<qint64>(-c.debt, 0)));
        }
    }
}

void SalesBook::flush()
{
    m_sales.flush();
    m_saldo.flush();
}
