/*
 * Writes the demo's bank statement lines and start-of-day balances, moving each account's balance
 * with every line written. openDay must come first each day: it fixes the day and the delivery
 * time stamp and clears the per-account payment totals that chargeFees reads at the end of the
 * day. receive, pay, payRest, transfer and chargeFees all go through line, which moves the
 * balance, stops generation on an overdraft and draws the time and default access from a random
 * stream. skipLine spends the same draws and document number without writing, so later lines keep
 * their values.
 */
#include "BankLedger.h"

#include "DemoWorld.h"

#include <cmath>

namespace {
QString u(const char *text) { return QString::fromUtf8(text); }
}

// Two streams from one seed with distinct second arguments: the rests of split payments draw from
// their own, so adding or removing one leaves the main stream's sequence untouched.
BankLedger::BankLedger(DemoWorld &world, SqlSink &sink, quint64 seed)
    : m_world(world),
      m_rng(seed, 20),
      m_restRng(seed, 21),
      m_paidToday(world.accounts.size(), 0),
      m_lines(sink, QStringLiteral("BankPayReg"),
              QStringLiteral("RecTime, AccessLevel, BankName, PayDate, AccountOKPO, AccountMFO, AccountNum, "
                             "AccountHolder, MoneyId, PlusSum, MinusSum, Reason, DocNum, AgentOKPO, AgentMFO, "
                             "AgentAccount, AgentName")),
      m_balances(sink, QStringLiteral("BankBalans"), QStringLiteral("AccountNum, Balans, InfoDate"))
{
}

void BankLedger::openDay(const QDate &day)
{
    m_day = day;
    // Statements arrive the next working morning; RecTime keeps that moment as a day number.
    const QDate delivered = day.addDays(day.dayOfWeek() == 5 ? 3 : 1);
    // Days are counted from 1899-12-30; e.g. 1900-01-01 gives 2.
    m_recTimeDay = double(QDate(1899, 12, 30).daysTo(delivered));
    m_paidToday.fill(0);
    for (const DemoAccount &a : m_world.accounts) {
        // Units no longer active get no balance row, though their accounts stay in the world.
        if (!m_world.units[a.unit].activeOn(day))
            continue;
        m_balances.add(SqlValues().digits(a.number).money(a.balance).date(day));
    }
}

int BankLedger::defaultAccess(int account, Rng &rng)
{
    // Most lines are open to everybody; the head company's own are graded, a few are closed.
    const DemoAccount &a = m_world.accounts[account];
    // This percent draw happens on every call, so skipLine must call defaultAccess whenever line
    // would, to keep the stream in step; 3% of lines get a random level whatever the account.
    if (rng.percent(3))
        return int(rng.range(1, 10));
    // Accounts whose number starts with 9 get level 10; head-unit accounts get 5, the rest 0.
    if (a.number.startsWith(QLatin1Char('9')))
        return 10;
    return m_world.units[a.unit].isHead() ? 5 : 0;
}

void BankLedger::line(int account, const DemoParty &agent, qint64 plus, qint64 minus, const QString &reason,
                      const QString &docNum, int accessLevel, Rng *rng)
{
    Rng &r = rng ? *rng : m_rng;
    DemoAccount &a = m_world.accounts[account];
    const DemoUnit &unit = m_world.units[a.unit];
    const auto &bank = m_world.banks[a.bank];
    a.balance += plus - minus;
    // A line that would take an account below zero stops the whole generation rather than writing
    // an overdraft.
    if (a.balance < 0)
        qFatal("demogen: account %s below zero on %s", qPrintable(a.number), qPrintable(m_day.toString()));
    // Texts over 250 characters (reason) or 200 (payee name) also stop the generation.
    if (reason.size() > 250 || agent.fullName.size() > 200)
        qFatal("demogen: statement text too long: %s", qPrintable(reason));
    const int minutes = int(r.range(8 * 60, 10 * 60));
    // The minute falls between 8:00 and 10:00 of the delivery morning and the time is rounded to
    // six decimals of a day; e.g. day 40000 and minute 540 give 40000.375.
    const double recTime = std::round((m_recTimeDay + minutes / 1440.0) * 1e6) / 1e6;
    m_lines.add(SqlValues()
                    .number(recTime)
                    .integer(accessLevel >= 0 ? accessLevel : defaultAccess(account, r))
                    .text(u(bank.name))
                    .date(m_day)
                    .digits(unit.okpo)
                    .integer(bank.mfo)
                    .digits(a.number)
                    .text(unit.holder)
                    .text(QStringLiteral("980"))
                    .money(plus)
                    .money(minus)
                    .text(reason)
                    .text(docNum)
                    .digits(agent.okpo)
                    .integer(agent.mfo)
                    .digits(agent.account)
                    .text(agent.fullName));
}

void BankLedger::receive(int account, const DemoParty &from, qint64 kopecks, const QString &reason,
                         const QString &docNum, int accessLevel)
{
    line(account, from, kopecks, 0, reason, docNum, accessLevel);
}

QString BankLedger::pay(int account, const DemoParty &to, qint64 kopecks, const QString &reason, int accessLevel)
{
    DemoAccount &a = m_world.accounts[account];
    // Document numbers count up per account; pay, transfer and skipLine each take one.
    const QString doc = QString::number(a.nextDoc++);
    line(account, to, 0, kopecks, reason, doc, accessLevel);
    m_paidToday[account] += kopecks;
    return doc;
}

void BankLedger::skipLine(int account, int accessLevel)
{
    // The joined payment's money is carried by the other line, so neither the balance nor the
    // day's total changes here.
    m_world.accounts[account].nextDoc++;
    // Mirrors line's draws on m_rng: one time draw, and defaultAccess only when line would have
    // called it.
    m_rng.range(8 * 60, 10 * 60);
    if (accessLevel < 0)
        defaultAccess(account, m_rng);
}

void BankLedger::payRest(int account, const DemoParty &to, qint64 kopecks, const QString &reason, const QString &docNum)
{
    // Draws from the separate stream, so the main stream matches a day without this line; the
    // document is the first part's number with "/2".
    line(account, to, 0, kopecks, reason, docNum + QStringLiteral("/2"), -1, &m_restRng);
    m_paidToday[account] += kopecks;
}

void BankLedger::transfer(int from, int to, qint64 kopecks, const QString &reason)
{
    DemoAccount &a = m_world.accounts[from];
    const QString doc = QString::number(a.nextDoc++);
    // Either side belonging to the head unit makes both lines level 5, otherwise 0; both lines
    // carry the number taken from the paying account.
    const int access = m_world.units[a.unit].isHead() || m_world.units[m_world.accounts[to].unit].isHead() ? 5 : 0;
    line(from, m_world.unitParty(to), 0, kopecks, reason, doc, access);
    line(to, m_world.unitParty(from), kopecks, 0, reason, doc, access);
    // Only the paying side counts toward the fee.
    m_paidToday[from] += kopecks;
}

void BankLedger::chargeFees()
{
    for (int i = 0; i < m_world.accounts.size(); ++i) {
        if (m_paidToday[i] == 0)
            continue;
        DemoAccount &a = m_world.accounts[i];
        // 0.1 % of the day's payments, between 2 and 50 hryvnias, never more than what is left.
        const qint64 fee = qMin(qBound(qint64(200), m_paidToday[i] / 1000, qint64(5000)), a.balance);
        if (fee <= 0)
            continue;
        const QString reason = u("Комиссия банка за расчетно-кассовое обслуживание за %1")
                                   .arg(m_day.toString(QStringLiteral("dd.MM.yyyy")));
        // The random document number is drawn before line draws the time, so both come from m_rng
        // in that order.
        line(i, m_world.bankParty(a.bank), 0, fee, reason, QString::number(m_rng.range(1, 999)), -1);
    }
}

void BankLedger::flush()
{
    m_lines.flush();
    m_balances.flush();
}
