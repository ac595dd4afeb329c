#pragma once

#include "MatchRun.h"

#include <QString>
#include <QVariant>
#include <QVector>

class Connection;
struct Session;

// What the window "Сверка с выписками" shows and does, without widgets: the payments and the lines
// of the chosen days with their states, the candidates of the chosen one with their score parts,
// the totals per account, and the decisions (each written with its log record).
class MatchView
{
public:
    MatchView(Connection &connection, const Session &session);

    // Runs the matching of the scope (writing its automatic matches) and keeps the outcome.
    void reload(const MatchScope &scope, const QDate &asOf = QDate::currentDate());
    bool loaded() const { return m_loaded; }
    const MatchRun::Outcome &outcome() const { return m_outcome; }

    // Rows of the two grids: the lines and the payments of the scope's days.
    const QVector<int> &lines() const { return m_lines; }
    const QVector<int> &payments() const { return m_payments; }

    static QStringList lineTitles();
    static QStringList paymentTitles();
    static QStringList candidateTitles();
    static QVector<bool> lineNumeric();
    static QVector<bool> paymentNumeric();
    QVector<QVariant> lineRow(int line) const;
    QVector<QVariant> paymentRow(int payment) const;

    struct CandidateRef {
        int line = -1;
        int candidate = -1;
    };
    QVector<CandidateRef> candidatesOfLine(int line) const;
    QVector<CandidateRef> candidatesOfPayment(int payment) const;
    // Score, then a tick or a cross for amount, code, document and date, then the other side.
    QVector<QVariant> candidateRow(const CandidateRef &ref, bool ofLine) const;
    // The score's parts in words, one per line (plain text).
    QString breakdown(const CandidateRef &ref) const;
    static QString tick(bool on) { return on ? QStringLiteral("✓") : QStringLiteral("✗"); }

    struct AccountTotals {
        QString account;
        double total = 0;     // the statement's debit
        double matched = 0;   // allocated to approved payments
        double open = 0;      // lines neither matched nor marked
        double difference = 0; // total - matched: what no approved payment explains
    };
    QVector<AccountTotals> footer() const;

    // Decisions; MatchRefused and SqlError go to the caller. Each reloads afterwards.
    void confirm(const CandidateRef &ref);
    void reject(const CandidateRef &ref, const QString &reason);
    void matchByHand(int line, int payment);
    void unmatch(int line);
    void mark(int line, const QString &reason);
    void unmark(int line);

private:
    double lineOpen(int line) const;
    double paymentOpen(int payment) const;

    Connection &m_connection;
    const Session &m_session;
    MatchRun::Outcome m_outcome;
    QDate m_asOf;
    bool m_loaded = false;
    QVector<int> m_lines;
    QVector<int> m_payments;
};
