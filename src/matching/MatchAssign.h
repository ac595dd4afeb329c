#pragma once

#include "MatchTypes.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QVector>

// A decision already stored: the latest record of a line and payment (of a line alone for marks).
struct StoredMatch {
    qint64 recId = 0;
    qint64 lineId = 0;
    PaymentKey payment;   // empty plantPrefix for marks
    double amount = 0;
    int score = 0;
    QString parts;        // ScoreParts::stored()
    QString state;        // MatchRecord::*
    qint64 groupId = 0;
    QString userFio;
    QDateTime madeAt;
    QString reason;

    bool active() const;  // auto, confirmed or by hand
};

// What the matching is given: lines, payments, the pairs that passed the hard filters on the
// server (indices into the two lists), and the decisions stored so far.
struct MatchInput {
    QVector<BankLine> lines;
    QVector<RegisterPayment> payments;
    QVector<QPair<int, int>> pairs; // line index, payment index
    QVector<StoredMatch> stored;    // latest records only
    QDate asOf;                     // the day the payments' windows are judged on
};

// One candidate of a line: one payment, or up to five payments of one payee and day that add up
// to the line (many-to-one).
struct Candidate {
    int line = -1;
    QVector<int> payments;
    ScoreParts parts;
    int score = 0;
    bool group() const { return payments.size() > 1; }
};

struct LineResult {
    LineState state = LineState::Open;
    double allocated = 0;          // stored active matches
    QVector<Candidate> candidates; // score 30 and more, best first
    int proposal = -1;             // index into candidates: the assignment's choice
    int runnerUp = -1;             // its closest rival's score, -1 without one
    QString markReason;
};

struct PaymentResult {
    PaymentState state = PaymentState::Waiting;
    double matched = 0; // stored active matches plus new automatic ones
};

// A match the run decides on its own (written as an automatic record).
struct AutoMatch {
    int line = -1;
    int payment = -1;
    double amount = 0;
    ScoreParts parts;
};

struct MatchResult {
    QVector<LineResult> lines;
    QVector<PaymentResult> payments;
    QVector<AutoMatch> autoMatches;
};

namespace MatchAssign {

// Scores every pair against what is open of both sides, finds many-to-one groups, and assigns
// globally: pairs by score, each line and payment once. Pure: nothing is read or written.
MatchResult run(const MatchInput &input);

} // namespace MatchAssign
