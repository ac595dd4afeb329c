/*
 * Runs one matching pass. MatchSource loads the scope's lines, payments, candidate pairs and
 * stored records. MatchAssign turns them into states and automatic matches, and MatchStore writes
 * those matches when writeAuto is set. The two static helpers then filter an Outcome down to the
 * scope's own days, reading result.lines and result.payments by the same index as input.lines and
 * input.payments.
 */
#include "MatchRun.h"

#include "MatchStore.h"

MatchRun::MatchRun(Connection &connection, const Session &session) : m_connection(connection), m_session(session) {}

MatchRun::Outcome MatchRun::run(const MatchScope &scope, const QDate &asOf, bool writeAuto)
{
    Outcome out;
    out.scope = scope;
    out.input = MatchSource(m_connection).load(scope, asOf);
    out.result = MatchAssign::run(out.input);
    if (writeAuto && !out.result.autoMatches.isEmpty()) {
        QVector<QPair<int, MatchStore::Part>> matches;
        QVector<ScoreParts> parts;
        for (const AutoMatch &a : std::as_const(out.result.autoMatches)) {
            // Each automatic match names its payment by an index into out.input.payments, while
            // the store wants the payment's key, so the key is looked up here.
            matches.append({a.line, MatchStore::Part{out.input.payments[a.payment].key, a.amount}});
            parts.append(a.parts);
        }
        MatchStore(m_connection, m_session).writeAuto(out.input.lines, matches, parts);
        out.written = int(matches.size());
    }
    return out;
}

QVector<int> MatchRun::unexplainedLines(const Outcome &o)
{
    QVector<int> out;
    for (int i = 0; i < o.input.lines.size(); ++i) {
        const BankLine &l = o.input.lines[i];
        const LineState s = o.result.lines[i].state;
        // The input also holds neighbouring days that payment windows reach, so a line dated
        // outside [from, to] is left out even when nothing explains it.
        if (l.payDate >= o.scope.from && l.payDate <= o.scope.to
            && (s == LineState::Open || s == LineState::Suggested || s == LineState::Ambiguous))
            out.append(i);
    }
    return out;
}

QVector<int> MatchRun::overduePayments(const Outcome &o)
{
    QVector<int> out;
    for (int i = 0; i < o.input.payments.size(); ++i) {
        const RegisterPayment &p = o.input.payments[i];
        if (p.key.day >= o.scope.from && p.key.day <= o.scope.to && o.result.payments[i].state == PaymentState::Overdue)
            out.append(i);
    }
    return out;
}
