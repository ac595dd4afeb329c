/*
 * Simulates each unit's cash desk for one day: the cash in hand at the start, incoming orders for
 * shop takings, occasional returns and cash drawn from the bank, outgoing orders for benefits,
 * advances and postage, and at the end a deposit of any cash above the limit. Cash drawn from and
 * paid into the bank also goes through the ledger, so statement lines and cash orders describe the
 * same money. run reads and changes the unit's cash and order counters held in the world, and
 * every draw comes from one random stream, so the order of the calls fixes the output.
 */
#include "CashDesk.h"

#include "BankLedger.h"
#include "DemoWorld.h"

namespace {
QString u(const char *text) { return QString::fromUtf8(text); }
}

CashDesk::CashDesk(DemoWorld &world, SqlSink &sink, BankLedger &ledger, quint64 seed)
    : m_world(world),
      m_ledger(ledger),
      m_rng(seed, 40),
      m_orders(sink, QStringLiteral("cashorderlist"),
               QStringLiteral("PlantPrefix, PAY_DATE, PostMoment, DocNumber, SKO, AgentName, AccountNum, PlusSum, MinusSum")),
      m_start(sink, QStringLiteral("cashstartsum"), QStringLiteral("PAY_DATE, SumPlus, PlantPrefix"))
{
}

QString CashDesk::person()
{
    const auto initials = DemoCatalog::initials();
    return u(m_rng.pick(DemoCatalog::surnames())) + QLatin1Char(' ') + u(m_rng.pick(initials)) + QLatin1Char('.')
           + u(m_rng.pick(initials)) + QLatin1Char('.');
}

void CashDesk::order(int unitIndex, bool incoming, const char *sko, const char *account, const QString &agent,
                     qint64 kopecks)
{
    DemoUnit &unit = m_world.units[unitIndex];
    unit.cash += incoming ? kopecks : -kopecks;
    // Incoming and outgoing orders are numbered separately per unit; e.g. the third incoming order
    // of the year gets 3.
    const int number = incoming ? ++unit.cashIn : ++unit.cashOut;
    m_orders.add(SqlValues()
                     .text(unit.code)
                     .date(m_day)
                     .dateTime(DemoWorld::at(m_day, 17, int(m_rng.range(0, 59)), int(m_rng.range(0, 59))))
                     .text(QString::number(number))
                     .text(u(sko))
                     .text(agent)
                     .text(u(account))
                     .money(incoming ? kopecks : 0)
                     .money(incoming ? 0 : kopecks));
}

void CashDesk::run(const QDate &day, int unitIndex, bool payDay)
{
    m_day = day;
    DemoUnit &unit = m_world.units[unitIndex];
    // A unit seen for the first time or in a new year restarts both counters; value gives 0 for a
    // missing unit, which never equals a real year.
    if (m_year.value(unitIndex) != day.year()) {
        m_year.insert(unitIndex, day.year());
        unit.cashIn = unit.cashOut = 0; // order numbers start again with the year
    }
    // Written before any order, so it is the cash at the start of the day.
    m_start.add(SqlValues().date(day).money(unit.cash).text(unit.code));

    const int price = DemoWorld::priceLevel(day);
    for (const QString &shop : unit.shops)
        order(unitIndex, true, "70", "702", shop, unit.size * m_rng.range(1500, 6000) * price / 1000 + m_rng.range(0, 99));
    if (m_rng.percent(10))
        order(unitIndex, true, "37", "372", person(), m_rng.range(5000, 80000));

    // Cash drawn from the bank for benefits on pay days, or for sundries at the head office.
    const int main = unit.mainAccount;
    qint64 drawn = 0;
    if (payDay)
        drawn = unit.size * m_rng.range(10, 40) * 100;
    else if (unit.isHead() && m_rng.percent(30))
        drawn = m_rng.range(1000, 5000) * 100;
    // The main account must keep 100,000 kopecks above the amount; otherwise there is no cheque
    // and no orders, so a pay day on a poor account pays no benefits.
    if (drawn > 0 && m_world.accounts[main].balance > drawn + 100000) {
        const QString cheque = QString::number(m_rng.range(100000, 999999));
        // The cheque is a payment from the main account to the unit itself, so the statement falls
        // by the sum the desk receives.
        m_ledger.pay(main, m_world.unitParty(main),
                     drawn, u("Получение наличных по чеку №%1").arg(cheque));
        order(unitIndex, true, "31", "311", u(m_world.banks[m_world.accounts[main].bank].name), drawn);
        if (payDay)
            order(unitIndex, false, "66", "663",
                  u("Выплата пособий по ведомости №%1").arg(m_rng.range(1, 99)), drawn);
    }
    // Each payout is allowed only above a minimum cash and capped at a share of it (a third, a
    // quarter), so the desk keeps money.
    if (m_rng.percent(25) && unit.cash > 300000)
        order(unitIndex, false, "37", "372", person(), qMin<qint64>(unit.cash / 3, m_rng.range(20000, 300000)));
    if (unit.isHead() && m_rng.percent(20) && unit.cash > 50000)
        order(unitIndex, false, "68", "685", u("Почтовое отделение №1"), qMin<qint64>(unit.cash / 4, m_rng.range(3000, 40000)));

    // Takings above the cash limit go to the bank the same evening.
    const qint64 limit = 200000;
    if (unit.cash > limit) {
        // Rounds down to whole hryvnias and leaves the kopecks in the desk; e.g. cash 434,567 is
        // 234,567 over the limit, and 234,500 is deposited.
        const qint64 deposit = (unit.cash - limit) / 100 * 100;
        if (deposit > 0) {
            order(unitIndex, false, "33", "333", u(m_world.banks[m_world.accounts[main].bank].name), deposit);
            m_ledger.receive(main, m_world.unitParty(main), deposit,
                             u("Взнос наличных: торговая выручка фирменных магазинов"),
                             QString::number(m_rng.range(1, 9999)));
        }
    }
}

void CashDesk::flush()
{
    m_orders.flush();
    m_start.flush();
}
