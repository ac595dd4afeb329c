/*
 * Builds the four SQL statements a run needs and, in load, runs them in order: debit lines,
 * approved payments, candidate pairs, then the latest stored records. Lines and payments are
 * indexed by id and key as they arrive, so that each pair row becomes a pair of indices into
 * MatchInput's lists. The days come from MatchScope: lines cover the scope widened by one payment
 * window, and payments cover a further week before and one working day after.
 */
#include "MatchSource.h"

#include "MatchScore.h"
#include "data/Connection.h"
#include "data/ServerRules.h"
#include "data/SqlText.h"

#include <map>

namespace {

// An approved, allowed expense payment of the register.
const char *PaymentCondition = "d.Flags = 0 and d.ApproveTime is not null and (d.Level1 = 2 or d.Level1 = 0)";

// A debit line of a branch's statement (the branch found by the account holder's code).
QString lineFrom(const QString &bankTable)
{
    // straight_join makes the server join in the written order, bank table first. A line whose
    // account holder's code matches several plantlist rows comes back once per row.
    return QStringLiteral("from ") + bankTable
           + QStringLiteral(" b straight_join plantlist p on p.OKPO = b.AccountOKPO ");
}

QString lineWhere(const MatchScope &s)
{
    // Only debits (MinusSum > 0) up to access level 10 are read, over the widened line days rather
    // than [from, to] alone.
    QString w = QStringLiteral("where b.MinusSum > 0 and b.AccessLevel <= 10 and b.PayDate between ")
                + SqlDateLiteral(s.linesFrom()) + QStringLiteral(" and ") + SqlDateLiteral(s.linesTo());
    if (!s.plantPrefix.isEmpty())
        w += QStringLiteral(" and p.SENDPREFIX = ") + SqlQuote(s.plantPrefix);
    return w;
}

// Null columns become empty strings and all texts are trimmed, so later comparisons such as
// plantPrefix equality are not upset by padding.
QString text(const QVariant &v) { return v.isNull() ? QString() : v.toString().trimmed(); }

} // namespace

// For example, a scope from Wednesday to Friday reads lines from Tuesday to the next Friday, which
// is five working days after.
QDate MatchScope::linesFrom() const { return MatchScore::windowStart(from); }
QDate MatchScope::linesTo() const { return MatchScore::windowEnd(to); }
// Payments whose window reaches the lines read: from a week before the first line to the
// working day after the last.
QDate MatchScope::paymentsFrom() const { return linesFrom().addDays(-7); }
// Continuing the example, payments are read from the Tuesday a week before Tuesday up to the
// Monday after that next Friday.
QDate MatchScope::paymentsTo() const { return MatchScore::addWorkingDays(linesTo(), 1); }

MatchSource::MatchSource(Connection &connection) : m_connection(connection) {}

QString MatchSource::linesStatement(const QString &bankTable, const MatchScope &scope)
{
    // Ordering by PayDate and then LineId fixes which row arrives first when one line comes back
    // for several branches. load keeps that first row.
    return QStringLiteral("select b.LineId, p.SENDPREFIX, b.PayDate, b.BankName, b.AccountNum, b.MinusSum, b.Reason, "
                          "b.DocNum, b.AgentOKPO, b.AgentAccount, b.AgentName ")
           + lineFrom(bankTable) + lineWhere(scope) + QStringLiteral(" order by b.PayDate, b.LineId");
}

QString MatchSource::paymentsStatement(const MatchScope &scope)
{
    // The left join keeps payments that have no PayRequisites row. Their okpo, account and doc
    // number come back null and turn into empty strings.
    QString sql = QStringLiteral("select d.PlantPrefix, d.PAY_DATA, d.NPP, d.KOMU, d.SUBJECT, d.PAY_SUM, d.BANK, "
                                 "r.AgentOKPO, r.AgentAccount, r.DocNum from daydata d "
                                 "left join PayRequisites r on r.PlantPrefix = d.PlantPrefix and r.PAY_DATA = d.PAY_DATA "
                                 "and r.NPP = d.NPP where ")
                  + QLatin1String(PaymentCondition) + QStringLiteral(" and d.PAY_DATA between ")
                  + SqlDateLiteral(scope.paymentsFrom()) + QStringLiteral(" and ") + SqlDateLiteral(scope.paymentsTo());
    if (!scope.plantPrefix.isEmpty())
        sql += QStringLiteral(" and d.PlantPrefix = ") + SqlQuote(scope.plantPrefix);
    return sql + QStringLiteral(" order by d.PlantPrefix, d.PAY_DATA, d.NPP");
}

QString MatchSource::pairsStatement(const QString &bankTable, const MatchScope &scope)
{
    // The payment's day is looked up per day offset (an equality the key serves); the window
    // itself, one working day before the payment's day to five after (Monday is 0), follows.
    QStringList offsets;
    // A line is at most three calendar days before its payment (one working day before a Monday is
    // the Friday before) and at most seven after (five working days). The payment day is therefore
    // the line day plus some k in -7..3, each k giving an equality on PAY_DATA. The CASE
    // expressions then trim this to the exact working-day window.
    for (int k = -7; k <= 3; ++k)
        offsets << QStringLiteral("select ") + QString::number(k) + QStringLiteral(" k");
    return QStringLiteral("select b.LineId, d.PlantPrefix, d.PAY_DATA, d.NPP ") + lineFrom(bankTable)
           + QStringLiteral("straight_join (") + offsets.join(QStringLiteral(" union all ")) + QStringLiteral(") o ")
           + QStringLiteral("straight_join daydata d on d.PlantPrefix = p.SENDPREFIX "
                            "and d.PAY_DATA = b.PayDate + interval o.k day and ")
           + QLatin1String(PaymentCondition)
           + QStringLiteral(" and b.PayDate >= d.PAY_DATA - interval (case weekday(d.PAY_DATA) when 0 then 3 when 6 then 2 else 1 end) day"
                            " and b.PayDate <= d.PAY_DATA + interval (case weekday(d.PAY_DATA) when 5 then 6 when 6 then 5 else 7 end) day ")
           + lineWhere(scope) + QStringLiteral(" and d.PAY_DATA between ") + SqlDateLiteral(scope.paymentsFrom())
           + QStringLiteral(" and ") + SqlDateLiteral(scope.paymentsTo())
           + QStringLiteral(" and not exists (select 1 from StatementReject r where r.LineId = b.LineId "
                            "and r.PlantPrefix = d.PlantPrefix and r.PAY_DATA = d.PAY_DATA and r.NPP = d.NPP)");
}

QString MatchSource::storedStatement(const QString &bankTable, const MatchScope &scope)
{
    // The latest record of each line and payment (of each line for marks) that concerns the
    // lines or the payments read; the latest ones are found once, then joined.
    const QString latest = QStringLiteral(" group by s.LineId, s.PlantPrefix, s.PAY_DATA, s.NPP");
    // union (not union all) drops a RecId that both halves return, so a record is read once even
    // when both its line and its payment are in range.
    return QStringLiteral("select m.RecId, m.LineId, m.PlantPrefix, m.PAY_DATA, m.NPP, m.Amount, m.Score, m.ScoreParts, "
                          "m.State, m.GroupId, m.UserFIO, m.MadeAt, m.Reason from (select max(s.RecId) RecId from StatementMatch s join ")
           + bankTable + QStringLiteral(" b on b.LineId = s.LineId where b.PayDate between ")
           + SqlDateLiteral(scope.linesFrom()) + QStringLiteral(" and ") + SqlDateLiteral(scope.linesTo()) + latest
           + QStringLiteral(" union select max(s.RecId) from StatementMatch s where s.PAY_DATA between ")
           + SqlDateLiteral(scope.paymentsFrom()) + QStringLiteral(" and ") + SqlDateLiteral(scope.paymentsTo())
           + latest + QStringLiteral(") last join StatementMatch m on m.RecId = last.RecId order by m.RecId");
}

MatchInput MatchSource::load(const MatchScope &scope, const QDate &asOf)
{
    const QString bank = ServerRules::bankLines(m_connection);
    MatchInput in;
    in.asOf = asOf;
    QHash<qint64, int> lineById;
    // Lines come first, so that lineById can resolve the pair rows read later.
    for (const auto &r : m_connection.fetch(linesStatement(bank, scope)).rows) {
        const qint64 id = r[0].toLongLong();
        if (lineById.contains(id))
            continue; // two branches with one code: the first holds the line
        lineById.insert(id, int(in.lines.size()));
        BankLine l;
        l.lineId = id;
        l.plantPrefix = text(r[1]);
        l.payDate = r[2].toDate();
        l.bankName = text(r[3]);
        l.accountNum = text(r[4]);
        l.amount = r[5].toDouble();
        l.reason = text(r[6]);
        l.docNum = text(r[7]);
        l.agentOkpo = text(r[8]);
        l.agentAccount = text(r[9]);
        l.agentName = text(r[10]);
        in.lines.append(l);
    }
    // Payments are keyed by branch, day and number, so that pair rows can be turned into payment
    // indices.
    std::map<PaymentKey, int> payByKey;
    for (const auto &r : m_connection.fetch(paymentsStatement(scope)).rows) {
        RegisterPayment p;
        p.key = PaymentKey{text(r[0]), r[1].toDate(), r[2].toInt()};
        p.komu = text(r[3]);
        p.subject = text(r[4]);
        p.amount = r[5].toDouble();
        p.bank = text(r[6]);
        p.agentOkpo = text(r[7]);
        p.agentAccount = text(r[8]);
        p.docNum = text(r[9]);
        payByKey.emplace(p.key, int(in.payments.size()));
        in.payments.append(p);
    }
    for (const auto &r : m_connection.fetch(pairsStatement(bank, scope)).rows) {
        // A pair is kept only when its line was loaded and its branch is the one that holds the
        // line. The duplicate branch rows skipped above are therefore filtered out here as well.
        const int line = lineById.value(r[0].toLongLong(), -1);
        const auto pay = payByKey.find(PaymentKey{text(r[1]), r[2].toDate(), r[3].toInt()});
        if (line >= 0 && pay != payByKey.end() && in.lines[line].plantPrefix == pay->first.plantPrefix)
            in.pairs.append({line, pay->second});
    }
    for (const auto &r : m_connection.fetch(storedStatement(bank, scope)).rows) {
        StoredMatch m;
        m.recId = r[0].toLongLong();
        m.lineId = r[1].toLongLong();
        // A record without NPP (such as a mark) carries no payment, so m.payment stays at its
        // default.
        if (!r[4].isNull())
            m.payment = PaymentKey{text(r[2]), r[3].toDate(), r[4].toInt()};
        m.amount = r[5].toDouble();
        m.score = r[6].toInt();
        m.parts = text(r[7]);
        m.state = text(r[8]);
        m.groupId = r[9].toLongLong();
        m.userFio = text(r[10]);
        m.madeAt = r[11].toDateTime();
        m.reason = text(r[12]);
        in.stored.append(m);
    }
    return in;
}
