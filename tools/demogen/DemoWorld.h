#pragma once

#include "DemoCatalog.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

// A counterparty as it appears on a statement line and in the register.
struct DemoParty {
    QString shortName;
    QString fullName;
    QString okpo;
    int mfo = 0;
    QString account;
};

struct DemoCustomer {
    DemoParty party;
    int kgPerDay = 0;
    int pricePercent = 100; // of the going price of bread
    int shipPercent = 80;
    int payPercent = 40;
    bool prepays = false;
    qint64 debt = 0;        // kopecks; below zero = paid in advance
};

struct DemoAccount {
    int unit = 0;
    int bank = 0;           // index into DemoWorld::banks
    QString number;
    bool listed = true;     // present in AccountList
    qint64 balance = 0;     // kopecks at the current moment of the simulation
    int nextDoc = 1;
    bool isCurrent() const { return number.startsWith(QLatin1String("2600")); }
};

struct DemoUnit {
    QString code;
    QString plantName;
    QString shortName;
    QString holder;         // name on the bank statements
    QString okpo;
    DemoCatalog::UnitKind kind = DemoCatalog::UnitKind::Zavod;
    int npp = 0;
    bool off = false;
    bool sales = false;     // one of the nine plants of the sales reports
    bool filial = true;
    QDate lastDay;          // no data after this day
    QString xr, xk, xs;
    QString director, accountant, newAccountant;
    QDate accountantChange;
    int size = 100;         // percent of a typical plant
    QVector<int> accounts;
    int mainAccount = -1;   // current account used with the head company
    QVector<DemoCustomer> customers;
    QVector<QString> shops;
    qint64 cash = 0;
    int cashIn = 0, cashOut = 0;

    bool isHead() const { return kind == DemoCatalog::UnitKind::Head; }
    bool activeOn(const QDate &day) const { return !lastDay.isValid() || day <= lastDay; }
};

struct DemoItem {
    QString code;
    int level[5] = {0, 0, 0, 0, 0};
    int depth = 0;
    QString names[5];       // own and ancestors' names; empty below the depth
    QDate start, stop;
    bool leaf = true;
    bool validOn(const QDate &day) const { return start <= day && day <= stop; }
};

class DemoWorld
{
public:
    DemoWorld(quint64 seed, bool large);

    QDate first, last;
    QVector<DemoUnit> units;
    QVector<DemoCatalog::Bank> banks;
    QVector<DemoAccount> accounts;
    QVector<DemoItem> items;
    QHash<QString, QVector<DemoParty>> parties; // by group
    int head = 0;

    int bankIndex(const QString &name) const;
    const DemoItem &item(const QString &code) const;
    DemoParty unitParty(int account) const;     // our own account as a counterparty
    DemoParty bankParty(int bank) const;
    QString salaryTransit(int account) const;   // the bank's card transit account: 20 digits
    // Going price level of the day in per mille of the 2006 level.
    static int priceLevel(const QDate &day);
    static QDateTime at(const QDate &day, int hour, int minute, int second = 0);

private:
    void buildUnits(quint64 seed, bool large);
    void buildAccounts(quint64 seed);
    void buildCustomers(quint64 seed);
    void buildItems();
    QString newAccountNumber(const QString &prefix, quint64 key);

    QHash<QString, int> m_itemByCode;
    QSet<QString> m_numbers;
};
