#pragma once

#include "CashLimit.h"

#include <QDateTime>
#include <QList>
#include <QString>

class Connection;
struct Session;

// The limits dialog's changes of cash_limits: each one statement and its event log record in one
// transaction, so a change is never stored without its record. A second row of the same branch,
// bank and first day is refused.
class CashLimitEdits
{
public:
    struct Row {
        int id = 0;
        CashLimit limit;
        QString changedBy;
        QDateTime changedAt;
    };
    enum class Result { Done, Duplicate, Invalid };

    CashLimitEdits(Connection &connection, const Session &session);

    Connection &connection() { return m_connection; }

    // Every row, by branch (every branch first), bank and first day.
    QList<Row> rows();

    Result add(const CashLimit &limit);
    Result change(const Row &old, const CashLimit &limit);
    void remove(const Row &row);

    // Why `limit` cannot be stored; empty when it can.
    static QString problem(const CashLimit &limit);
    static QString duplicateText(const CashLimit &limit);
    static QString branchText(const QString &plantPrefix); // "все филиалы" for ''
    // The records' texts.
    static QString addedText(const CashLimit &limit);
    static QString changedText(const CashLimit &old, const CashLimit &now);
    static QString removedText(const CashLimit &limit);

private:
    // Runs `statement` and logs `record` in one transaction; Duplicate on the table's unique key.
    Result store(const QString &statement, const QString &record, const CashLimit &limit);
    bool taken(const CashLimit &limit, int exceptId);

    Connection &m_connection;
    const Session &m_session;
};
