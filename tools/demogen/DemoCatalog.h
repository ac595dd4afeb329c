#pragma once

#include <QVector>

// The fixed facts the demo data is made of: units, banks, cost items, counterparties, payment
// habits and name pools. Texts are UTF-8 literals.
namespace DemoCatalog {

enum class UnitKind { Head, Kombinat, Zavod };

struct Unit {
    const char *code;
    const char *adjective;  // "Алчевский"; empty for the head company
    const char *slug;       // mail box name
    int okpo;
    UnitKind kind;
};

struct Bank {
    const char *name;
    int mfo;
    const char *okpo;
    int npp;
};

struct Item {
    const char *code;  // "2.1.1.1.1"
    const char *name;
    const char *start; // validity, yyyy-mm-dd
    const char *stop;
};

// A counterparty; `group` ties it to the payments it receives.
struct Party {
    const char *group;
    const char *shortName; // fits KOMU (50)
    const char *fullName;
    const char *okpo;
    int mfo;
    const char *account;
};

// A kind of payment a unit makes. With day1 = 0 it may come any working day with the given
// percent chance; otherwise it comes on the first working day on or after day1 (and day2).
// {n} becomes a document number, {d} a recent date, {m} this month, {pm} the previous month.
struct Payment {
    const char *item;
    const char *group;
    const char *subject;
    int minUah;
    int maxUah;
    int percent;
    int day1;
    int day2;
    bool vat;
};

QVector<Unit> units();       // the demo set: head company, nine bread plants, one closed plant
QVector<Unit> extraUnits();  // the large set adds these bread works
QVector<Bank> banks();
QVector<Item> items();
QVector<Party> parties();
QVector<Payment> plantPayments();
QVector<Payment> headPayments();

QVector<const char *> surnames();
QVector<const char *> initials();
QVector<const char *> brands();
QVector<const char *> subjects();
QVector<const char *> monthNames(); // "январь" … "декабрь"

// Banks outside the company's list where customers keep their accounts.
QVector<int> outsideMfos();

} // namespace DemoCatalog
