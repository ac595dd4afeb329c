/*
 * Validates edits to the cash_limits table, writes them, and builds the texts that go into the
 * work log for each edit. add and change trim the bank name and reject a limit that problem
 * objects to. They then refuse a clash with another row's branch, bank and first day, found by
 * taken. Each builds one SQL statement as text and hands it, with its log text, to store. store
 * runs the statement and the WorkLog write inside RetriedTransaction::run. It turns the database's
 * duplicate-key error into Result::Duplicate and lets any other SqlError reach the caller. remove
 * skips both checks and does not return store's result.
 */
#include "CashLimitEdits.h"

#include "data/Connection.h"
#include "data/RetriedTransaction.h"
#include "data/FormatFloat.h"
#include "data/SqlError.h"
#include "data/SqlText.h"
#include "shell/Session.h"
#include "shell/WorkLog.h"

namespace {

// Only trailing spaces are dropped. Leading spaces stay, unlike trimmed().
QString text(const QVariant &v)
{
    QString s = v.toString();
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// Uses the same pattern as the money helper of the cash day panel, so log texts and the panel show
// sums alike.
QString money(double v)
{
    return FormatFloat(QStringLiteral("### ### ##0.00"), v).trimmed();
}

QString day(const QDate &d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// The identifying part of a limit: branch, bank and first day, the same three fields that taken
// and the unique key compare.
QString head(const CashLimit &l)
{
    return QStringLiteral("филиал ") + CashLimitEdits::branchText(l.plantPrefix) + QStringLiteral(", банк ") + l.bank
           + QStringLiteral(", с ") + day(l.validFrom);
}

QString values(const CashLimit &l)
{
    return QStringLiteral("минимум ") + money(l.minBalance) + QStringLiteral(", запас ") + money(l.warnMargin)
           + QStringLiteral(", уровень ") + CashLimits::levelCode(l.level);
}

// The order of these values must match the column list of the insert in add: prefix, bank,
// minimum, margin, level, first day, user, and the client's current time as ChangedAt.
QString valueList(const CashLimit &l, const QString &userName)
{
    return QStringList{SqlQuote(l.plantPrefix), SqlQuote(l.bank), FloatToSql(l.minBalance), FloatToSql(l.warnMargin),
                       SqlQuote(CashLimits::levelCode(l.level)), SqlQuote(SqlDateText(l.validFrom)), SqlQuote(userName),
                       SqlQuote(SqlDateTimeText(QDateTime::currentDateTime()))}
        .join(QStringLiteral(", "));
}

// MySQL's native code for a duplicate entry on a unique key, checked in store.
constexpr int DuplicateKey = 1062;

} // namespace

CashLimitEdits::CashLimitEdits(Connection &connection, const Session &session)
    : m_connection(connection), m_session(session)
{
}

QString CashLimitEdits::branchText(const QString &plantPrefix)
{
    return plantPrefix.isEmpty() ? QStringLiteral("все филиалы") : plantPrefix;
}

// The checks run in order and only the first failing one is reported. The 50-character bank limit
// matches the dialog's bank field. The minimum is not checked, because it may be negative. The
// margin is judged in whole kopecks, the same way statusOf uses it. Emptiness is tested on the
// trimmed bank, but length is tested on the value as given, so callers trim first, as add and
// change do.
QString CashLimitEdits::problem(const CashLimit &l)
{
    if (l.bank.trimmed().isEmpty())
        return QStringLiteral("Укажите банк.");
    if (l.bank.size() > 50)
        return QStringLiteral("Название банка длиннее 50 знаков.");
    if (l.plantPrefix.size() > 2)
        return QStringLiteral("Код филиала длиннее 2 знаков.");
    if (!l.validFrom.isValid())
        return QStringLiteral("Укажите дату, с которой действует лимит.");
    if (CashLimits::cents(l.warnMargin) < 0)
        return QStringLiteral("Запас не может быть отрицательным.");
    return QString();
}

QString CashLimitEdits::duplicateText(const CashLimit &l)
{
    return QStringLiteral("Лимит уже есть: ") + head(l) + QStringLiteral(". Измените его или выберите другую дату.");
}

QString CashLimitEdits::addedText(const CashLimit &l)
{
    return QStringLiteral("Добавлен лимит остатка: ") + head(l) + QStringLiteral(": ") + values(l);
}

QString CashLimitEdits::removedText(const CashLimit &l)
{
    return QStringLiteral("Удален лимит остатка: ") + head(l) + QStringLiteral(": ") + values(l);
}

// Each field is compared as its displayed text. Sums that differ only below a kopeck therefore
// count as unchanged, for example minimum 100.001 and 100.004, which both show 100.00. When
// nothing differs, the record says "без изменений". The head always names the old branch, bank and
// day.
QString CashLimitEdits::changedText(const CashLimit &o, const CashLimit &n)
{
    QStringList parts;
    const auto change = [&parts](const QString &what, const QString &a, const QString &b) {
        if (a != b)
            parts << what + QLatin1Char(' ') + a + QStringLiteral(" → ") + b;
    };
    change(QStringLiteral("филиал"), branchText(o.plantPrefix), branchText(n.plantPrefix));
    change(QStringLiteral("банк"), o.bank, n.bank);
    change(QStringLiteral("с"), day(o.validFrom), day(n.validFrom));
    change(QStringLiteral("минимум"), money(o.minBalance), money(n.minBalance));
    change(QStringLiteral("запас"), money(o.warnMargin), money(n.warnMargin));
    change(QStringLiteral("уровень"), CashLimits::levelCode(o.level), CashLimits::levelCode(n.level));
    if (parts.isEmpty())
        parts << QStringLiteral("без изменений");
    return QStringLiteral("Изменен лимит остатка: ") + head(o) + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

// Ordering by PlantPrefix puts the empty prefix, meaning every branch, first. Prefix and bank lose
// trailing spaces, and each row is marked stored, so it no longer counts as the defaults.
QList<CashLimitEdits::Row> CashLimitEdits::rows()
{
    const auto result = m_connection.fetch(
        QStringLiteral("select LimitId, PlantPrefix, BankName, MinBalance, WarnMargin, LimitLevel, ValidFrom, ChangedBy, "
                       "ChangedAt from cash_limits order by PlantPrefix, BankName, ValidFrom"));
    QList<Row> out;
    for (const auto &r : result.rows) {
        Row row;
        row.id = r.value(0).toInt();
        row.limit.plantPrefix = text(r.value(1));
        row.limit.bank = text(r.value(2));
        row.limit.minBalance = r.value(3).toDouble();
        row.limit.warnMargin = r.value(4).toDouble();
        row.limit.level = CashLimits::levelFromCode(r.value(5).toString());
        row.limit.validFrom = r.value(6).toDate();
        row.limit.stored = true;
        row.changedBy = r.value(7).toString();
        row.changedAt = r.value(8).toDateTime();
        out.append(row);
    }
    return out;
}

// Counts the other rows with the same prefix, bank and first day. change passes the row's own id
// so the row does not clash with itself. add passes 0, which excludes no row unless one has id 0.
// An empty result reads as not taken. A row inserted by someone else after this check is still
// caught by store.
bool CashLimitEdits::taken(const CashLimit &l, int exceptId)
{
    const auto result = m_connection.fetch(
        QStringLiteral("select count(*) from cash_limits where PlantPrefix=") + SqlQuote(l.plantPrefix)
        + QStringLiteral(" and BankName=") + SqlQuote(l.bank) + QStringLiteral(" and ValidFrom=")
        + SqlQuote(SqlDateText(l.validFrom)) + QStringLiteral(" and LimitId<>") + QString::number(exceptId));
    return !result.rows.isEmpty() && result.rows[0].value(0).toInt() > 0;
}

// The log record is written inside the same lambda as the statement, so both commit or neither
// does. The record is filed under the limit's first day and branch prefix.
CashLimitEdits::Result CashLimitEdits::store(const QString &statement, const QString &record, const CashLimit &l)
{
    try {
        RetriedTransaction::run(m_connection, [&] {
            m_connection.execute(statement);
            WorkLog(m_connection, m_session).WriteWorkLog(record, WorkLog::kindEdit(), l.validFrom, 0, l.plantPrefix);
        });
    } catch (const SqlError &e) {
        // Another user stored the same row meanwhile.
        if (e.nativeCode() == DuplicateKey)
            return Result::Duplicate;
        // Every other SQL error goes to the caller, which in the dialog is ErrorDisplay::guard.
        throw;
    }
    return Result::Done;
}

// Works on a copy, so the trimmed bank never reaches the caller's value. Invalid carries no text;
// the dialog asks problem again for the message.
CashLimitEdits::Result CashLimitEdits::add(const CashLimit &limit)
{
    CashLimit l = limit;
    l.bank = l.bank.trimmed();
    if (!problem(l).isEmpty())
        return Result::Invalid;
    if (taken(l, 0))
        return Result::Duplicate;
    return store(QStringLiteral("insert into cash_limits (PlantPrefix, BankName, MinBalance, WarnMargin, LimitLevel, "
                                "ValidFrom, ChangedBy, ChangedAt) values (")
                     + valueList(l, m_session.UserName) + QLatin1Char(')'),
                 addedText(l), l);
}

// The update targets old.id, and the log text compares the old stored values with the trimmed new
// ones.
CashLimitEdits::Result CashLimitEdits::change(const Row &old, const CashLimit &limit)
{
    CashLimit l = limit;
    l.bank = l.bank.trimmed();
    if (!problem(l).isEmpty())
        return Result::Invalid;
    if (taken(l, old.id))
        return Result::Duplicate;
    return store(QStringLiteral("update cash_limits set PlantPrefix=") + SqlQuote(l.plantPrefix)
                     + QStringLiteral(", BankName=") + SqlQuote(l.bank) + QStringLiteral(", MinBalance=")
                     + FloatToSql(l.minBalance) + QStringLiteral(", WarnMargin=") + FloatToSql(l.warnMargin)
                     + QStringLiteral(", LimitLevel=") + SqlQuote(CashLimits::levelCode(l.level))
                     + QStringLiteral(", ValidFrom=") + SqlQuote(SqlDateText(l.validFrom))
                     + QStringLiteral(", ChangedBy=") + SqlQuote(m_session.UserName) + QStringLiteral(", ChangedAt=")
                     + SqlQuote(SqlDateTimeText(QDateTime::currentDateTime())) + QStringLiteral(" where LimitId=")
                     + QString::number(old.id),
                 changedText(old.limit, l), l);
}

// No validation and no clash check are done. store's result is dropped, but SQL errors still
// propagate.
void CashLimitEdits::remove(const Row &row)
{
    store(QStringLiteral("delete from cash_limits where LimitId=") + QString::number(row.id), removedText(row.limit),
          row.limit);
}
