/*
 * Scores a bank line against a register payment. Each side is first reduced to Features: a
 * normalised name, sorted long words, and the significant digits of its code and account. The
 * score then adds points for amount, counterparty, document number, date and shared words. It also
 * holds the working-day arithmetic that both the score and the read windows use, and the text form
 * in which ScoreParts are stored and parsed back.
 */
#include "MatchScore.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// QDate::dayOfWeek runs from 1 (Monday) to 7 (Sunday), so Saturday and Sunday are the only days
// skipped. There is no holiday calendar.
bool workingDay(const QDate &day) { return day.dayOfWeek() <= 5; }

// Legal forms and filler words that say nothing about who the payee is.
const QStringList &noiseWords()
{
    static const QStringList words{QStringLiteral("ТОВ"), QStringLiteral("ООО"), QStringLiteral("ОАО"),
                                   QStringLiteral("ЗАО"), QStringLiteral("ПАТ"), QStringLiteral("ПАО"),
                                   QStringLiteral("ПРАТ"), QStringLiteral("АО"), QStringLiteral("ЧП"),
                                   QStringLiteral("ФЛП"), QStringLiteral("СПД"), QStringLiteral("ПП"),
                                   QStringLiteral("ТОО"), QStringLiteral("КП"), QStringLiteral("ДП")};
    return words;
}

// Levenshtein distance kept in one row. `diagonal` holds the previous row's value at j-1 before it
// is overwritten. For example, "ABC" against "ABD" gives 1.
int editDistance(const QString &a, const QString &b)
{
    std::vector<int> row(size_t(b.size()) + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[size_t(j)] = j;
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int up = row[size_t(j)];
            row[size_t(j)] = std::min({up + 1, row[size_t(j) - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[size_t(b.size())];
}

// The digits of a code or account without leading zeros; empty for none or zero.
QString significantDigits(const QString &text)
{
    QString out;
    // A zero is dropped only while nothing has been kept, so "00120" gives "120", and "0" or "000"
    // give an empty string, which the score treats as no code.
    for (const QChar c : text)
        if (c.isDigit() && !(out.isEmpty() && c == u'0'))
            out += c;
    return out;
}

double normalisedSimilarity(const QString &x, const QString &y)
{
    if (x.isEmpty() || y.isEmpty())
        return 0;
    if (x == y)
        return 1;
    // For example, "ALPHA" against "ALPHE" has distance 1 over length 5, which gives 0.8.
    return 1.0 - double(editDistance(x, y)) / double(std::max(x.size(), y.size()));
}

// Similarity of 0.9 or more; names whose lengths differ by more than a tenth never are.
bool similarNames(const QString &x, const QString &y)
{
    if (x.isEmpty() || y.isEmpty())
        return false;
    const qsizetype longer = std::max(x.size(), y.size());
    // This is a cheap length test before the edit distance. Lengths 20 and 23 fail (30 > 23),
    // while 20 and 22 pass (20 <= 22). For length 20, a 0.9 similarity allows at most two edits.
    if (std::abs(x.size() - y.size()) * 10 > longer)
        return false;
    return normalisedSimilarity(x, y) >= 0.9;
}

} // namespace

bool MatchScore::sameMoney(double a, double b)
{
    // The extra 1e-9 absorbs binary rounding, so 100.00 against 100.01 still counts as equal.
    return std::abs(a - b) <= 0.01 + 1e-9;
}

QDate MatchScore::addWorkingDays(const QDate &day, int count)
{
    QDate d = day;
    const int step = count < 0 ? -1 : 1;
    // A count of 0 returns `day` itself, even on a weekend. Otherwise the loop steps one calendar
    // day at a time and counts only weekdays.
    for (int left = std::abs(count); left > 0;) {
        d = d.addDays(step);
        if (workingDay(d))
            --left;
    }
    return d;
}

// For example, a Monday gives the Friday before, and a Saturday gives the Friday before it.
QDate MatchScore::windowStart(const QDate &day) { return addWorkingDays(day, -1); }
// For example, a Friday gives the next Friday (Mon to Fri are five), and a Monday gives the next
// Monday.
QDate MatchScore::windowEnd(const QDate &day) { return addWorkingDays(day, 5); }

int MatchScore::workingDaysBetween(const QDate &from, const QDate &to)
{
    if (from == to)
        return 0;
    const int step = from < to ? 1 : -1;
    int count = 0;
    // The count covers the working days stepped onto, excluding `from` and including `to`. For
    // example, Friday to Monday gives 1, Monday back to Friday gives -1, and Friday to Saturday
    // gives 0.
    for (QDate d = from; d != to;) {
        d = d.addDays(step);
        if (workingDay(d))
            count += step;
    }
    return count;
}

QString MatchScore::normalisedName(const QString &name)
{
    QString plain;
    // Every character that is not a letter or digit becomes a blank before splitting, so
    // "Alpha-Beta, Ltd." becomes "ALPHA BETA LTD". Only whole words found in noiseWords are then
    // removed.
    for (const QChar c : name.toUpper())
        plain += c.isLetterOrNumber() ? c : QChar(u' ');
    QStringList words = plain.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    words.removeIf([](const QString &w) { return noiseWords().contains(w); });
    return words.join(QLatin1Char(' '));
}

double MatchScore::nameSimilarity(const QString &a, const QString &b)
{
    return normalisedSimilarity(normalisedName(a), normalisedName(b));
}

QStringList MatchScore::longWords(const QString &text)
{
    QStringList out;
    QString word;
    auto flush = [&] {
        // Duplicates are dropped here, so a word shared by both sides adds only one point in the
        // score's merge.
        if (word.size() >= 4 && !out.contains(word))
            out.append(word);
        word.clear();
    };
    for (const QChar c : text.toUpper()) {
        if (c.isLetterOrNumber())
            word += c;
        else
            flush();
    }
    flush();
    return out;
}

bool MatchScore::containsNumber(const QString &text, const QString &number)
{
    const QString wanted = number.trimmed();
    if (wanted.isEmpty())
        return false;
    // Each occurrence is tested, not just the first one. For example, "12" in "No 123, 12/05"
    // fails at "123" and succeeds at "12/", because the neighbours must not be letters or digits.
    for (qsizetype at = text.indexOf(wanted); at >= 0; at = text.indexOf(wanted, at + 1)) {
        const qsizetype end = at + wanted.size();
        const bool before = at == 0 || !text[at - 1].isLetterOrNumber();
        const bool after = end == text.size() || !text[end].isLetterOrNumber();
        if (before && after)
            return true;
    }
    return false;
}

MatchScore::Features MatchScore::lineFeatures(const BankLine &line)
{
    Features f{normalisedName(line.agentName), longWords(line.reason), significantDigits(line.agentOkpo),
               significantDigits(line.agentAccount)};
    // The score counts shared words by merging the two sorted lists, so both feature builders must
    // sort.
    f.words.sort();
    return f;
}

MatchScore::Features MatchScore::paymentFeatures(const RegisterPayment &payment)
{
    Features f{normalisedName(payment.komu), longWords(payment.subject), significantDigits(payment.agentOkpo),
               significantDigits(payment.agentAccount)};
    f.words.sort();
    return f;
}

ScoreParts MatchScore::score(const BankLine &line, const RegisterPayment &payment, double openAmount)
{
    return score(line, lineFeatures(line), payment, paymentFeatures(payment), openAmount);
}

ScoreParts MatchScore::score(const BankLine &line, const Features &lf, const RegisterPayment &payment,
                             const Features &pf, double openAmount)
{
    ScoreParts p;
    // An amount below the payment's open amount earns 10 points as a possible partial execution.
    // An amount above it earns nothing.
    if (sameMoney(line.amount, openAmount)) {
        p.amountEqual = true;
        p.amount = 40;
    } else if (line.amount < openAmount) {
        p.partial = true;
        p.amount = 10;
    }

    // Differing codes on both sides set codeConflict. That also blocks the account and name checks
    // below, so such a pair gets no counterparty points at all.
    if (!lf.code.isEmpty() && !pf.code.isEmpty()) {
        if (lf.code == pf.code)
            p.counterparty = 25;
        else
            p.codeConflict = true;
    }
    if (p.counterparty == 0 && !p.codeConflict) {
        if (!lf.account.isEmpty() && lf.account == pf.account)
            p.counterparty = 20;
        else if (similarNames(lf.name, pf.name))
            p.counterparty = 10;
    }

    // The document score depends on the payment's number. It is 20 for an equal line number, 15
    // when the number appears as a token in the line's reason, and -10 when the line carries a
    // different number. A line with no number scores 0.
    const QString doc = payment.docNum.trimmed();
    if (!doc.isEmpty()) {
        if (line.docNum.trimmed() == doc)
            p.document = 20;
        else if (containsNumber(line.reason, doc))
            p.document = 15;
        else if (!line.docNum.trimmed().isEmpty())
            p.document = -10;
    }

    if (line.payDate == payment.key.day) {
        p.date = 10;
    } else {
        // For example, a payment on Friday and a line on Monday are one working day apart, so date
        // scores 7. A line on the Saturday after gives 0 working days on a different date, which
        // falls through to the window check and scores 3.
        const int off = workingDaysBetween(payment.key.day, line.payDate);
        if (off == 1 || off == -1)
            p.date = 7;
        else if (line.payDate >= windowStart(payment.key.day) && line.payDate <= windowEnd(payment.key.day))
            p.date = 3;
    }

    int shared = 0;
    // This is a merge of the two sorted, duplicate-free word lists, so each shared word counts
    // once.
    for (qsizetype i = 0, j = 0; i < lf.words.size() && j < pf.words.size();) {
        const int c = lf.words[i].compare(pf.words[j]);
        if (c == 0) {
            ++shared;
            ++i;
            ++j;
        } else if (c < 0) {
            ++i;
        } else {
            ++j;
        }
    }
    // The most a score can reach is 40+25+20+10+5 = 100. The clamp in total() matters for the
    // lower bound, because a -10 document score can pull the sum below zero.
    p.text = std::min(shared, 5);
    return p;
}

int ScoreParts::total() const
{
    return std::clamp(amount + counterparty + document + date + text, 0, 100);
}

QString ScoreParts::stored() const
{
    QString s = QStringLiteral("amount=%1;party=%2;doc=%3;date=%4;text=%5")
                    .arg(amount).arg(counterparty).arg(document).arg(date).arg(text);
    if (codeConflict)
        s += QStringLiteral(";conflict");
    return s;
}

ScoreParts ScoreParts::parse(const QString &stored)
{
    ScoreParts p;
    for (const QString &item : stored.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = item.section(QLatin1Char('='), 0, 0);
        // An item without '=' (such as "conflict") gets value 0. Unknown names are ignored.
        const int value = item.section(QLatin1Char('='), 1).toInt();
        if (name == QLatin1String("amount")) {
            p.amount = value;
            // The two flags are not stored in the text, so they are recovered from the amount
            // points that score() gives them: 40 for equal and 10 for partial.
            p.amountEqual = value == 40;
            p.partial = value == 10;
        } else if (name == QLatin1String("party")) {
            p.counterparty = value;
        } else if (name == QLatin1String("doc")) {
            p.document = value;
        } else if (name == QLatin1String("date")) {
            p.date = value;
        } else if (name == QLatin1String("text")) {
            p.text = value;
        } else if (name == QLatin1String("conflict")) {
            p.codeConflict = true;
        }
    }
    return p;
}

QString lineStateText(LineState state)
{
    // Display text for each state. A value outside the enum falls through to an empty string.
    switch (state) {
    case LineState::Open: return QStringLiteral("не сопоставлена");
    case LineState::Suggested: return QStringLiteral("предложена");
    case LineState::Ambiguous: return QStringLiteral("неоднозначна");
    case LineState::Confirmed: return QStringLiteral("сопоставлена");
    case LineState::Auto: return QStringLiteral("авто");
    case LineState::Marked: return QStringLiteral("отмечена");
    }
    return QString();
}

QString paymentStateText(PaymentState state)
{
    switch (state) {
    case PaymentState::Waiting: return QStringLiteral("ожидает");
    case PaymentState::Partial: return QStringLiteral("исполнен частично");
    case PaymentState::Executed: return QStringLiteral("исполнен");
    case PaymentState::Overdue: return QStringLiteral("просрочен");
    }
    return QString();
}
