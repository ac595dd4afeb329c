#pragma once

#include "MatchTypes.h"

#include <QString>
#include <QVector>
#include <stdexcept>

class Connection;
struct Session;

// A decision the store refuses: the line or the payment has no such open amount any more (another
// user was quicker), or the pair is not matched. The text is for the user.
class MatchRefused : public std::runtime_error
{
public:
    explicit MatchRefused(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Writes the decisions: each one appends its records and one event log record in one transaction.
// Records are never changed; an unmatch is a new record. Writers are serialised by a named server
// lock, and the open amounts are checked inside it, so a line is never matched twice.
class MatchStore
{
public:
    MatchStore(Connection &connection, const Session &session);

    struct Part {
        PaymentKey payment;
        double amount = 0;
    };

    // The run's automatic matches (one log record for the run).
    void writeAuto(const QVector<BankLine> &lines, const QVector<QPair<int, Part>> &matches,
                   const QVector<ScoreParts> &parts);
    // A proposal confirmed (one payment or a many-to-one group) or a match made by hand.
    void confirm(const BankLine &line, const QVector<Part> &payments, const ScoreParts &parts, bool byHand);
    void reject(const BankLine &line, const PaymentKey &payment, const QString &reason);
    // Cancels every active match of the line (of one payment when given).
    void unmatch(const BankLine &line, const PaymentKey &payment = {});
    // A line that is no register payment (a fee, a tax), with the reason; unmark takes it back.
    void mark(const BankLine &line, const QString &reason);
    void unmark(const BankLine &line);

    // Open amounts from the stored records (read inside the writers' lock).
    double lineAllocated(qint64 lineId);
    double paymentMatched(const PaymentKey &payment);

    static QString lineText(const BankLine &line);
    static QString paymentText(const PaymentKey &payment);

private:
    QString insert(qint64 lineId, const QString &plantPrefix, const PaymentKey *payment, double amount, int score,
                   const QString &parts, const char *state, qint64 groupId, const QString &reason) const;
    void log(const BankLine &line, const QString &message);
    template <typename Work> void locked(Work work);

    Connection &m_connection;
    const Session &m_session;
};
