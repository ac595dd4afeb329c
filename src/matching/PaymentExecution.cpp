/*
 * Gives each approved payment row of a payment data set a calculated execution state derived from
 * the stored matches. statement builds one query: for each line–payment pair on the given days it
 * takes the newest StatementMatch record and sums the amounts of those that are still active, per
 * payment. attach runs that query when row 0 is calculated, caches the sums in a shared hash, and
 * reads the hash for every row.
 */
#include "PaymentExecution.h"

#include "MatchScore.h"
#include "MatchTypes.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/SqlError.h"
#include "data/SqlText.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <memory>

QString PaymentExecution::statement(const QStringList &days)
{
    QStringList quoted;
    for (const QString &d : days)
        quoted << SqlQuote(d);
    // The newest RecId per line and payment wins, so a later unmatched record hides the earlier
    // match; the outer State filter then drops that pair. Records without an NPP (marks) are left
    // out.
    return QStringLiteral("select m.PlantPrefix, m.PAY_DATA, m.NPP, sum(m.Amount) from (select max(s.RecId) RecId "
                          "from StatementMatch s where s.PAY_DATA in (")
           + quoted.join(QStringLiteral(", "))
           + QStringLiteral(") and s.NPP is not null group by s.LineId, s.PlantPrefix, s.PAY_DATA, s.NPP) last "
                            "join StatementMatch m on m.RecId = last.RecId "
                            "where m.State in ('auto', 'confirmed', 'hand') group by m.PlantPrefix, m.PAY_DATA, m.NPP");
}

void PaymentExecution::attach(DataSet &payments, Connection &connection, std::function<bool()> enabled)
{
    // Held by a shared_ptr so that the cache outlives attach and every copy of the handler uses
    // the same one.
    auto matched = std::make_shared<QHash<QString, double>>();
    // The prefix is trimmed so that padded text from the database gives the same key as the
    // query's rows.
    auto key = [](const QString &prefix, const QDate &day, int npp) {
        return prefix.trimmed() + QLatin1Char('|') + day.toString(Qt::ISODate) + QLatin1Char('|') + QString::number(npp);
    };
    payments.addCalculatedField(QLatin1String(Field));
    payments.setCalcFieldsHandler([&connection, enabled, matched, key](DataSet &ds, int raw) {
        if (!enabled())
            return;
        // The cache is rebuilt only when row 0 is calculated, so each load must calculate row 0
        // before the other rows.
        if (raw == 0) {
            matched->clear();
            QSet<QString> days;
            for (int r = 0; r < ds.rawRowCount(); ++r)
                days.insert(ds.rawValue(r, QStringLiteral("PAY_DATA")).toDate().toString(Qt::ISODate));
            if (days.isEmpty())
                return;
            try {
                for (const auto &row : connection.fetch(statement(days.values())).rows)
                    matched->insert(key(row[0].toString(), row[1].toDate(), row[2].toInt()), row[3].toDouble());
            } catch (const SqlError &) {
                return; // the day shows without the states
            }
        }
        const QVariant approved = ds.rawValue(raw, QStringLiteral("ApproveTime"));
        // Payments that are not approved or that have non-zero Flags keep an empty field.
        if (approved.isNull() || ds.rawValue(raw, QStringLiteral("Flags")).toInt() != 0)
            return;
        const QDate day = ds.rawValue(raw, QStringLiteral("PAY_DATA")).toDate();
        const double sum = ds.rawValue(raw, QStringLiteral("PAY_SUM")).toDouble();
        const double paid = matched->value(key(ds.rawValue(raw, QStringLiteral("PlantPrefix")).toString(), day,
                                               ds.rawValue(raw, QStringLiteral("NPP")).toInt()));
        PaymentState state = PaymentState::Waiting;
        // A tolerance of 0.01. Example with sum 100: paid 99.995 gives Executed, paid 50 gives
        // Partial, and paid 0 gives Overdue once today is past windowEnd(day), otherwise Waiting.
        if (paid >= sum - 0.01)
            state = PaymentState::Executed;
        else if (paid > 0.01)
            state = PaymentState::Partial;
        else if (QDate::currentDate() > MatchScore::windowEnd(day))
            state = PaymentState::Overdue;
        ds.setRawValue(raw, QLatin1String(Field), paymentStateText(state));
    });
}
