#pragma once

#include "MatchAssign.h"

#include <QDate>
#include <QString>

class Connection;

// The days and the branch a matching run looks at. Reports speak of the bank lines and the
// payments of [from, to]; the run also reads the neighbouring days a payment's window reaches.
struct MatchScope {
    QDate from;
    QDate to;
    QString plantPrefix; // empty: every branch

    QDate linesFrom() const;
    QDate linesTo() const;
    QDate paymentsFrom() const;
    QDate paymentsTo() const;
};

// Reads what a run needs from the server: the branches' debit lines, the allowed and approved
// expense payments with their requisites, the pairs that pass the hard filters (same branch, the
// line inside the payment's window, not rejected) and the latest stored records.
class MatchSource
{
public:
    explicit MatchSource(Connection &connection);

    MatchInput load(const MatchScope &scope, const QDate &asOf);

    // The statements (exposed for tests). `bankTable` is BankPayReg or its view.
    static QString linesStatement(const QString &bankTable, const MatchScope &scope);
    static QString paymentsStatement(const MatchScope &scope);
    static QString pairsStatement(const QString &bankTable, const MatchScope &scope);
    static QString storedStatement(const QString &bankTable, const MatchScope &scope);

private:
    Connection &m_connection;
};
