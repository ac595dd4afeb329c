/*
 * Runs the matching for a scope of days and turns its outcome into what the window's grids show:
 * rows for lines and payments, candidate rows seen from a line or from a payment, a score
 * breakdown in words, and totals per account. reload keeps the whole outcome, and m_lines and
 * m_payments hold indices into its input vectors. Every row method takes such an outcome index,
 * not a grid row number. Each decision method builds its amounts from the current open sums,
 * passes them to a fresh MatchStore and then reloads, so any index or CandidateRef taken before a
 * decision is stale afterwards.
 */
#include "MatchView.h"

#include "MatchScore.h"
#include "MatchStore.h"
#include "data/SqlText.h"

#include <QMap>
#include <algorithm>

MatchView::MatchView(Connection &connection, const Session &session) : m_connection(connection), m_session(session) {}

void MatchView::reload(const MatchScope &scope, const QDate &asOf)
{
    // Kept so that every decision's reload uses the same date as the first run.
    m_asOf = asOf;
    m_outcome = MatchRun(m_connection, m_session).run(scope, asOf);
    m_loaded = true;
    m_lines.clear();
    m_payments.clear();
    // Only entries dated inside from..to, both ends included, become grid rows; the others stay in
    // m_outcome and can still appear as the other side of a candidate.
    for (int i = 0; i < m_outcome.input.lines.size(); ++i) {
        const QDate d = m_outcome.input.lines[i].payDate;
        if (d >= scope.from && d <= scope.to)
            m_lines.append(i);
    }
    for (int i = 0; i < m_outcome.input.payments.size(); ++i) {
        const QDate d = m_outcome.input.payments[i].key.day;
        if (d >= scope.from && d <= scope.to)
            m_payments.append(i);
    }
}

QStringList MatchView::lineTitles()
{
    return {QStringLiteral("Дата"), QStringLiteral("Филиал"), QStringLiteral("№ счета"), QStringLiteral("Дебит"),
            QStringLiteral("№ документа"), QStringLiteral("Контрагент"), QStringLiteral("Назначение"),
            QStringLiteral("Сопоставлено"), QStringLiteral("Состояние")};
}

// The flags follow lineTitles position by position: Дебит and Сопоставлено are the money columns
// (amount and allocated in lineRow).
QVector<bool> MatchView::lineNumeric() { return {false, false, false, true, false, false, false, true, false}; }

QStringList MatchView::paymentTitles()
{
    return {QStringLiteral("Дата"), QStringLiteral("Филиал"), QStringLiteral("№ п/п"), QStringLiteral("Получатель"),
            QStringLiteral("За что"), QStringLiteral("Сумма"), QStringLiteral("Исполнено"), QStringLiteral("Состояние")};
}

// Сумма and Исполнено are the money columns, matching amount and matched in paymentRow.
QVector<bool> MatchView::paymentNumeric() { return {false, false, false, false, false, true, true, false}; }

QStringList MatchView::candidateTitles()
{
    return {QStringLiteral("Балл"), QStringLiteral("Сумма"), QStringLiteral("Код"), QStringLiteral("Документ"),
            QStringLiteral("Дата"), QStringLiteral("Кандидат")};
}

QVector<QVariant> MatchView::lineRow(int i) const
{
    const BankLine &l = m_outcome.input.lines[i];
    const LineResult &r = m_outcome.result.lines[i];
    QString state = lineStateText(r.state);
    // A marked line shows its reason after the state, for example "<state>: <reason>"; other
    // states show the bare text.
    if (r.state == LineState::Marked && !r.markReason.isEmpty())
        state += QStringLiteral(": ") + r.markReason;
    return {l.payDate, l.plantPrefix, l.accountNum, l.amount, l.docNum, l.agentName, l.reason, r.allocated, state};
}

QVector<QVariant> MatchView::paymentRow(int i) const
{
    const RegisterPayment &p = m_outcome.input.payments[i];
    const PaymentResult &r = m_outcome.result.payments[i];
    return {p.key.day, p.key.plantPrefix, p.key.npp, p.komu, p.subject, p.amount, r.matched, paymentStateText(r.state)};
}

QVector<MatchView::CandidateRef> MatchView::candidatesOfLine(int line) const
{
    QVector<CandidateRef> out;
    // One reference per candidate the result holds for the line, in the result's order.
    for (int c = 0; c < m_outcome.result.lines[line].candidates.size(); ++c)
        out.append({line, c});
    return out;
}

QVector<MatchView::CandidateRef> MatchView::candidatesOfPayment(int payment) const
{
    QVector<CandidateRef> out;
    // Every line's candidates are scanned, so a group candidate that contains the payment is
    // listed as well.
    for (int l = 0; l < m_outcome.result.lines.size(); ++l) {
        const auto &cands = m_outcome.result.lines[l].candidates;
        for (int c = 0; c < cands.size(); ++c)
            if (cands[c].payments.contains(payment))
                out.append({l, c});
    }
    // Highest score first; stable_sort keeps the scan order (line, then candidate) among equal
    // scores.
    std::stable_sort(out.begin(), out.end(), [this](const CandidateRef &a, const CandidateRef &b) {
        return m_outcome.result.lines[a.line].candidates[a.candidate].score
               > m_outcome.result.lines[b.line].candidates[b.candidate].score;
    });
    return out;
}

QVector<QVariant> MatchView::candidateRow(const CandidateRef &ref, bool ofLine) const
{
    const Candidate &c = m_outcome.result.lines[ref.line].candidates[ref.candidate];
    QString other;
    // From a line, the other side lists each candidate payment as "№npp komu amount", joined with
    // " + " for a group; from a payment it is the line's text.
    if (ofLine) {
        QStringList names;
        for (int p : c.payments) {
            const RegisterPayment &pay = m_outcome.input.payments[p];
            names << QStringLiteral("№%1 %2 %3").arg(pay.key.npp).arg(pay.komu, QString::number(pay.amount, 'f', 2));
        }
        other = names.join(QStringLiteral(" + "));
    } else {
        other = MatchStore::lineText(m_outcome.input.lines[ref.line]);
    }
    const bool proposed = m_outcome.result.lines[ref.line].proposal == ref.candidate;
    // The code tick is a cross on a code conflict even when counterparty has points; the date tick
    // needs 7 or 10 points, so a date only inside the window (3) shows a cross. The line's
    // proposal is marked with ▶.
    return {c.score, tick(c.parts.amountEqual), tick(c.parts.counterparty > 0 && !c.parts.codeConflict),
            tick(c.parts.document > 0), tick(c.parts.date >= 7),
            (proposed ? QStringLiteral("▶ ") : QString()) + other};
}

QString MatchView::breakdown(const CandidateRef &ref) const
{
    const Candidate &c = m_outcome.result.lines[ref.line].candidates[ref.candidate];
    const ScoreParts &p = c.parts;
    QStringList out;
    out << QStringLiteral("Балл: %1").arg(c.score);
    out << QStringLiteral("Сумма: %1 (%2)").arg(p.amount).arg(p.amountEqual ? QStringLiteral("равна")
                                                            : p.partial ? QStringLiteral("частичная оплата")
                                                                        : QStringLiteral("не равна"));
    // The words are chosen by exact point values, so a change to the points in the scoring also
    // needs a change to these branches, or the text will not fit the score.
    out << QStringLiteral("Контрагент: %1 (%2)").arg(p.counterparty).arg(
        p.codeConflict ? QStringLiteral("коды ОКПО различны - только вручную")
        : p.counterparty == 25 ? QStringLiteral("код ОКПО совпал")
        : p.counterparty == 20 ? QStringLiteral("счет совпал")
        : p.counterparty == 10 ? QStringLiteral("название похоже")
                               : QStringLiteral("не найден"));
    out << QStringLiteral("Документ: %1 (%2)").arg(p.document).arg(
        p.document == 20 ? QStringLiteral("номер совпал")
        : p.document == 15 ? QStringLiteral("номер в назначении")
        : p.document < 0 ? QStringLiteral("номер другой")
                         : QStringLiteral("нет номера"));
    // Any date value other than 10 or 7 reads as inside the window.
    out << QStringLiteral("Дата: %1 (%2)").arg(p.date).arg(p.date == 10 ? QStringLiteral("тот же день")
                                                          : p.date == 7 ? QStringLiteral("рабочий день разницы")
                                                                        : QStringLiteral("в пределах окна"));
    out << QStringLiteral("Назначение: %1 (общих слов)").arg(p.text);
    if (c.group())
        out << QStringLiteral("Несколько платежей одного получателя на сумму строки: только с подтверждением");
    const LineResult &lr = m_outcome.result.lines[ref.line];
    // The runner-up is shown only on the proposed candidate, and only when the result has one
    // (runnerUp is not negative).
    if (lr.proposal == ref.candidate && lr.runnerUp >= 0)
        out << QStringLiteral("Ближайший другой кандидат: %1").arg(lr.runnerUp);
    return out.join(QLatin1Char('\n'));
}

QVector<MatchView::AccountTotals> MatchView::footer() const
{
    // Totals are grouped by account number; QMap returns the accounts in ascending order of that
    // text.
    QMap<QString, AccountTotals> by;
    for (int i : m_lines) {
        const BankLine &l = m_outcome.input.lines[i];
        const LineResult &r = m_outcome.result.lines[i];
        AccountTotals &t = by[l.accountNum];
        t.account = l.accountNum;
        t.total += l.amount;
        t.matched += r.allocated;
        // A marked line counts in total but never in open, so it stays in difference. Example: a
        // line of 100 with 60 allocated plus a marked line of 50 give total 150, matched 60, open
        // 40, difference 90.
        if (r.state != LineState::Marked)
            t.open += std::max(0.0, l.amount - r.allocated);
    }
    QVector<AccountTotals> out;
    // Iterates by copy, so difference is set on the copy that is appended.
    for (AccountTotals t : by) {
        t.difference = t.total - t.matched;
        out.append(t);
    }
    return out;
}

double MatchView::lineOpen(int line) const
{
    return m_outcome.input.lines[line].amount - m_outcome.result.lines[line].allocated;
}

double MatchView::paymentOpen(int payment) const
{
    return m_outcome.input.payments[payment].amount - m_outcome.result.payments[payment].matched;
}

void MatchView::confirm(const CandidateRef &ref)
{
    const Candidate &c = m_outcome.result.lines[ref.line].candidates[ref.candidate];
    QVector<MatchStore::Part> parts;
    // The line's open amount is shared among the candidate's payments in their order, each taking
    // the smaller of what is left and its own open sum. Example: open 100, payments open 70 and 50
    // give parts of 70 and 30.
    double left = lineOpen(ref.line);
    for (int p : c.payments) {
        const double amount = std::min(left, paymentOpen(p));
        parts.append({m_outcome.input.payments[p].key, amount});
        left -= amount;
    }
    MatchStore(m_connection, m_session).confirm(m_outcome.input.lines[ref.line], parts, c.parts, false);
    reload(m_outcome.scope, m_asOf);
}

void MatchView::reject(const CandidateRef &ref, const QString &reason)
{
    const Candidate &c = m_outcome.result.lines[ref.line].candidates[ref.candidate];
    // A group is refused before anything is written, because a rejection names a single
    // line–payment pair.
    if (c.group())
        throw MatchRefused(QStringLiteral("Отклоняется один платеж: выберите пару строка - платеж."));
    MatchStore(m_connection, m_session)
        .reject(m_outcome.input.lines[ref.line], m_outcome.input.payments[c.payments.first()].key, reason);
    reload(m_outcome.scope, m_asOf);
}

void MatchView::matchByHand(int line, int payment)
{
    const BankLine &l = m_outcome.input.lines[line];
    const RegisterPayment &p = m_outcome.input.payments[payment];
    // A line and a payment can be matched by hand only when they belong to the same branch.
    if (l.plantPrefix != p.key.plantPrefix)
        throw MatchRefused(QStringLiteral("Строка выписки и платеж разных филиалов."));
    const double amount = std::min(lineOpen(line), paymentOpen(payment));
    // Less than half a kopeck left on either side counts as nothing left.
    if (amount <= 0.005)
        throw MatchRefused(QStringLiteral("У строки или у платежа не осталось несопоставленной суммы."));
    // The score is taken against a copy of the line whose amount is its open remainder, and
    // against the payment's open sum, so the stored parts describe what was still unmatched.
    BankLine open = l;
    open.amount = lineOpen(line);
    const ScoreParts parts = MatchScore::score(open, p, paymentOpen(payment));
    MatchStore(m_connection, m_session).confirm(l, {{p.key, amount}}, parts, true);
    reload(m_outcome.scope, m_asOf);
}

void MatchView::unmatch(int line)
{
    // No payment is passed, so every active match of the line is cancelled.
    MatchStore(m_connection, m_session).unmatch(m_outcome.input.lines[line]);
    reload(m_outcome.scope, m_asOf);
}

void MatchView::mark(int line, const QString &reason)
{
    MatchStore(m_connection, m_session).mark(m_outcome.input.lines[line], reason);
    reload(m_outcome.scope, m_asOf);
}

void MatchView::unmark(int line)
{
    MatchStore(m_connection, m_session).unmark(m_outcome.input.lines[line]);
    reload(m_outcome.scope, m_asOf);
}
