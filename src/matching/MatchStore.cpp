/*
 * Records manual and automatic matching decisions. Every change is a new row: the shown code only
 * inserts into StatementMatch and StatementReject, and the latest RecId of each line and payment
 * pair decides that pair's state. Each public write runs inside `locked`, which holds a
 * server-wide named lock and runs the work in a retried transaction. Writes first check the active
 * sums, so that a line or payment is not matched past its amount (with 0.01 slack), and then log
 * to the work log.
 */
#include "MatchStore.h"

#include "MatchScore.h"
#include "data/Connection.h"
#include "data/RetriedTransaction.h"
#include "data/SqlError.h"
#include "data/SqlText.h"
#include "shell/Session.h"
#include "shell/WorkLog.h"

#include <QHash>
#include <QLocale>

namespace {

// One name is shared by every writer, so only one matching write runs at a time across all
// sessions.
const char *LockName = "quillary statement matching";

// Two decimals, as used in log texts.
QString money(double v) { return QString::number(v, 'f', 2); }

// The latest record of each pair of a line (of a payment), active ones only, summed by `group`
// (empty: one sum).
QString activeSum(const QString &where, const QString &group = QString())
{
    // Only records with a payment count. When the latest record of a pair is in any state other
    // than auto, confirmed or hand, the pair drops out of the sum. With `group` set, one row per
    // group value is returned instead of a single total.
    return QStringLiteral("select ") + (group.isEmpty() ? QString() : QStringLiteral("m.") + group + QStringLiteral(", "))
           + QStringLiteral("coalesce(sum(m.Amount), 0) from (select max(s.RecId) RecId from StatementMatch s where ")
           + where
           + QStringLiteral(" and s.NPP is not null group by s.LineId, s.PlantPrefix, s.PAY_DATA, s.NPP) last "
                            "join StatementMatch m on m.RecId = last.RecId where m.State in ('auto', 'confirmed', 'hand')")
           + (group.isEmpty() ? QString() : QStringLiteral(" group by m.") + group);
}

QString paymentWhere(const PaymentKey &p, const QString &alias)
{
    // Builds the branch, day and number condition for the given table alias.
    return alias + QStringLiteral(".PlantPrefix = ") + SqlQuote(p.plantPrefix) + QStringLiteral(" and ") + alias
           + QStringLiteral(".PAY_DATA = ") + SqlDateLiteral(p.day) + QStringLiteral(" and ") + alias
           + QStringLiteral(".NPP = ") + QString::number(p.npp);
}

} // namespace

MatchStore::MatchStore(Connection &connection, const Session &session) : m_connection(connection), m_session(session) {}

template <typename Work> void MatchStore::locked(Work work)
{
    // Waits up to 30 seconds for the lock.
    const auto got = m_connection.fetch(QStringLiteral("select get_lock(") + SqlQuote(QLatin1String(LockName))
                                        + QStringLiteral(", 30)"));
    // A timeout or an error both fail the `== 1` test: a null result becomes 0.
    if (got.rows.isEmpty() || got.rows[0].value(0).toInt() != 1)
        throw MatchRefused(QStringLiteral("Сверку сейчас записывает другой пользователь. Повторите позже."));
    // RetriedTransaction may start `work` again, so every lambda passed here builds its state
    // inside itself, and a rerun starts from scratch.
    try {
        // A conflict with another transaction runs the work again from its start.
        RetriedTransaction::run(m_connection, work);
    } catch (...) {
        // The lock is released before rethrowing, so a refused or failed write does not keep other
        // users locked out.
        m_connection.fetch(QStringLiteral("select release_lock(") + SqlQuote(QLatin1String(LockName)) + QLatin1Char(')'));
        throw;
    }
    m_connection.fetch(QStringLiteral("select release_lock(") + SqlQuote(QLatin1String(LockName)) + QLatin1Char(')'));
}

QString MatchStore::lineText(const BankLine &line)
{
    // Builds a readable line description for the work log. A line without a document number gets a
    // fixed placeholder instead.
    return QStringLiteral("строка выписки %1 от %2 на %3 (%4)")
        .arg(line.docNum.isEmpty() ? QStringLiteral("без номера") : QStringLiteral("№") + line.docNum,
             ShowDate(line.payDate), money(line.amount), line.agentName);
}

QString MatchStore::paymentText(const PaymentKey &p)
{
    // Builds a readable payment description for log texts and refusal messages.
    return QStringLiteral("платеж филиала %1 от %2 №%3").arg(p.plantPrefix, ShowDate(p.day)).arg(p.npp);
}

QString MatchStore::insert(qint64 lineId, const QString &plantPrefix, const PaymentKey *payment, double amount,
                           int score, const QString &parts, const char *state, qint64 groupId,
                           const QString &reason) const
{
    // The record's PlantPrefix is the line's branch, not the payment's. With no payment, PAY_DATA
    // and NPP are NULL. A groupId of 0 becomes NULL, and the reason is cut to 250 characters.
    return QStringLiteral("insert into StatementMatch (LineId, PlantPrefix, PAY_DATA, NPP, Amount, Score, ScoreParts, State, "
                          "GroupId, UserName, UserFIO, MadeAt, Reason) values (")
           + QString::number(lineId) + QStringLiteral(", ") + SqlQuote(plantPrefix) + QStringLiteral(", ")
           + (payment ? SqlDateLiteral(payment->day) : QStringLiteral("NULL")) + QStringLiteral(", ")
           + (payment ? QString::number(payment->npp) : QStringLiteral("NULL")) + QStringLiteral(", ")
           + FloatToSql(amount) + QStringLiteral(", ") + QString::number(score) + QStringLiteral(", ") + SqlQuote(parts)
           + QStringLiteral(", ") + SqlQuote(QLatin1String(state)) + QStringLiteral(", ")
           + (groupId ? QString::number(groupId) : QStringLiteral("NULL")) + QStringLiteral(", ")
           + SqlQuote(m_session.UserName) + QStringLiteral(", ") + SqlQuote(m_session.UserFIO)
           + QStringLiteral(", NOW(), ") + (reason.isEmpty() ? QStringLiteral("NULL") : SqlQuote(reason.left(250)))
           + QLatin1Char(')');
}

void MatchStore::log(const BankLine &line, const QString &message)
{
    WorkLog(m_connection, m_session)
        .WriteWorkLog(QStringLiteral("Сверка с выписками: ") + message, WorkLog::kindEdit(), line.payDate, 0,
                      line.plantPrefix);
}

double MatchStore::lineAllocated(qint64 lineId)
{
    // Returns the active sum over all payments of one line. No rows counts as 0.
    const auto r = m_connection.fetch(activeSum(QStringLiteral("s.LineId = ") + QString::number(lineId)));
    return r.rows.isEmpty() ? 0 : r.rows[0].value(0).toDouble();
}

double MatchStore::paymentMatched(const PaymentKey &payment)
{
    const auto r = m_connection.fetch(activeSum(paymentWhere(payment, QStringLiteral("s"))));
    return r.rows.isEmpty() ? 0 : r.rows[0].value(0).toDouble();
}

void MatchStore::writeAuto(const QVector<BankLine> &lines, const QVector<QPair<int, Part>> &matches,
                           const QVector<ScoreParts> &parts)
{
    // With nothing to write, the lock is not taken.
    if (matches.isEmpty())
        return;
    locked([&] {
        // Another run may have been quicker: what it matched stays, this one's match is skipped.
        QStringList ids;
        // One grouped query fetches the current active sum of every line involved.
        for (const auto &m : matches)
            ids << QString::number(lines[m.first].lineId);
        // allocated starts from what is already stored and grows with each match accepted below.
        // Two matches on one line in this call are therefore checked together.
        QHash<qint64, double> allocated;
        for (const auto &row : m_connection.fetch(activeSum(QStringLiteral("s.LineId in (") + ids.join(QLatin1Char(','))
                                                                + QLatin1Char(')'),
                                                            QStringLiteral("LineId")))
                                   .rows)
            allocated.insert(row[0].toLongLong(), row[1].toDouble());
        QStringList values;
        auto flush = [&] {
            if (values.isEmpty())
                return;
            m_connection.execute(QStringLiteral("insert into StatementMatch (LineId, PlantPrefix, PAY_DATA, NPP, Amount, Score, "
                                                "ScoreParts, State, GroupId, UserName, UserFIO, MadeAt, Reason) values ")
                                 + values.join(QStringLiteral(", ")));
            values.clear();
        };
        int written = 0;
        for (int i = 0; i < matches.size(); ++i) {
            const BankLine &line = lines[matches[i].first];
            const Part &part = matches[i].second;
            // For example, a line of 100.00 with 60.00 already allocated skips a 50.00 part,
            // because 110.00 exceeds 100.01. A 40.00 part is written.
            if (allocated.value(line.lineId) + part.amount > line.amount + 0.01)
                continue;
            allocated[line.lineId] += part.amount;
            const QString one = insert(line.lineId, line.plantPrefix, &part.payment, part.amount, parts[i].total(),
                                       parts[i].stored(), MatchRecord::Auto, 0, QString());
            // The single-row statement is cut from its "(" onwards, since " values (" plus 8 lands
            // on that parenthesis. The tuples can then be joined into one multi-row insert.
            values << one.mid(one.indexOf(QStringLiteral(" values (")) + 8);
            ++written;
            // Rows are sent in batches of 500 to keep each statement bounded. The final flush
            // sends the remainder.
            if (values.size() == 500)
                flush();
        }
        flush();
        // One summary entry is logged per call, dated by the first match's line, rather than one
        // entry per line.
        if (written > 0) {
            WorkLog(m_connection, m_session)
                .WriteWorkLog(QStringLiteral("Сверка с выписками: автоматически сопоставлено строк: %1").arg(written),
                              WorkLog::kindEdit(), lines[matches.first().first].payDate, 0, QString());
        }
    });
}

void MatchStore::confirm(const BankLine &line, const QVector<Part> &payments, const ScoreParts &parts, bool byHand)
{
    // With no payments, nothing is checked, locked or logged.
    if (payments.isEmpty())
        return;
    locked([&] {
        double total = 0;
        for (const Part &p : payments) {
            // A part of half a cent or less refuses the whole confirmation before anything is
            // inserted.
            if (p.amount <= 0.005)
                throw MatchRefused(QStringLiteral("Сумма сопоставления должна быть больше нуля."));
            const auto sum = m_connection.fetch(QStringLiteral("select PAY_SUM from daydata d where ")
                                                + paymentWhere(p.payment, QStringLiteral("d")));
            if (sum.rows.isEmpty())
                throw MatchRefused(QStringLiteral("Платеж не найден в реестре."));
            // Each payment is checked on its own against its register sum. For example, a payment
            // of 500.00 with 450.00 already matched refuses a further 60.00.
            if (paymentMatched(p.payment) + p.amount > sum.rows[0].value(0).toDouble() + 0.01)
                throw MatchRefused(QStringLiteral("Платеж уже исполнен на эту сумму: ") + paymentText(p.payment) + QLatin1Char('.'));
            total += p.amount;
        }
        // The line check uses the total of all parts, so a split over several payments cannot
        // exceed the line either.
        if (lineAllocated(line.lineId) + total > line.amount + 0.01)
            throw MatchRefused(QStringLiteral("Строка выписки уже сопоставлена на эту сумму."));
        // A split line marks its records with the line id as group. A single payment gets no
        // group.
        const qint64 group = payments.size() > 1 ? line.lineId : 0;
        QStringList what;
        for (const Part &p : payments) {
            m_connection.execute(insert(line.lineId, line.plantPrefix, &p.payment, p.amount, parts.total(), parts.stored(),
                                        byHand ? MatchRecord::Hand : MatchRecord::Confirmed, group, QString()));
            what << paymentText(p.payment) + QStringLiteral(" (") + money(p.amount) + QLatin1Char(')');
        }
        log(line, lineText(line) + (byHand ? QStringLiteral(" сопоставлена вручную: ") : QStringLiteral(" сопоставлена: "))
                      + what.join(QStringLiteral(", ")));
    });
}

void MatchStore::reject(const BankLine &line, const PaymentKey &payment, const QString &reason)
{
    locked([&] {
        const auto active = m_connection.fetch(activeSum(QStringLiteral("s.LineId = ") + QString::number(line.lineId)
                                                         + QStringLiteral(" and ") + paymentWhere(payment, QStringLiteral("s"))));
        // A rejection is refused while the pair still holds an active amount.
        if (!active.rows.isEmpty() && active.rows[0].value(0).toDouble() > 0.005)
            throw MatchRefused(QStringLiteral("Пара сопоставлена: сначала отмените сопоставление."));
        m_connection.execute(QStringLiteral("insert into StatementReject (LineId, PlantPrefix, PAY_DATA, NPP, UserName, "
                                            "UserFIO, MadeAt, Reason) values (")
                             + QString::number(line.lineId) + QStringLiteral(", ") + SqlQuote(payment.plantPrefix)
                             + QStringLiteral(", ") + SqlDateLiteral(payment.day) + QStringLiteral(", ")
                             + QString::number(payment.npp) + QStringLiteral(", ") + SqlQuote(m_session.UserName)
                             + QStringLiteral(", ") + SqlQuote(m_session.UserFIO) + QStringLiteral(", NOW(), ")
                             + (reason.isEmpty() ? QStringLiteral("NULL") : SqlQuote(reason.left(250))) + QLatin1Char(')'));
        log(line, lineText(line) + QStringLiteral(" - не ") + paymentText(payment)
                      + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
    });
}

void MatchStore::unmatch(const BankLine &line, const PaymentKey &payment)
{
    locked([&] {
        QString where = QStringLiteral("s.LineId = ") + QString::number(line.lineId);
        // An empty branch in `payment` means every active pair of the line is undone.
        if (!payment.plantPrefix.isEmpty())
            where += QStringLiteral(" and ") + paymentWhere(payment, QStringLiteral("s"));
        const auto rows = m_connection.fetch(
            QStringLiteral("select m.PlantPrefix, m.PAY_DATA, m.NPP, m.Amount from (select max(s.RecId) RecId "
                           "from StatementMatch s where ")
            + where
            + QStringLiteral(" and s.NPP is not null group by s.LineId, s.PlantPrefix, s.PAY_DATA, s.NPP) last "
                             "join StatementMatch m on m.RecId = last.RecId "
                             "where m.State in ('auto', 'confirmed', 'hand') order by m.RecId"));
        // Nothing active means there is nothing to undo, and this is reported as a refusal.
        if (rows.rows.isEmpty())
            throw MatchRefused(QStringLiteral("Строка выписки не сопоставлена."));
        QStringList what;
        for (const auto &r : rows.rows) {
            const PaymentKey key{r[0].toString().trimmed(), r[1].toDate(), r[2].toInt()};
            // The new record, with zero amount and no score, becomes the pair's latest one, and
            // that takes the pair out of activeSum.
            m_connection.execute(insert(line.lineId, line.plantPrefix, &key, 0, 0, QString(), MatchRecord::Unmatched, 0,
                                        QString()));
            what << paymentText(key) + QStringLiteral(" (") + money(r[3].toDouble()) + QLatin1Char(')');
        }
        log(line, lineText(line) + QStringLiteral(" - сопоставление отменено: ") + what.join(QStringLiteral(", ")));
    });
}

void MatchStore::mark(const BankLine &line, const QString &reason)
{
    if (reason.trimmed().isEmpty())
        throw MatchRefused(QStringLiteral("Укажите причину отметки."));
    locked([&] {
        // A line with any active allocation cannot be marked.
        if (lineAllocated(line.lineId) > 0.005)
            throw MatchRefused(QStringLiteral("Строка выписки сопоставлена: сначала отмените сопоставление."));
        m_connection.execute(insert(line.lineId, line.plantPrefix, nullptr, 0, 0, QString(), MatchRecord::Marked, 0,
                                    reason.trimmed()));
        log(line, lineText(line) + QStringLiteral(" отмечена: ") + reason.trimmed());
    });
}

void MatchStore::unmark(const BankLine &line)
{
    locked([&] {
        // No check is made first: the record is written and logged even if the line has no mark.
        m_connection.execute(insert(line.lineId, line.plantPrefix, nullptr, 0, 0, QString(), MatchRecord::Unmarked, 0,
                                    QString()));
        log(line, lineText(line) + QStringLiteral(" - отметка снята"));
    });
}
