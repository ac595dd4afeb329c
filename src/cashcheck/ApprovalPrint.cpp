/*
 * Turns a branch's day projection into a tab-separated text print, stores it with each approval,
 * and later compares the latest stored print with one built from the current data. of writes the
 * print; parse reads it back into rows keyed by NPP and start money keyed by bank; differences
 * turns each mismatch into a readable line. changedBranches chains latestOfDay,
 * CashCheckStore::load, of and differences to find the branches whose day moved after approval.
 * escaped and unescaped must stay symmetric, or stored prints stop parsing.
 */
#include "ApprovalPrint.h"

#include "CashCheckStore.h"
#include "data/Connection.h"
#include "data/FormatFloat.h"
#include "data/SqlText.h"

#include <QMap>

namespace {

// Fields are separated by tabs and rows by line ends; names may hold either.
QString escaped(const QString &s)
{
    // Backslash is doubled first so the escapes added next are not escaped again; a bank named
    // A<tab>B is written as A, backslash, t, B, so the tab split in parse still sees one field.
    QString out = s;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    out.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    out.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return out;
}

QString unescaped(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        // A backslash followed by any character yields that character unless it is t, n or r, so a
        // doubled backslash gives one back; a lone backslash at the very end is kept as it is.
        if (s.at(i) == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar n = s.at(++i);
            out += n == QLatin1Char('t') ? QChar('\t') : n == QLatin1Char('n') ? QChar('\n')
                   : n == QLatin1Char('r')                                        ? QChar('\r')
                                                                                  : n;
        } else {
            out += s.at(i);
        }
    }
    return out;
}

QString amount(double v)
{
    // Seventeen significant digits let the text reproduce the double exactly, so equal amounts
    // give equal strings and differences can compare amounts as text.
    return QString::number(v, 'g', 17);
}

QString money(const QString &stored)
{
    return FormatFloat(QStringLiteral("### ### ##0.00"), stored.toDouble()).trimmed();
}

QString status(const QString &flags)
{
    // Flags 0 reads as the allowed status; any other value reads as the refused one.
    return flags.toInt() == 0 ? QStringLiteral("Разрешен") : QStringLiteral("Запрещен");
}

struct Parsed {
    QMap<int, QStringList> rows;        // NPP -> sum, flags, code, bank
    QMap<QString, QString> start;       // bank -> sum
};

Parsed parse(const QString &print)
{
    Parsed p;
    // Splitting on line ends before unescaping is what keeps an escaped newline inside a name from
    // breaking a row.
    const QStringList lines = print.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        QStringList f = line.split(QLatin1Char('\t'));
        for (QString &x : f)
            x = unescaped(x);
        // An R line needs tag, NPP, sum, flags, code and bank, and mid(2, 4) keeps the last four;
        // a repeated NPP or bank keeps the later line, and lines with other tags or too few fields
        // are skipped.
        if (f.value(0) == QLatin1String("R") && f.size() >= 6)
            p.rows.insert(f.at(1).toInt(), f.mid(2, 4));
        else if (f.value(0) == QLatin1String("S") && f.size() >= 3)
            p.start.insert(f.at(1), f.at(2));
    }
    return p;
}

QString rowText(int npp, const QStringList &r)
{
    return QStringLiteral("№") + QString::number(npp) + QStringLiteral(": ") + money(r.value(0)) + QStringLiteral(", ")
           + status(r.value(1)) + (r.value(3).isEmpty() ? QStringLiteral(", без банка") : QStringLiteral(", банк ") + r.value(3));
}

} // namespace

QString ApprovalPrint::of(const CashProjection &projection)
{
    QStringList lines;
    for (const DayRow &r : projection.rows)
        lines << QStringList{QStringLiteral("R"), QString::number(r.npp), amount(r.sum), QString::number(r.flags),
                             r.levelCode(), escaped(r.bank)}
                     .join(QLatin1Char('\t'));
    // Start money rows of the same bank are summed, so rows of 100 and 50 for one bank give a
    // single S line of 150; the map also orders the S lines by bank.
    QMap<QString, double> start;
    for (const StartRow &s : projection.startRows)
        start[s.bank] += s.sum;
    for (auto it = start.cbegin(); it != start.cend(); ++it)
        lines << QStringList{QStringLiteral("S"), escaped(it.key()), amount(it.value())}.join(QLatin1Char('\t'));
    return lines.join(QLatin1Char('\n'));
}

QStringList ApprovalPrint::differences(const QString &approved, const QString &now)
{
    const Parsed before = parse(approved);
    const Parsed after = parse(now);
    QStringList out;
    // Added rows are listed first, then removed and changed rows in ascending NPP, then start
    // money by bank.
    for (auto it = after.rows.cbegin(); it != after.rows.cend(); ++it)
        if (!before.rows.contains(it.key()))
            out << QStringLiteral("добавлен платеж ") + rowText(it.key(), it.value());
    for (auto it = before.rows.cbegin(); it != before.rows.cend(); ++it) {
        if (!after.rows.contains(it.key())) {
            out << QStringLiteral("удален платеж ") + rowText(it.key(), it.value());
            continue;
        }
        const QStringList &a = it.value();
        const QStringList &b = after.rows.value(it.key());
        const QString head = QStringLiteral("платеж №") + QString::number(it.key()) + QStringLiteral(": ");
        // Amounts are compared as stored text, while flags are compared as numbers.
        if (a.value(0) != b.value(0))
            out << head + QStringLiteral("сумма ") + money(a.value(0)) + QStringLiteral(" → ") + money(b.value(0));
        if (a.value(1).toInt() != b.value(1).toInt())
            out << head + QStringLiteral("статус ") + status(a.value(1)) + QStringLiteral(" → ") + status(b.value(1));
        if (a.value(2) != b.value(2))
            out << head + QStringLiteral("статья ") + a.value(2) + QStringLiteral(" → ") + b.value(2);
        if (a.value(3) != b.value(3))
            out << head + QStringLiteral("банк ") + a.value(3) + QStringLiteral(" → ") + b.value(3);
    }
    // The union of banks from both prints, the approved ones first, so a bank that appears or
    // vanishes is reported with no amount on the missing side.
    QStringList banks = before.start.keys();
    for (const QString &bank : after.start.keys())
        if (!banks.contains(bank))
            banks << bank;
    for (const QString &bank : banks) {
        const bool was = before.start.contains(bank);
        const bool is = after.start.contains(bank);
        const QString head = QStringLiteral("остаток на начало дня, ") + bank + QStringLiteral(": ");
        if (was && !is)
            out << head + money(before.start.value(bank)) + QStringLiteral(" → нет");
        else if (!was && is)
            out << head + QStringLiteral("нет → ") + money(after.start.value(bank));
        else if (before.start.value(bank) != after.start.value(bank))
            out << head + money(before.start.value(bank)) + QStringLiteral(" → ") + money(after.start.value(bank));
    }
    return out;
}

void ApprovalPrint::store(Connection &connection, const CashProjection &projection, const QString &userName,
                          const QDateTime &when)
{
    // Each approval adds a row rather than replacing one; latest and latestOfDay read the row with
    // the highest PrintId.
    connection.execute(QStringLiteral("insert into approval_prints (PAY_DATA, PlantPrefix, ApprovedAt, UserName, Print) "
                                      "values (")
                       + SqlQuote(SqlDateText(projection.day)) + QStringLiteral(", ") + SqlQuote(projection.plantPrefix)
                       + QStringLiteral(", ") + SqlQuote(SqlDateTimeText(when)) + QStringLiteral(", ") + SqlQuote(userName)
                       + QStringLiteral(", ") + SqlQuote(of(projection)) + QLatin1Char(')'));
}

std::optional<QString> ApprovalPrint::latest(Connection &connection, const QString &plantPrefix, const QDate &day)
{
    const auto result = connection.fetch(QStringLiteral("select Print from approval_prints where PlantPrefix=")
                                         + SqlQuote(plantPrefix) + QStringLiteral(" and PAY_DATA=")
                                         + SqlQuote(SqlDateText(day))
                                         + QStringLiteral(" order by PrintId desc limit 1"));
    // No stored print gives nullopt, which a caller can tell apart from an empty print.
    if (result.rows.isEmpty())
        return std::nullopt;
    return result.rows[0].value(0).toString();
}

QHash<QString, QString> ApprovalPrint::latestOfDay(Connection &connection, const QDate &day)
{
    // The subquery finds each branch's highest PrintId for the day, and the join returns only that
    // print per branch.
    const auto result = connection.fetch(
        QStringLiteral("select p.PlantPrefix, p.Print from approval_prints p join (select PlantPrefix, max(PrintId) "
                       "PrintId from approval_prints where PAY_DATA=")
        + SqlQuote(SqlDateText(day))
        + QStringLiteral(" group by PlantPrefix) m on m.PrintId = p.PrintId"));
    QHash<QString, QString> prints;
    for (const auto &row : result.rows)
        prints.insert(row.value(0).toString().trimmed(), row.value(1).toString());
    return prints;
}

QSet<QString> ApprovalPrint::changedBranches(Connection &connection, const QDate &day)
{
    QSet<QString> changed;
    // Without the cash check tables, or with no print for the day, no branch is reported.
    if (!CashCheckStore::available(connection))
        return changed;
    const QHash<QString, QString> prints = latestOfDay(connection, day);
    if (prints.isEmpty())
        return changed;
    QHash<QString, QString> now;
    for (const CashProjection &p : CashCheckStore::load(connection, day, QString()))
        now.insert(p.plantPrefix, of(p));
    // A branch with a print but no current rows or start money gets an empty string from now, so
    // every stored row reads as removed and the branch counts as changed; branches with no print
    // are not checked.
    for (auto it = prints.cbegin(); it != prints.cend(); ++it)
        if (!differences(it.value(), now.value(it.key())).isEmpty())
            changed.insert(it.key());
    return changed;
}
