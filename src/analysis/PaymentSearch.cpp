/*
 * Builds the payment search select as text from PaymentSearchParams: a fixed column list over
 * daydata joined to plantlist, a date range, then optional branch, recipient (KOMU) and payment
 * subject conditions, grouping and a descending sort by PaySum. Each optional part is checked
 * before it is appended. A choice that yields no condition returns an empty statement with the
 * matching PaymentSearchText message instead. BuildWordCondition turns typed text into a bracketed
 * REGEXP group through addWord, and ResortPaymentSearch later swaps the final sort of a statement
 * built here.
 */
#include "PaymentSearch.h"

#include "data/SqlText.h"

namespace {
const QString Crlf = QStringLiteral("\r\n");
const QString EmptyGroup = QStringLiteral(" )");

// Appends one word to the group. Quotes are stripped before the length check, so a word of four
// letters plus a quote counts as four. The first accepted word opens the bracket, and each later
// one is preceded by the joiner.
void addWord(QString &group, QString word, const QString &column, const QString &joiner, int minLength)
{
    word.remove(QLatin1Char('"'));
    word.remove(QLatin1Char('\''));
    if (word.size() < minLength)
        return;
    group += group.isEmpty() ? QStringLiteral(" ( ") : joiner;
    // The quoting helper keeps a typed backslash a backslash; REGEXP then reads it as typed.
    group += column + QStringLiteral(" REGEXP ") + SqlQuote(word) + QStringLiteral(" ");
}
} // namespace

QString BuildWordCondition(const QString &text, const QString &column, const QString &joiner, int minLength)
{
    QString group;
    QString rest = text;
    int space;
    // Splits at spaces, and trimming the rest drops runs of spaces, so no empty words arise
    // between them. Example: "ab cdefg hijklm" with minLength 5 drops ab and gives " ( " + column
    // REGEXP quoted cdefg, then the joiner + column REGEXP quoted hijklm, then " )".
    while ((space = rest.indexOf(QLatin1Char(' '))) >= 0) {
        const QString word = rest.left(space);
        rest = rest.mid(space).trimmed();
        addWord(group, word, column, joiner, minLength);
    }
    // The last word has no space after it and is added here.
    addWord(group, rest, column, joiner, minLength);
    return group + EmptyGroup;
}

PaymentSearchQuery BuildPaymentSearch(const PaymentSearchParams &p)
{
    // Grouping sums PAY_SUM, so the PaySum alias, and the sort by it, stand for the total per
    // group instead of per row.
    const bool grouped = p.group != PaymentSearchParams::Group::None;
    QString sql = QStringLiteral("select daydata.NPP, daydata.KOMU, daydata.SUBJECT, ")
                  + (grouped ? QStringLiteral("SUM(daydata.PAY_SUM) PaySum") : QStringLiteral("daydata.PAY_SUM PaySum"))
                  + QStringLiteral(", daydata.BANK, daydata.PAY_DATA, plantlist.ShortName, PlantPrefix from daydata "
                                   "join plantlist on daydata.PlantPrefix = plantlist.SENDPREFIX")
                  + Crlf;
    sql += QStringLiteral(" where daydata.PAY_DATA >= ") + SqlDateLiteral(p.from)
           + QStringLiteral(" AND  daydata.PAY_DATA <= ") + SqlDateLiteral(p.to);

    // Branch codes are ORed inside one bracket: codes A and B give " AND (PlantPrefix = " quoted A
    // " OR PlantPrefix = " quoted B ") ".
    if (!p.allBranches) {
        if (p.branchCodes.isEmpty())
            return {{}, PaymentSearchText::NoBranch};
        for (int i = 0; i < p.branchCodes.size(); ++i)
            sql += (i == 0 ? QStringLiteral(" AND (PlantPrefix = ") : QStringLiteral(" OR PlantPrefix = "))
                   + SqlQuote(p.branchCodes.at(i));
        sql += QStringLiteral(") ") + Crlf;
    }

    if (p.selectedKomu) {
        QString komu;
        for (const QString &raw : p.komuLines) {
            const QString line = raw.trimmed();
            if (line.isEmpty())
                continue;
            QString condition;
            // A line with LIKE wildcards is matched as one pattern. Otherwise all its words of
            // five or more characters must occur (AND), and separate lines are ORed with each
            // other.
            if (line.contains(QLatin1Char('%')) || line.contains(QLatin1Char('_')))
                condition = QStringLiteral(" KOMU LIKE ") + SqlQuote(line);
            else
                condition = BuildWordCondition(line, QStringLiteral("KOMU"), QStringLiteral(" AND "), 5);
            // A line without a word long enough gives no condition (an empty group would be
            // malformed SQL); it is skipped.
            if (condition == EmptyGroup)
                continue;
            komu += (komu.isEmpty() ? QStringLiteral(" AND ( ") : QStringLiteral(" OR ")) + condition;
        }
        if (komu.isEmpty())
            return {{}, PaymentSearchText::NoKomu};
        sql += komu + QStringLiteral(") ") + Crlf;
    }

    if (p.selectedSubject) {
        QString text = p.subjectText;
        if (text.isEmpty())
            return {{}, PaymentSearchText::NoSubject};
        // Line breaks and tabs become spaces so that the split at spaces in BuildWordCondition
        // sees every word. Here words of four or more characters are ORed.
        for (QChar &c : text)
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
                c = QLatin1Char(' ');
        text = text.trimmed();
        const QString condition = BuildWordCondition(text, QStringLiteral("SUBJECT"), QStringLiteral(" OR "), 4);
        // No word long enough: the same message as an empty text, not a lone bracket.
        if (condition == EmptyGroup)
            return {{}, PaymentSearchText::NoSubject};
        // Trimming removes the group's leading space, which would otherwise follow " AND ".
        sql += QStringLiteral(" AND ") + condition.trimmed() + QStringLiteral(" ") + Crlf;
    }

    if (p.group == PaymentSearchParams::Group::Komu)
        sql += QStringLiteral(" GROUP BY KOMU ");
    else if (p.group == PaymentSearchParams::Group::Subject)
        sql += QStringLiteral(" GROUP BY SUBJECT ");
    // Descending by PaySum is the default order; ResortPaymentSearch replaces this tail.
    sql += QStringLiteral(" ORDER BY PaySum DESC");
    return {sql, {}};
}

QString ResortPaymentSearch(const QString &sql, const QString &field)
{
    // The statement's own ORDER BY is always the last one: a typed LIKE pattern may hold the
    // same words earlier in the text.
    const int at = sql.lastIndexOf(QStringLiteral("ORDER BY "));
    if (at < 0)
        return sql;
    // Everything after the cut is dropped, so the new field sorts ascending.
    return sql.left(at) + QStringLiteral("ORDER BY ") + field;
}
