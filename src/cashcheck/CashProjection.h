#pragma once

#include "CashLimit.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

// One row of a branch's day as the cash check sees it.
struct DayRow {
    int npp = 0;
    QString bank;
    double sum = 0;
    int flags = 0; // 0 allowed, anything else forbidden
    int levels[5] = {0, 0, 0, 0, 0};
    bool isIncome() const { return levels[0] == 1; }
    bool isAllowed() const { return flags == 0; }
    QString levelCode() const; // "2.1.3.0.0"
};

// A start money row of the day (the "<Income>" row included, as stored).
struct StartRow {
    QString bank;
    double sum = 0;
};

// One bank of a branch's day: start money S, expected income I booked to the bank, allowed
// payments A and forbidden ones F (shown, not counted); E = S + I - A, E0 = S - A.
struct BankProjection {
    QString bank; // empty: payments that name no bank
    bool hasStart = false;
    double start = 0;
    double income = 0;
    double allowed = 0;
    double forbidden = 0;
    int allowedCount = 0;
    int forbiddenCount = 0;
    CashLimit limit;

    double end() const { return start + income - allowed; }
    double firmEnd() const { return start - allowed; }
    CashStatus status() const { return CashLimits::statusOf(end(), firmEnd(), limit); }
    // How far the end falls below the minimum (0 when it does not).
    double shortfall() const;
    // "без банка" or "нет остатка на начало дня" where the bank's figures are incomplete.
    QString note() const;
};

// The cash picture of one branch's day.
struct CashProjection {
    static QString incomeBank() { return QStringLiteral("<Income>"); }

    QString plantPrefix;
    QDate day;
    QList<DayRow> rows;        // every row of the day, in NPP order
    QList<StartRow> startRows; // as stored, in bank order
    QList<BankProjection> banks;

    // Banks with start money first (in their order), then banks met only in payments, then the
    // payments without a bank.
    static CashProjection build(const QString &plantPrefix, const QDate &day, const QList<DayRow> &rows,
                                const QList<StartRow> &startRows, const QList<CashLimit> &limits);

    const BankProjection *bank(const QString &name) const;
    CashStatus worst() const;
    // The balance of the bank after each allowed expense, in NPP order: S minus the allowed
    // payments of the bank so far. Keyed by NPP.
    QHash<int, double> balanceAfter() const;
    // The same projection with one row's status changed (allowing a forbidden payment).
    CashProjection withFlags(int npp, int flags, const QList<CashLimit> &limits) const;
};
