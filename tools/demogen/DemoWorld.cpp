/*
 * Builds the in-memory demo company that the writers read: the period, banks, outside parties by
 * group, cost items, units, their bank accounts and each plant's customers. The constructor runs
 * units before accounts because balances scale by unit size. It loads the parties before customers
 * so that new registration codes avoid theirs. Each seeded builder draws from its own Rng stream
 * (1, 2 or 3), so changing one does not shift another. Lookups by bank name or item code stop the
 * program with qFatal when nothing matches.
 */
#include "DemoWorld.h"

#include "Rng.h"

#include <QTimeZone>

using namespace DemoCatalog;

namespace {
QString u(const char *text) { return QString::fromUtf8(text); }

QString personName(Rng &rng)
{
    const auto initials = DemoCatalog::initials();
    // Each call makes three draws, a surname and two initials, and puts a dot after each initial.
    return u(rng.pick(surnames())) + QLatin1Char(' ') + u(rng.pick(initials)) + QLatin1Char('.')
           + u(rng.pick(initials)) + QLatin1Char('.');
}

QString randomDigits(Rng &rng, int count)
{
    QString out;
    // Each digit is a separate draw from 0 to 9, so leading zeros are kept.
    for (int i = 0; i < count; ++i)
        out += QChar(QLatin1Char('0' + int(rng.range(0, 9))));
    return out;
}
} // namespace

DemoWorld::DemoWorld(quint64 seed, bool large)
{
    first = large ? QDate(2004, 1, 1) : QDate(2006, 1, 2);
    last = large ? QDate(2006, 12, 31) : QDate(2006, 6, 30);
    banks = DemoCatalog::banks();
    for (const Party &p : DemoCatalog::parties())
        parties[u(p.group)].append({u(p.shortName), u(p.fullName), u(p.okpo), p.mfo, u(p.account)});
    buildItems();
    buildUnits(seed, large);
    buildAccounts(seed);
    buildCustomers(seed);
}

int DemoWorld::bankIndex(const QString &name) const
{
    // This is a linear search by name. An unknown name stops the program with qFatal instead of
    // returning.
    for (int i = 0; i < banks.size(); ++i)
        if (u(banks[i].name) == name)
            return i;
    qFatal("demogen: unknown bank");
}

const DemoItem &DemoWorld::item(const QString &code) const
{
    const auto it = m_itemByCode.constFind(code);
    // An unknown code is fatal, so callers can use the returned reference without checking it.
    if (it == m_itemByCode.constEnd())
        qFatal("demogen: unknown cost item %s", qPrintable(code));
    return items[*it];
}

void DemoWorld::buildItems()
{
    for (const Item &source : DemoCatalog::items()) {
        DemoItem item;
        item.code = u(source.code);
        // A code like 1.7.4 gives depth 3 and levels 1, 7, 4, 0, 0.
        const QStringList parts = item.code.split(QLatin1Char('.'));
        item.depth = parts.size();
        for (int i = 0; i < item.depth; ++i)
            item.level[i] = parts[i].toInt();
        // Ancestors come first in the catalogue, so their names are known here.
        for (int i = 0; i + 1 < item.depth; ++i)
            item.names[i] = items[m_itemByCode.value(parts.mid(0, i + 1).join(QLatin1Char('.')))].names[i];
        item.names[item.depth - 1] = u(source.name);
        item.start = QDate::fromString(u(source.start), Qt::ISODate);
        item.stop = QDate::fromString(u(source.stop), Qt::ISODate);
        // The index is recorded before the append, so it equals the new item's position.
        m_itemByCode.insert(item.code, items.size());
        items.append(item);
    }
    // An item stops being a leaf when another code extends it after a dot. So 1.1 is the parent of
    // 1.1.2 but not of 1.10.
    for (DemoItem &item : items)
        for (const DemoItem &other : items)
            if (other.code.startsWith(item.code + QLatin1Char('.')))
                item.leaf = false;
}

void DemoWorld::buildUnits(quint64 seed, bool large)
{
    // For each unit in list order, stream 1 draws a size (plants only), then the director and
    // accountant, plus a new accountant for LU. Reordering these draws changes every later unit.
    Rng rng(seed, 1);
    QVector<Unit> list = DemoCatalog::units();
    if (large)
        list += extraUnits();
    const QString corp = u("ОАО \"Колобра\"");
    for (const Unit &source : list) {
        DemoUnit unit;
        unit.code = u(source.code);
        unit.kind = source.kind;
        unit.okpo = QString::number(source.okpo);
        // npp counts from 1 in list order, and the extra units of the large set follow the
        // catalogue ones.
        unit.npp = units.size() + 1;
        const QString slug = u(source.slug);
        const QString adjective = u(source.adjective);
        switch (source.kind) {
        case UnitKind::Head:
            unit.plantName = u("Аппарат управления");
            unit.shortName = u("Аппарат управления");
            unit.holder = corp;
            unit.filial = false;
            // The head's size grows with the unit count: 11 units give 110, 64 units give 640.
            unit.size = 100 * list.size() / 10;
            break;
        case UnitKind::Kombinat:
            unit.plantName = adjective + u(" хлебокомбинат");
            unit.shortName = adjective + u(" х/к");
            unit.holder = unit.plantName + QLatin1Char(' ') + corp;
            unit.sales = true;
            unit.size = int(rng.range(60, 160));
            break;
        case UnitKind::Zavod:
            unit.plantName = adjective + u(" хлебозавод");
            unit.shortName = adjective + u(" х/з");
            unit.holder = unit.plantName + QLatin1Char(' ') + corp;
            unit.size = int(rng.range(40, 90));
            break;
        }
        const QString mail = slug + u("@kolobra.ua");
        unit.xr = mail;
        // LU is set to size 200 whatever size it drew, and its register address gets a second
        // address on its own line.
        if (unit.code == u("LU")) {
            unit.size = 200;
            unit.xr = mail + u("\nfinance.lugansk@kolobra.ua");
        }
        if (unit.code == u("KD"))
            unit.xr.clear();
        if (unit.isHead()) {
            unit.xk = u("kassa@kolobra.ua");
        } else if (unit.npp <= 11) {
            unit.xk = u("kassa.") + mail;
            if (unit.sales)
                unit.xs = u("sales.") + mail;
        }
        if (unit.code == u("LI")) {
            // Closed at the end of February 2006; its rows stay.
            unit.off = true;
            unit.lastDay = QDate(2006, 2, 28);
        }
        unit.director = personName(rng);
        unit.accountant = personName(rng);
        if (unit.code == u("LU")) {
            unit.newAccountant = personName(rng);
            unit.accountantChange = QDate(2006, 4, 3);
        }
        units.append(unit);
    }
    head = 0;
}

QString DemoWorld::newAccountNumber(const QString &prefix, quint64 key)
{
    // Stream 7, seeded by the caller's key, supplies the digits. A number already handed out is
    // drawn again, so every account number in the world is distinct. A prefix plus ten digits
    // gives 14 characters.
    Rng rng(key, 7);
    for (;;) {
        const QString number = prefix + randomDigits(rng, 10);
        if (!m_numbers.contains(number)) {
            m_numbers.insert(number);
            return number;
        }
    }
}

void DemoWorld::buildAccounts(quint64 seed)
{
    // Which accounts exist and their numbers do not depend on the seed, only the money on them.
    Rng shape(1, 2);
    // The balances and first document numbers come from the seeded stream.
    Rng rng(seed, 2);
    auto add = [&](int unit, const char *bank, const char *prefix, qint64 balanceUah) {
        DemoAccount account;
        account.unit = unit;
        account.bank = bankIndex(u(bank));
        account.number = newAccountNumber(u(prefix), shape.next());
        // The balance is in kopecks: whole hryvnias times 100 plus 0 to 99 kopecks, so 900000
        // becomes 90000000 to 90000099.
        account.balance = balanceUah * 100 + rng.range(0, 99);
        account.nextDoc = int(rng.range(100, 900));
        units[unit].accounts.append(accounts.size());
        accounts.append(account);
        return accounts.size() - 1;
    };
    const char *others[] = {"ПУМБ", "Аваль", "Приватбанк", "Надра"};
    for (int i = 0; i < units.size(); ++i) {
        DemoUnit &unit = units[i];
        if (unit.isHead()) {
            // The head's six accounts have fixed banks and prefixes, and the first one is its main
            // account.
            unit.mainAccount = add(i, "ПУМБ", "2600", rng.range(800000, 1500000));
            add(i, "Укргазбанк", "2600", rng.range(400000, 900000));
            add(i, "ВПКБ", "2600", rng.range(300000, 700000));
            add(i, "Аваль", "2603", rng.range(50000, 150000));
            add(i, "ПУМБ", "9001", rng.range(20000, 80000));
            add(i, "Укргазбанк", "2650", rng.range(400000, 600000));
            continue;
        }
        const qint64 scale = unit.size;
        // Plants alternate their main bank by the parity of their index. Balances scale with size:
        // size 60 drawing 500 gives 30000 hryvnias.
        unit.mainAccount = add(i, i % 2 ? "Укргазбанк" : "ВПКБ", "2600", scale * rng.range(300, 1200));
        const int extra = int(shape.range(1, 2));
        const int startAt = int(shape.range(0, 3));
        // Extra accounts take consecutive banks from others, wrapping round: startAt 3 with two
        // extras gives Надра, then ПУМБ.
        for (int k = 0; k < extra; ++k)
            add(i, others[(startAt + k) % 4], "2600", scale * rng.range(200, 800));
        if (unit.code == u("KD")) {
            // This account is on the statements but missing from the account list.
            bool has = false;
            for (int a : unit.accounts)
                has = has || u(banks[accounts[a].bank].name) == u("Приватбанк");
            if (!has)
                add(i, "Приватбанк", "2600", scale * rng.range(200, 800));
            // Every Privatbank account of KD, whether drawn earlier or added just above, is marked
            // unlisted.
            for (int a : unit.accounts)
                if (u(banks[accounts[a].bank].name) == u("Приватбанк"))
                    accounts[a].listed = false;
        }
        if (unit.code == u("AL") || unit.code == u("LU"))
            add(i, "ПУМБ", "2603", scale * rng.range(50, 200));
    }
}

void DemoWorld::buildCustomers(quint64 seed)
{
    Rng rng(seed, 3);
    // Codes already taken by units and parties seed the set. newCode redraws until a code is free,
    // so no customer shares a code with them or with another customer.
    const QVector<int> mfos = outsideMfos();
    const auto brandList = brands();
    QSet<QString> codes;
    for (const DemoUnit &unit : units)
        codes.insert(unit.okpo);
    for (const auto &group : parties)
        for (const DemoParty &p : group)
            codes.insert(p.okpo);
    auto newCode = [&](qint64 lo, qint64 hi) {
        for (;;) {
            const QString code = QString::number(rng.range(lo, hi));
            if (!codes.contains(code)) {
                codes.insert(code);
                return code;
            }
        }
    };
    for (DemoUnit &unit : units) {
        if (unit.isHead())
            continue;
        // Kombinats always have one to three shops, while zavods may have none.
        const int shops = int(rng.range(unit.kind == UnitKind::Kombinat ? 1 : 0, 3));
        for (int s = 0; s < shops; ++s)
            unit.shops.append(u("Фирменный магазин №%1").arg(s + 1));
        // Cash is in kopecks: size 100 drawing 40 gives 400000, which is 4000 hryvnias.
        unit.cash = unit.size * rng.range(20, 60) * 100;
        // Larger plants get more customers: size 100 gives 36, size 40 gives 24.
        const int count = 16 + unit.size / 5;
        QSet<QString> names;
        while (unit.customers.size() < count) {
            DemoCustomer c;
            // Out of every hundred rolls, this gives 40 private entrepreneurs, 35 limited
            // companies, 10 joint-stock companies, 8 institutions and 7 trade houses.
            const int kind = int(rng.range(0, 99));
            QString name;
            QString account = u("2600") + randomDigits(rng, 10);
            int mfo = rng.pick(mfos);
            if (kind < 40) {
                name = u("ЧП ") + personName(rng);
                c.party.okpo = newCode(2000000000, 3499999999);
                c.kgPerDay = int(rng.range(50, 420));
            } else if (kind < 75) {
                name = u("ООО \"%1\"").arg(u(rng.pick(brandList)));
                c.party.okpo = newCode(30000000, 39999999);
                c.kgPerDay = int(rng.range(180, 1500));
            } else if (kind < 85) {
                name = u(rng.percent(50) ? "ОАО \"%1\"" : "ЗАО \"%1\"").arg(u(rng.pick(brandList)));
                c.party.okpo = newCode(1000000, 29999999);
                c.kgPerDay = int(rng.range(300, 1800));
            } else if (kind < 93) {
                const char *kinds[] = {"Городская больница №%1", "Детский сад №%1", "Школа-интернат №%1"};
                if (rng.percent(25))
                    name = u("Воинская часть А%1").arg(rng.range(1000, 4999));
                else
                    name = u(rng.pick(kinds)).arg(rng.range(1, 40));
                c.party.okpo = newCode(1000000, 29999999);
                c.kgPerDay = int(rng.range(60, 540));
                // Institutions get MFO 804013 and a 3542 account, and SalesBook picks its
                // budget-funds wording by this MFO.
                mfo = 804013;
                account = u("3542") + randomDigits(rng, 10);
            } else {
                name = u("ООО \"ТД \"%1\"\"").arg(u(rng.pick(brandList)));
                c.party.okpo = newCode(30000000, 39999999);
                c.kgPerDay = int(rng.range(480, 1800));
            }
            // A repeated name discards the candidate and rolls again, but the code it drew stays
            // taken.
            if (names.contains(name))
                continue;
            names.insert(name);
            c.party.shortName = name;
            c.party.fullName = name;
            c.party.mfo = mfo;
            c.party.account = account;
            // Daily volume scales by size and adds 10 kg: 200 kg at size 60 becomes 130.
            c.kgPerDay = c.kgPerDay * unit.size / 100 + 10;
            c.pricePercent = int(rng.range(92, 112));
            c.shipPercent = int(rng.range(65, 95));
            c.payPercent = int(rng.range(30, 70));
            c.prepays = rng.percent(15);
            // For example, 130 kg with a draw of 3 gives 85800 kopecks. A draw of -1 starts the
            // customer in advance.
            c.debt = qint64(c.kgPerDay) * 2200 * rng.range(-1, 5) / 10; // kopecks, a few days' worth
            unit.customers.append(c);
        }
    }
}

DemoParty DemoWorld::unitParty(int account) const
{
    const DemoAccount &a = accounts[account];
    const DemoUnit &unit = units[a.unit];
    return {unit.shortName, unit.holder, unit.okpo, banks[a.bank].mfo, a.number};
}

DemoParty DemoWorld::bankParty(int bank) const
{
    const Bank &b = banks[bank];
    const QString name = u(b.name);
    return {name, u("Банк \"%1\"").arg(name), u(b.okpo), b.mfo,
            u("6110") + QString::number(b.mfo) + u("0001")};
}

QString DemoWorld::salaryTransit(int account) const
{
    const DemoAccount &a = accounts[account];
    // The unit part is its index plus 1, padded to ten digits, so unit index 3 gives 0000000004.
    return u("2924") + QString::number(banks[a.bank].mfo) + QString::number(a.unit + 1).rightJustified(10, QLatin1Char('0'));
}

int DemoWorld::priceLevel(const QDate &day)
{
    // Month 0 gives 750, month 29 gives 750 + 9570/35 = 1023, and month 35 gives 1080.
    const int months = (day.year() - 2004) * 12 + day.month() - 1;
    return 750 + months * 330 / 35;
}

QDateTime DemoWorld::at(const QDate &day, int hour, int minute, int second)
{
    // All moments are built in UTC, so the output does not depend on the local time zone.
    return QDateTime(day, QTime(hour, minute, second), QTimeZone::utc());
}
