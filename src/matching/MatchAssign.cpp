/*
 * Matches bank lines to register payments in one pass. Stored decisions are applied first: marks,
 * amounts already allocated or matched, and pairs a user unmatched. Each pre-filtered pair is then
 * scored against the open remainder of both sides, and smaller payments of the same payee and day
 * are searched for exact-sum groups. Candidates at SuggestScore or above are assigned greedily by
 * score, each line and payment at most once, and clear single winners become automatic matches.
 * Final states come from stored decisions and each payment's matched share.
 */
#include "MatchAssign.h"

#include "MatchScore.h"

#include <QMap>
#include <algorithm>
#include <cmath>
#include <map>

bool StoredMatch::active() const
{
    // Any other state, such as Marked or Unmatched, is inactive and allocates nothing.
    return state == QLatin1String(MatchRecord::Auto) || state == QLatin1String(MatchRecord::Confirmed)
           || state == QLatin1String(MatchRecord::Hand);
}

namespace {

// Rounds to whole kopecks so the exact-sum search compares integers; for example, 10.10 becomes
// 1010.
qint64 kopecks(double amount) { return std::llround(amount * 100.0); }

// The first subset of 2..GroupSize members (largest first) whose amounts make `target` exactly.
bool findGroup(const QVector<int> &members, const QVector<qint64> &amounts, int from, qint64 left,
               QVector<int> &chosen)
{
    // A zero remainder counts only with at least two payments chosen, so a single payment never
    // forms a group; on success, chosen holds the subset found.
    if (left == 0)
        return chosen.size() >= 2;
    if (chosen.size() == MatchScore::GroupSize)
        return false;
    for (int i = from; i < members.size(); ++i) {
        // A payment larger than the remainder is skipped rather than ending the loop, since later,
        // smaller ones may still fit.
        if (amounts[i] > left)
            continue;
        chosen.append(members[i]);
        if (findGroup(members, amounts, i + 1, left - amounts[i], chosen))
            return true;
        // Backtracks: the payment is taken out again before the next one is tried.
        chosen.removeLast();
    }
    return false;
}

struct Entry {
    int line;
    int candidate;
};

} // namespace

MatchResult MatchAssign::run(const MatchInput &in)
{
    using namespace MatchScore;
    MatchResult out;
    out.lines.resize(in.lines.size());
    out.payments.resize(in.payments.size());

    // With a duplicate id, QHash::insert keeps the last line, while std::map::emplace keeps the
    // first payment of a key.
    QHash<qint64, int> lineById;
    for (int i = 0; i < in.lines.size(); ++i)
        lineById.insert(in.lines[i].lineId, i);
    std::map<PaymentKey, int> payByKey;
    for (int i = 0; i < in.payments.size(); ++i)
        payByKey.emplace(in.payments[i].key, i);

    // What is decided already: allocations, marks, pairs a user took apart.
    QVector<bool> marked(in.lines.size(), false), hasConfirmed(in.lines.size(), false),
        hasAuto(in.lines.size(), false);
    QSet<QPair<qint64, int>> activePairs, undone;
    for (const StoredMatch &m : in.stored) {
        const int line = lineById.value(m.lineId, -1);
        const auto pay = payByKey.find(m.payment);
        const int payment = pay == payByKey.end() ? -1 : pay->second;
        // Records with an empty plant prefix are line marks. Only a Marked one sets the mark, and
        // none of them reach the pair bookkeeping below.
        if (m.payment.plantPrefix.isEmpty()) {
            if (line >= 0 && m.state == QLatin1String(MatchRecord::Marked)) {
                marked[line] = true;
                out.lines[line].markReason = m.reason;
            }
            continue;
        }
        // Unmatched pairs are remembered so they are barred from automatic matching later, though
        // they count no amount.
        if (m.state == QLatin1String(MatchRecord::Unmatched) && payment >= 0)
            undone.insert({m.lineId, payment});
        if (!m.active())
            continue;
        if (line >= 0) {
            // Each side accrues on its own: a record with an unknown payment still reduces the
            // line's open amount, and one with an unknown line still counts for the payment.
            out.lines[line].allocated += m.amount;
            (m.state == QLatin1String(MatchRecord::Auto) ? hasAuto : hasConfirmed)[line] = true;
            if (payment >= 0)
                activePairs.insert({m.lineId, payment});
        }
        if (payment >= 0)
            out.payments[payment].matched += m.amount;
    }
    // These read the current totals, so open amounts shrink as automatic matches are booked
    // further down.
    auto lineOpen = [&](int l) { return in.lines[l].amount - out.lines[l].allocated; };
    auto payOpen = [&](int p) { return in.payments[p].amount - out.payments[p].matched; };

    // Single candidates, and the payments smaller than their line by payee and day for groups.
    QVector<QHash<QString, QVector<int>>> smaller(in.lines.size());
    QVector<QHash<int, ScoreParts>> singleParts(in.lines.size());
    QVector<Features> lineText(in.lines.size()), payText(in.payments.size());
    QVector<bool> lineReady(in.lines.size(), false), payReady(in.payments.size(), false);
    for (const auto &[l, p] : in.pairs) {
        // Skips pairs of marked lines, pairs where either side has 0.01 or less open, and pairs
        // already actively matched.
        if (marked[l] || lineOpen(l) <= 0.01 || payOpen(p) <= 0.01 || activePairs.contains({in.lines[l].lineId, p}))
            continue;
        // Text features are computed once per line and per payment, and reused across all their
        // pairs.
        if (!lineReady[l]) {
            lineText[l] = lineFeatures(in.lines[l]);
            lineReady[l] = true;
        }
        if (!payReady[p]) {
            payText[p] = paymentFeatures(in.payments[p]);
            payReady[p] = true;
        }
        // The line is scored as a copy whose amount is its open remainder; for example, a 1000.00
        // line with 400.00 allocated is scored as 600.00.
        BankLine line = in.lines[l];
        line.amount = lineOpen(l);
        const ScoreParts parts = score(line, lineText[l], in.payments[p], payText[p], payOpen(p));
        // Parts are kept for every scored pair, even below ShowScore, so the group step can
        // combine them.
        singleParts[l].insert(p, parts);
        if (parts.total() >= ShowScore)
            out.lines[l].candidates.append(Candidate{l, {p}, parts, parts.total()});
        // Only payments open for more than 0.01 less than the line enter grouping, bucketed by
        // payee name and ISO day.
        if (payOpen(p) < line.amount - 0.01) {
            const QString payee = payText[p].name + QLatin1Char('|')
                                  + in.payments[p].key.day.toString(Qt::ISODate);
            smaller[l][payee].append(p);
        }
    }
    for (int l = 0; l < in.lines.size(); ++l) {
        for (auto it = smaller[l].cbegin(); it != smaller[l].cend(); ++it) {
            QVector<int> members = it.value();
            // A group needs at least two payments of the same payee and day.
            if (members.size() < 2)
                continue;
            std::sort(members.begin(), members.end(), [&](int a, int b) { return payOpen(a) > payOpen(b); });
            // Only the 12 largest payments enter the exact-sum search, which bounds its cost.
            members.resize(std::min<qsizetype>(members.size(), 12));
            QVector<qint64> amounts;
            for (int p : members)
                amounts.append(kopecks(payOpen(p)));
            QVector<int> chosen;
            if (!findGroup(members, amounts, 0, kopecks(lineOpen(l)), chosen))
                continue;
            // A group scores a fixed amount of 40 with an exact sum. It takes the weakest
            // counterparty and date, the strongest document and text, and any code conflict of its
            // members.
            ScoreParts g;
            g.amount = 40;
            g.amountEqual = true;
            g.counterparty = 100;
            g.date = 100;
            g.document = -100;
            for (int p : chosen) {
                const ScoreParts &s = singleParts[l][p];
                g.counterparty = std::min(g.counterparty, s.counterparty);
                g.date = std::min(g.date, s.date);
                g.document = std::max(g.document, s.document);
                g.text = std::max(g.text, s.text);
                g.codeConflict = g.codeConflict || s.codeConflict;
            }
            if (g.total() >= ShowScore)
                out.lines[l].candidates.append(Candidate{l, chosen, g, g.total()});
        }
        // Stable sorting keeps single candidates ahead of groups with equal score, since singles
        // were appended first.
        std::stable_sort(out.lines[l].candidates.begin(), out.lines[l].candidates.end(),
                         [](const Candidate &a, const Candidate &b) { return a.score > b.score; });
    }

    // Global assignment: the best pairs first, each line and payment once.
    QVector<Entry> entries;
    // byPayment lists every candidate that uses a payment, whatever its score, so candidates below
    // SuggestScore still count as rivals.
    QVector<QVector<Entry>> byPayment(in.payments.size());
    for (int l = 0; l < in.lines.size(); ++l) {
        const auto &cands = out.lines[l].candidates;
        for (int c = 0; c < cands.size(); ++c) {
            for (int p : cands[c].payments)
                byPayment[p].append({l, c});
            if (cands[c].score >= SuggestScore)
                entries.append({l, c});
        }
    }
    auto cand = [&](const Entry &e) -> const Candidate & { return out.lines[e.line].candidates[e.candidate]; };
    // Ties break by earlier pay date, then lower line id, then the first payment's key, giving a
    // fixed order.
    std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        if (cand(a).score != cand(b).score)
            return cand(a).score > cand(b).score;
        const BankLine &x = in.lines[a.line], &y = in.lines[b.line];
        if (x.payDate != y.payDate)
            return x.payDate < y.payDate;
        if (x.lineId != y.lineId)
            return x.lineId < y.lineId;
        return in.payments[cand(a).payments.first()].key < in.payments[cand(b).payments.first()].key;
    });
    QVector<bool> usedLine(in.lines.size(), false), usedPay(in.payments.size(), false);
    auto free = [&](const Candidate &c) {
        if (usedLine[c.line])
            return false;
        for (int p : c.payments)
            if (usedPay[p])
                return false;
        return true;
    };
    for (const Entry &e : entries) {
        const Candidate &c = cand(e);
        if (!free(c))
            continue;
        // The rival is the best still-free competitor: another candidate of the same line, or a
        // candidate of another line that shares any of these payments. With none, rival stays −1
        // and the choice is never close.
        int rival = -1;
        const auto &own = out.lines[e.line].candidates;
        for (int i = 0; i < own.size(); ++i)
            if (i != e.candidate && free(own[i]))
                rival = std::max(rival, own[i].score);
        for (int p : c.payments)
            for (const Entry &o : byPayment[p])
                if (o.line != e.line && free(cand(o)))
                    rival = std::max(rival, cand(o).score);
        LineResult &lr = out.lines[e.line];
        lr.proposal = e.candidate;
        lr.runnerUp = rival;
        const bool close = rival >= 0 && c.score - rival <= AutoLead;
        const int p0 = c.payments.first();
        // Groups never match automatically, and a pair the user unmatched before can only be
        // suggested again.
        if (!c.group() && !close && c.score >= AutoScore && c.parts.amountEqual && !c.parts.codeConflict
            && !undone.contains({in.lines[e.line].lineId, p0})) {
            // The smaller open amount is booked on both sides, so later lineOpen and payOpen calls
            // see it.
            const double amount = std::min(lineOpen(e.line), payOpen(p0));
            out.autoMatches.append(AutoMatch{e.line, p0, amount, c.parts});
            lr.state = LineState::Auto;
            lr.allocated += amount;
            out.payments[p0].matched += amount;
        } else {
            lr.state = close ? LineState::Ambiguous : LineState::Suggested;
        }
        // Suggested and ambiguous choices also use up their line and payments, so no other
        // candidate takes them in this run.
        usedLine[e.line] = true;
        for (int p : c.payments)
            usedPay[p] = true;
    }

    // Stored decisions override the run's state, with Marked first, then Confirmed, then Auto.
    for (int l = 0; l < in.lines.size(); ++l) {
        LineResult &lr = out.lines[l];
        if (marked[l])
            lr.state = LineState::Marked;
        else if (hasConfirmed[l])
            lr.state = LineState::Confirmed;
        else if (hasAuto[l])
            lr.state = LineState::Auto;
    }
    for (int p = 0; p < in.payments.size(); ++p) {
        PaymentResult &pr = out.payments[p];
        const RegisterPayment &pay = in.payments[p];
        // A payment within 0.01 of its full amount counts as executed, and one with more than 0.01
        // matched counts as partial. Otherwise it is overdue once asOf is past its day's window
        // end, or else waiting. An invalid asOf never makes a payment overdue.
        if (pr.matched >= pay.amount - 0.01)
            pr.state = PaymentState::Executed;
        else if (pr.matched > 0.01)
            pr.state = PaymentState::Partial;
        else if (in.asOf.isValid() && in.asOf > windowEnd(pay.key.day))
            pr.state = PaymentState::Overdue;
        else
            pr.state = PaymentState::Waiting;
    }
    return out;
}
