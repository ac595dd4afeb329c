/*
 * Drives one simulated day of the company: plans each unit's payment register against projected
 * balances, writes the registers, executes the approved lines as statement lines, and runs the
 * cash desks, sales plans and bank fees. run copies every account's balance into m_start and
 * m_projected, then calls the stages in a fixed order: sales, head-office help, branch plans, head
 * plan, writing, execution, cash. Planning only lowers m_projected; real balances change only when
 * lines are posted through the ledger. Matching decisions are collected as SQL text and emitted in
 * finish.
 */
#include "DaySimulation.h"

#include "CashDesk.h"
#include "RegisterWriter.h"
#include "SalesBook.h"
#include "WorkingDays.h"

#include <QHash>

using namespace DemoCatalog;

namespace {
QString u(const char *text) { return QString::fromUtf8(text); }

// Left on every account for the bank's daily fee.
constexpr qint64 Reserve = 10000;
constexpr qint64 Thousand = 100000; // one thousand hryvnias in kopecks

// Truncates toward zero to a multiple of step; e.g. 1,234,567 with Thousand gives 1,200,000.
qint64 roundDown(qint64 kopecks, qint64 step) { return kopecks / step * step; }

} // namespace

DaySimulation::DaySimulation(DemoWorld &world, SqlSink &sink, quint64 seed)
    : m_world(world),
      m_rng(seed, 10),
      m_matchRng(seed, 30),
      m_ledger(world, sink, seed),
      m_requisites(sink, QStringLiteral("PayRequisites"), QStringLiteral("PlantPrefix, PAY_DATA, NPP, AgentOKPO, AgentAccount, DocNum")),
      m_sink(sink),
      m_plantPayments(plantPayments()),
      m_headPayments(headPayments()),
      m_writer(std::make_unique<RegisterWriter>(world, sink, seed)),
      m_cash(std::make_unique<CashDesk>(world, sink, m_ledger, seed)),
      m_sales(std::make_unique<SalesBook>(world, sink, m_ledger, seed))
{
    // A weekend end date steps back to Friday; run holds back approval on this day at half of the
    // units.
    m_lastWorkingDay = world.last;
    while (m_lastWorkingDay.dayOfWeek() > 5)
        m_lastWorkingDay = m_lastWorkingDay.addDays(-1);
}

DaySimulation::~DaySimulation() = default;

void DaySimulation::finish()
{
    m_writer->flush();
    m_cash->flush();
    m_sales->flush();
    m_ledger.flush();
    m_requisites.flush();
    // The decisions come after every flush, since each one selects BankPayReg rows by date and
    // document, which must already be written.
    for (const QString &statement : std::as_const(m_decisions))
        m_sink.statement(statement);
}

namespace {
// Decisions a treasurer took before the last month: the demo opens with confirmed, partial and
// marked lines beside the ones still to look at.
const char *DecisionColumns = "INSERT INTO StatementMatch (LineId, PlantPrefix, PAY_DATA, NPP, Amount, Score, ScoreParts, "
                              "State, UserName, UserFIO, MadeAt, Reason) ";
}

QString DaySimulation::monthText(int offset) const
{
    // E.g. offset -1 on a day in March yields February's name, a space, the year and the suffix.
    const QDate d = m_day.addMonths(offset);
    return u(monthNames()[d.month() - 1]) + QLatin1Char(' ') + QString::number(d.year()) + u(" г.");
}

QString DaySimulation::fill(const char *pattern)
{
    QString text = u(pattern);
    // Both draws happen on every call, whether or not the pattern holds {n} or {d}, so each call
    // advances m_rng by two.
    text.replace(QLatin1String("{n}"), QString::number(m_rng.range(1, 999)));
    text.replace(QLatin1String("{d}"), m_day.addDays(-m_rng.range(1, 10)).toString(QStringLiteral("dd.MM.yyyy")));
    text.replace(QLatin1String("{pm}"), monthText(-1));
    text.replace(QLatin1String("{m}"), monthText(0));
    return text;
}

qint64 DaySimulation::scaled(int minUah, int maxUah, int size)
{
    // At size 100 and price level 1000 the bounds are hryvnias; e.g. draw 2000 gives 200,000
    // kopecks plus 0 to 99 kopecks.
    return m_rng.range(minUah, maxUah) * size * DemoWorld::priceLevel(m_day) / 1000 + m_rng.range(0, 99);
}

int DaySimulation::headAccount(int bank, const char *prefix) const
{
    // The first head-unit account at that bank whose number starts with prefix; -1 when none,
    // which callers take as no transfer.
    for (int a : m_world.units[m_world.head].accounts)
        if (m_world.accounts[a].bank == bank && m_world.accounts[a].number.startsWith(u(prefix)))
            return a;
    return -1;
}

int DaySimulation::chooseAccount(int unit, qint64 sum)
{
    // Any current account that can still afford it, the richer ones more often.
    QVector<int> candidates;
    qint64 total = 0;
    for (int a : m_world.units[unit].accounts) {
        // Only current accounts that keep Reserve after the sum qualify, weighted by their
        // projected balance.
        if (m_world.accounts[a].isCurrent() && m_projected[a] - sum >= Reserve) {
            candidates.append(a);
            total += m_projected[a];
        }
    }
    if (candidates.isEmpty())
        return -1;
    // E.g. projected 300 and 100 give total 400: a draw of 0 to 299 picks the first account, 300
    // to 399 the second.
    qint64 r = m_rng.range(0, total - 1);
    for (int a : candidates) {
        r -= m_projected[a];
        if (r < 0)
            return a;
    }
    return candidates.last();
}

void DaySimulation::plan(RegisterLine &row, int unit)
{
    row.account = chooseAccount(unit, row.sum);
    // With no affordable account the line goes on the main account, forbidden; 3% of affordable
    // lines are forbidden too. Only allowed lines lower m_projected, so later choices see what is
    // left.
    if (row.account < 0) {
        // Not enough money: the treasury forbids it.
        row.account = m_world.units[unit].mainAccount;
        row.forbidden = true;
    } else if (m_rng.percent(3)) {
        row.forbidden = true;
    } else {
        m_projected[row.account] -= row.sum;
    }
}

QString DaySimulation::reason(const RegisterLine &row) const
{
    if (!row.vat)
        return row.subject + u(", без НДС");
    // The VAT in a gross sum at 20% is one sixth; e.g. 12,000 kopecks give 2,000, shown as 20.00.
    const qint64 vat = row.sum / 6;
    return row.subject + u(", в т.ч. НДС 20% - %1.%2 грн.").arg(vat / 100).arg(vat % 100, 2, 10, QLatin1Char('0'));
}

void DaySimulation::planPayments(int unitIndex, RegisterDay &day, const QVector<Payment> &payments, int maxRows)
{
    const DemoUnit &unit = m_world.units[unitIndex];
    // Payments due on a date first, then the everyday ones.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Payment &p : payments) {
            // Pass 0 takes payments tied to days of the month, pass 1 the everyday ones, so dated
            // payments win the rows when maxRows is short; items not valid today are skipped
            // before any draw.
            if ((p.day1 != 0) != (pass == 0) || !m_world.item(u(p.item)).validOn(m_day))
                continue;
            // A dated payment draws its percent only when one of its two days is due, by
            // short-circuit.
            const bool due = p.day1 ? (WorkingDays::isDue(m_day, p.day1) || WorkingDays::isDue(m_day, p.day2)) && m_rng.percent(p.percent)
                                    : m_rng.percent(p.percent);
            // The row limit is checked after the draw, so a full register still spends it.
            if (!due || day.lines.size() >= maxRows)
                continue;
            RegisterLine row;
            row.item = u(p.item);
            row.sum = scaled(p.minUah, p.maxUah, unit.size);
            row.vat = p.vat;
            row.subject = fill(p.subject);
            const QString group = u(p.group);
            // For bank and salary rows the payee depends on the account that plan chooses, so it
            // is set after plan; other groups pick a party first.
            if (group != u("bank") && group != u("salary")) {
                row.party = m_rng.pick(m_world.parties.value(group));
                row.komu = row.party.shortName;
            }
            plan(row, unitIndex);
            const int bank = m_world.accounts[row.account].bank;
            if (group == u("bank")) {
                row.party = m_world.bankParty(bank);
                row.komu = row.party.shortName;
            } else if (group == u("salary")) {
                row.party = m_world.bankParty(bank);
                row.party.fullName = u("Транзитный счет для зачисления заработной платы на карт-счета");
                row.party.account = m_world.salaryTransit(row.account);
                row.komu = u("Работники (карт-счета)");
                // Salary lines get access 20 at the head unit, 15 elsewhere.
                row.access = unit.isHead() ? 20 : 15;
            }
            day.lines.append(row);
        }
    }
}

void DaySimulation::planHelp()
{
    // The head company tops up units that are running dry, a few a day.
    const int head = m_world.head;
    // No help is given when the head unit is inactive; at most four units are helped a day, in
    // index order.
    if (!m_world.units[head].activeOn(m_day))
        return;
    const int price = DemoWorld::priceLevel(m_day);
    int given = 0;
    for (int i = 0; i < m_world.units.size() && given < 4; ++i) {
        const DemoUnit &unit = m_world.units[i];
        if (unit.isHead() || !unit.activeOn(m_day))
            continue;
        qint64 total = 0;
        for (int a : unit.accounts)
            if (m_world.accounts[a].isCurrent())
                total += m_projected[a];
        // E.g. size 45 at price 1000: a unit projecting under 1,800,000 kopecks is helped with
        // 2,250,000, rounded down to 2,200,000.
        if (total >= qint64(unit.size) * 40000 * price / 1000)
            continue;
        const qint64 amount = roundDown(qint64(unit.size) * 50000 * price / 1000, Thousand);
        // The money comes from the head's 2600 account at the unit's main bank; without one, or
        // without Reserve left after it, the unit gets nothing today.
        const int from = headAccount(m_world.accounts[unit.mainAccount].bank, "2600");
        if (from < 0 || m_projected[from] - amount < Reserve)
            continue;
        m_projected[from] -= amount;
        // planBranch books m_help as the unit's income; the line itself goes on the head unit's
        // register as a transfer.
        m_help[i] = amount;
        RegisterLine row;
        row.komu = unit.plantName;
        row.subject = fill("Финансовая помощь на пополнение оборотных средств по договору №{n} от {d}");
        row.sum = amount;
        row.account = from;
        row.toAccount = unit.mainAccount;
        m_units[head].lines.append(row);
        ++given;
    }
}

void DaySimulation::planBranch(int unitIndex, RegisterDay &day)
{
    const DemoUnit &unit = m_world.units[unitIndex];
    const int main = unit.mainAccount;
    const int price = DemoWorld::priceLevel(m_day);
    QVector<RegisterLine> incomes;
    auto income = [&](const QString &item, const QString &komu, const QString &subject, qint64 sum) {
        RegisterLine row;
        row.item = item;
        row.komu = komu;
        row.subject = subject;
        row.sum = sum;
        row.account = main;
        row.income = true;
        incomes.append(row);
    };
    // The expected receipts vary the day's sales by 85 to 115% and round down to 10,000 kopecks;
    // e.g. 1,000,000 splits into 600,000 for bread and 400,000 for the rest, while under 200,000
    // one line of at least 50,000 is written.
    const qint64 expected = roundDown(day.received * m_rng.range(85, 115) / 100, 10000);
    if (expected >= 200000) {
        const qint64 bread = roundDown(expected * 6 / 10, 10000);
        income(u("1.1.1.1.1"), u("Покупатели"), u("Поступления от покупателей за хлеб"), bread);
        income(u("1.1.1.2.1"), u("Покупатели"), u("Поступления от покупателей за булочные изделия"), expected - bread);
    } else {
        income(u("1.1.1.1.1"), u("Покупатели"), u("Поступления от покупателей за хлеб"), qMax<qint64>(expected, 50000));
    }
    if (!unit.shops.isEmpty() && m_rng.percent(70))
        income(u("1.1.3"), u("Фирменные магазины"), u("Инкассация выручки фирменных магазинов"),
               roundDown(qint64(unit.shops.size()) * unit.size * 3000 * price / 1000, 10000));
    // The help from planHelp; the item code changes at a fixed date.
    if (m_help[unitIndex] > 0)
        income(u(m_day >= QDate(2006, 6, 1) ? "1.6" : "1.7.1"), u("ОАО \"Колобра\""),
               u("Финансовая помощь от аппарата управления"), m_help[unitIndex]);
    // Every third unit by index books rent, both as a register income and at once as a ledger
    // receipt.
    if (unitIndex % 3 == 0 && WorkingDays::isDue(m_day, 10)) {
        const DemoParty tenant = m_rng.pick(m_world.parties.value(u("tenant")));
        const qint64 rent = scaled(1500, 4000, 100);
        income(u("1.2"), tenant.shortName, u("Арендная плата за ") + monthText(0), rent);
        m_ledger.receive(main, tenant, rent, fill("Арендная плата за {m} по договору №{n}") + u(", без НДС"),
                         QString::number(m_rng.range(1, 999)));
    }

    // The incomes count toward a limit of ten rows, so payments get what is left.
    planPayments(unitIndex, day, m_plantPayments, 10 - incomes.size());

    if (unit.sales && m_rng.percent(2)) {
        // Bread bought from another plant: a transfer both statements show.
        const int seller = 1 + int(m_rng.range(0, 8));
        // Drawing the buyer itself or an inactive unit drops the purchase for the day.
        if (seller != unitIndex && m_world.units[seller].activeOn(m_day)) {
            RegisterLine row;
            row.item = u("2.13");
            row.komu = m_world.units[seller].plantName;
            row.subject = fill("Оплата за хлебобулочные изделия по накладной №{n} от {d}");
            row.sum = scaled(2000, 15000, 100);
            row.toAccount = m_world.units[seller].mainAccount;
            plan(row, unitIndex);
            day.lines.append(row);
        }
    }
    if (m_rng.percent(2) && !unit.customers.isEmpty()) {
        RegisterLine row; // no cost item for a refund
        row.party = m_rng.pick(unit.customers).party;
        row.komu = row.party.shortName;
        row.subject = fill("Возврат ошибочно перечисленных средств по п/п №{n} от {d}");
        row.sum = m_rng.range(200, 3000) * 100;
        plan(row, unitIndex);
        day.lines.append(row);
    }

    // Money above the working balance goes to the head company; other accounts feed the main one.
    const qint64 target = qint64(unit.size) * 80000 * price / 1000;
    const int headTo = headAccount(m_world.accounts[main].bank, "2600");
    if (m_projected[main] > target * 13 / 10 && headTo >= 0) {
        RegisterLine row;
        row.komu = u("ОАО \"Колобра\"");
        row.subject = u("Перечисление средств на счет аппарата управления (централизация)");
        row.sum = roundDown(m_projected[main] - target, Thousand);
        row.account = main;
        row.toAccount = headTo;
        m_projected[main] -= row.sum;
        // Only an approved day adds the sum to toHead, which the head's row count reads.
        day.toHead += day.approved ? row.sum : 0;
        day.lines.append(row);
    }
    for (int a : unit.accounts) {
        // Other accounts, except those starting with 9, projecting above half the target move down
        // to a quarter of it into the main account; these lines skip plan and are never forbidden.
        if (a == main || m_world.accounts[a].number.startsWith(u("9")) || m_projected[a] <= target / 2)
            continue;
        RegisterLine row;
        row.komu = unit.shortName;
        row.subject = u("Перевод собственных средств на счет в банке \"%1\"")
                          .arg(u(m_world.banks[m_world.accounts[main].bank].name));
        row.sum = roundDown(m_projected[a] - target / 4, Thousand);
        row.account = a;
        row.toAccount = main;
        m_projected[a] -= row.sum;
        day.lines.append(row);
    }
    // fillUp counts the incomes appended after it, so the register has at least three rows in all,
    // incomes last.
    fillUp(unitIndex, day, incomes.size());
    day.lines += incomes;
}

void DaySimulation::fillUp(int unitIndex, RegisterDay &day, int incomes)
{
    // A register has at least three lines: the odd small purchase.
    while (day.lines.size() + incomes < 3) {
        RegisterLine row;
        row.item = u("2.13");
        row.party = m_rng.pick(m_world.parties.value(u("other")));
        row.komu = row.party.shortName;
        row.subject = fill("Оплата за канцтовары и хозтовары по сч. №{n} от {d}");
        row.sum = scaled(300, 1500, 100);
        row.vat = true;
        plan(row, unitIndex);
        day.lines.append(row);
    }
}

int DaySimulation::receiveOutsideMoney(RegisterDay &day)
{
    const DemoUnit &unit = m_world.units[m_world.head];
    const int main = unit.mainAccount;
    // Each is the head's first account at the named bank with that number prefix.
    const int avalj = headAccount(m_world.bankIndex(u("Аваль")), "2603");
    const int transit = headAccount(m_world.bankIndex(u("ПУМБ")), "9");
    const int deposit = headAccount(m_world.bankIndex(u("Укргазбанк")), "2650");
    qint64 networks = 0, transits = 0, rent = 0;
    // One to three network payers, plus one per 300 of unit size.
    const int count = int(m_rng.range(1, 3)) + unit.size / 300;
    for (int k = 0; k < count; ++k) {
        const DemoParty payer = m_rng.pick(m_world.parties.value(u("network")));
        RegisterLine note;
        note.sum = scaled(20000, 120000, 100);
        note.vat = true;
        note.subject = fill("Оплата за хлебобулочные изделия по договору №{n} от {d}");
        // Seven in ten go to the main account; the ledger is credited now, while the register gets
        // no line for them.
        m_ledger.receive(m_rng.percent(70) ? main : avalj, payer, note.sum, reason(note),
                         QString::number(m_rng.range(1, 9999)));
        networks += note.sum;
    }
    if (m_rng.percent(30)) {
        const qint64 sum = scaled(10000, 80000, 100);
        m_ledger.receive(transit, m_rng.pick(m_world.parties.value(u("transit"))), sum,
                         fill("Поступление средств по договору комиссии №{n} от {d}, без НДС"),
                         QString::number(m_rng.range(1, 9999)));
        transits += sum;
    }
    if (WorkingDays::isDue(m_day, 10)) {
        for (const DemoParty &tenant : m_world.parties.value(u("tenant"))) {
            const qint64 sum = scaled(3000, 9000, 100);
            m_ledger.receive(main, tenant, sum, fill("Арендная плата за {m} по договору №{n}, без НДС"),
                             QString::number(m_rng.range(1, 999)));
            rent += sum;
        }
    }
    if (WorkingDays::opensMonth(m_day, m_world.first)) {
        // The deposit earns 1% of its current balance on a month's opening day.
        const qint64 interest = m_world.accounts[deposit].balance / 100;
        m_ledger.receive(deposit, m_world.bankParty(m_world.accounts[deposit].bank), interest,
                         fill("Проценты по депозитному договору №{n} за {pm}"), QString::number(m_rng.range(1, 999)));
    }

    auto income = [&](const char *item, const char *komu, const char *subject, qint64 sum) {
        if (sum <= 0)
            return;
        RegisterLine row;
        row.item = u(item);
        row.komu = u(komu);
        row.subject = u(subject);
        row.sum = sum;
        row.account = main;
        row.income = true;
        day.lines.append(row);
    };
    // The money from the branches (1.8, 1.9) and from outside parties (1.7.4, 1.7.2) is booked
    // from the bank statements by the payment calendar; in the register it would count twice. The
    // receipts keep their places in the day's count of lines, so the rest of the demo stays as it was.
    qint64 fromBranches = 0;
    // planHead runs after every branch, so the sum of toHead is complete.
    for (const RegisterDay &other : m_units)
        fromBranches += other.toHead;
    // Still draws from m_rng, though only whether the result is positive is used.
    const qint64 expectedNetworks = roundDown(networks * m_rng.range(90, 110) / 100, 10000);
    // Each of the three bank-booked kinds that occurred today takes one place in the row count
    // without a line.
    const int bankBooked = int(fromBranches > 0) + int(expectedNetworks > 0) + int(transits > 0);
    income("1.2", "Арендаторы", "Арендная плата за офисные помещения", rent);
    return bankBooked;
}

void DaySimulation::planHead(RegisterDay &day)
{
    const int headIndex = m_world.head;
    const DemoUnit &unit = m_world.units[headIndex];
    // The help lines are held aside while receiveOutsideMoney appends incomes, then the incomes
    // are moved out and the help restored first: help, payments, transfers, fill-up, incomes.
    QVector<RegisterLine> planned = day.lines; // the help decided this morning
    day.lines.clear();
    const int bankBooked = receiveOutsideMoney(day);
    QVector<RegisterLine> incomes = day.lines;
    day.lines = planned;
    // Twelve rows at most, less the incomes and the bank-booked places.
    planPayments(headIndex, day, m_headPayments, 12 - incomes.size() - bankBooked);

    // Large balances buy grain; the transit and distribution accounts are emptied into the main one.
    const qint64 threshold = qint64(unit.size) * 30000 * 100;
    for (int a : unit.accounts) {
        const DemoAccount &account = m_world.accounts[a];
        if (account.isCurrent() && m_projected[a] > threshold) {
            RegisterLine row;
            row.item = u("2.1.4");
            row.party = m_rng.pick(m_world.parties.value(u("grain")));
            row.komu = row.party.shortName;
            row.subject = fill("Оплата за зерно пшеницы 3 класса по договору №{n} от {d}");
            row.sum = roundDown(m_projected[a] - threshold * 2 / 3, Thousand);
            row.vat = true;
            row.account = a;
            m_projected[a] -= row.sum;
            day.lines.append(row);
        } else if (!account.isCurrent() && !account.number.startsWith(u("2650"))
                   && m_projected[a] > 300000 * qint64(100)) {
            RegisterLine row;
            row.komu = unit.shortName;
            row.subject = account.number.startsWith(u("9")) ? u("Перевод средств с транзитного счета")
                                                             : u("Перевод собственных средств");
            row.sum = roundDown(m_projected[a] - 20000 * qint64(100), Thousand);
            row.account = a;
            row.toAccount = unit.mainAccount;
            m_projected[a] -= row.sum;
            day.lines.append(row);
        }
    }
    fillUp(headIndex, day, incomes.size() + bankBooked);
    day.lines += incomes;
}

void DaySimulation::execute(int unit, const RegisterDay &day)
{
    // An unapproved day keeps its written register but gets no statement lines.
    if (!day.approved)
        return;
    auto outside = [](const RegisterLine &r) { return !r.income && !r.forbidden && r.toAccount < 0; };
    // Now and then the bank pays two payments of one payee and day in one line (many-to-one).
    QHash<int, QString> joinedDoc; // a row paid within an earlier row's line: that line's document
    QHash<int, qint64> joinedSum;  // the earlier row: what its line adds
    // npp counts every row, incomes and forbidden ones included, from 1.
    int npp = 0;
    for (const RegisterLine &row : day.lines) {
        ++npp;
        const int index = npp - 1;
        if (row.income || row.forbidden)
            continue;
        // Transfers never join another line and get no requisites.
        if (row.toAccount >= 0) {
            m_ledger.transfer(row.account, row.toAccount, row.sum, row.subject);
            continue;
        }
        // A row joined into an earlier one writes no line, spends the draws through skipLine, and
        // records the earlier line's document with a null account.
        if (joinedDoc.contains(index)) {
            m_ledger.skipLine(row.account, row.access);
            if (!row.party.okpo.isEmpty())
                m_requisites.add(SqlValues().text(m_world.units[unit].code).date(m_day).integer(npp).digits(row.party.okpo)
                                     .null().text(joinedDoc.value(index)));
            continue;
        }
        // In 30% of cases the first later outside payment from the same account to the same payee,
        // not yet joined, joins this line; at most one per line. The empty document marks it until
        // this line's number is known.
        if (!row.party.okpo.isEmpty() && m_matchRng.percent(30)) {
            for (int j = index + 1; j < day.lines.size(); ++j) {
                const RegisterLine &other = day.lines[j];
                if (outside(other) && !joinedDoc.contains(j) && other.account == row.account
                    && other.party.okpo == row.party.okpo && other.party.shortName == row.party.shortName) {
                    joinedDoc.insert(j, QString());
                    joinedSum.insert(index, other.sum);
                    break;
                }
            }
        }
        if (joinedSum.contains(index)) {
            const QString doc = m_ledger.pay(row.account, row.party, row.sum + joinedSum.value(index), reason(row), row.access);
            // Markers set earlier already hold their documents, so only the one just inserted is
            // filled.
            for (auto it = joinedDoc.begin(); it != joinedDoc.end(); ++it)
                if (it.value().isEmpty())
                    it.value() = doc;
            if (!row.party.okpo.isEmpty())
                m_requisites.add(SqlValues().text(m_world.units[unit].code).date(m_day).integer(npp).digits(row.party.okpo)
                                     .null().text(doc));
            continue;
        }
        // The branch delivers the payee's code, account and the payment order's number; now and
        // then they are missing, the code is mistyped, the number stands only in the purpose, or
        // the bank pays in two parts: every state of the statement matching occurs.
        const int roll = int(m_matchRng.range(0, 99));
        QString reasonText = reason(row);
        QString invoice;
        if (roll == 7) {
            invoice = QStringLiteral("С-%1").arg(m_matchRng.range(100, 9999));
            reasonText += u(" (счет №%1)").arg(invoice);
        }
        QString doc;
        if (roll == 8 && row.sum >= 1000) {
            // E.g. 10,000 kopecks split into 7,000 and a rest of 3,000.
            const qint64 first = row.sum * 7 / 10;
            doc = m_ledger.pay(row.account, row.party, first, reasonText, row.access);
            m_ledger.payRest(row.account, row.party, row.sum - first, reasonText, doc);
            // Decisions are made only for days at least a month before the end.
            if (m_day.addMonths(1) <= m_world.last) {
                // The first part confirmed: the payment is partly executed, its rest proposed.
                // The purpose repeats the subject: its words of four letters or more are shared.
                QStringList seen;
                QString word;
                // The trailing space flushes the last word; each distinct run of four or more
                // letters or digits counts once.
                for (const QChar c : row.subject.toUpper() + QLatin1Char(' ')) {
                    if (c.isLetterOrNumber()) {
                        word += c;
                        continue;
                    }
                    if (word.size() >= 4 && !seen.contains(word))
                        seen << word;
                    word.clear();
                }
                const int words = int(seen.size());
                // The text score is the word count capped at 5 and the total is 65 plus it, the
                // sum of the fixed parts; e.g. seven words give text=5 and score 70. The row found
                // is the first part's line.
                const int text = qMin(words, 5);
                const QString day = m_day.toString(Qt::ISODate);
                m_decisions << QString::fromLatin1(DecisionColumns)
                                   + QStringLiteral("SELECT LineId, '%1', '%2', %3, %4, %5, 'amount=10;party=25;doc=20;date=10;text=%6', "
                                                    "'confirmed', 'demo', '%7', '%2 17:30:00', NULL FROM BankPayReg "
                                                    "WHERE PayDate = '%2' AND AccountNum = %8 AND DocNum = '%9'")
                                         .arg(m_world.units[unit].code, day)
                                         .arg(npp)
                                         .arg(QString::number(first / 100.0, 'f', 2))
                                         .arg(65 + text)
                                         .arg(text)
                                         .arg(u("Петренко О.И."), m_world.accounts[row.account].number, doc);
            }
        } else {
            doc = m_ledger.pay(row.account, row.party, row.sum, reasonText, row.access);
        }
        // The payment is already posted; only the requisites are missing.
        if (roll < 5)
            continue; // nothing delivered
        SqlValues v;
        v.text(m_world.units[unit].code).date(m_day).integer(npp);
        if (row.party.okpo.isEmpty())
            v.null();
        else if (roll == 6)
            v.digits(QString::number(row.party.okpo.toLongLong() + 1)); // a mistyped code
        else
            v.digits(row.party.okpo);
        if (row.party.account.isEmpty())
            v.null();
        else
            v.digits(row.party.account);
        if (roll == 5)
            v.null();
        else
            v.text(roll == 7 ? invoice : doc);
        m_requisites.add(v);
    }
}

void DaySimulation::run(const QDate &day)
{
    m_day = day;
    m_ledger.openDay(day);
    if (WorkingDays::opensMonth(m_day, m_world.first)) {
        // On a month's opening day the sales saldo and load log are written before any line.
        m_sales->writeSaldo(day);
        m_writer->writeLoadLog(day);
    }
    const int count = m_world.units.size();
    // m_start keeps the start-of-day balances for the register writer; m_projected starts equal
    // and only planning lowers it.
    m_start.resize(m_world.accounts.size());
    for (int a = 0; a < m_world.accounts.size(); ++a)
        m_start[a] = m_world.accounts[a].balance;
    m_projected = m_start;
    m_help = QVector<qint64>(count, 0);
    m_units = QVector<RegisterDay>(count);
    const char *approvers[] = {"Петренко О.И.", "Коваленко С.Н."};
    for (int i = 0; i < count; ++i) {
        // The last day waits for approval at half of the units; now and then a day is never approved.
        m_units[i].approved = !(day == m_lastWorkingDay && i % 2 == 1) && !m_rng.percent(4);
        m_units[i].approver = u(approvers[m_rng.percent(70) ? 0 : 1]);
    }

    auto active = [&](int i) { return m_world.units[i].activeOn(day); };
    // Sales come first: they set each branch's received, which planBranch turns into expected
    // income.
    for (int i = 0; i < count; ++i)
        if (active(i) && !m_world.units[i].isHead())
            m_units[i].received = m_sales->run(day, i);
    // Help is planned before the branches so that planBranch can book it as income.
    planHelp();
    for (int i = 0; i < count; ++i)
        if (active(i) && !m_world.units[i].isHead())
            planBranch(i, m_units[i]);
    if (active(m_world.head))
        planHead(m_units[m_world.head]);
    // Every register is written from the plans before execution posts any line and moves the real
    // balances.
    for (int i = 0; i < count; ++i)
        if (active(i))
            m_writer->writeDay(day, i, m_units[i], m_start);
    for (int i = 0; i < count; ++i)
        if (active(i))
            execute(i, m_units[i]);
    for (int i = 0; i < count; ++i) {
        if (!active(i))
            continue;
        // Pay days are the due days for 14 and 28.
        m_cash->run(day, i, WorkingDays::isDue(day, 14) || WorkingDays::isDue(day, 28));
        m_writer->writePlan(day, i, m_world.units[i].isHead() ? 0 : m_sales->expectedSales(day, i));
    }
    // Fees come after every payment of the day, so the day's paid totals are complete.
    m_ledger.chargeFees();
    if (WorkingDays::opensMonth(m_day, m_world.first) && m_day.addMonths(1) <= m_world.last) {
        // The fees of a month's first day marked as no register payment.
        const QString day = m_day.toString(Qt::ISODate);
        // Marks every fee line of the day with a minus sum, joined to its unit by the account's
        // code, as belonging to no register.
        m_decisions << QString::fromLatin1(DecisionColumns)
                           + QStringLiteral("SELECT b.LineId, p.SENDPREFIX, NULL, NULL, 0, 0, '', 'marked', 'demo', '%1', '%2 17:40:00', "
                                            "'%3' FROM BankPayReg b JOIN plantlist p ON p.OKPO = b.AccountOKPO "
                                            "WHERE b.PayDate = '%2' AND b.MinusSum > 0 AND b.Reason LIKE '%4%'")
                                 .arg(u("Петренко О.И."), day, u("Комиссия банка"), u("Комиссия банка"));
    }
}
