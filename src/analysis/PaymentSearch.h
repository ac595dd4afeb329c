#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The select of the payment search, built from the user's choices. No widgets: the window hands
// in what is ticked and typed and shows either the statement's result or the refusal message.
struct PaymentSearchParams {
    enum class Group { None, Komu, Subject };

    QDate from;
    QDate to;
    // Codes of the ticked branches in list order; allBranches when every item is ticked.
    QStringList branchCodes;
    bool allBranches = true;
    Group group = Group::None;
    bool selectedKomu = false;
    QStringList komuLines;
    bool selectedSubject = false;
    QString subjectText;
};

struct PaymentSearchQuery {
    QString sql;   // empty when refused
    QString error; // the message shown instead
};

// A group " ( col REGEXP 'w1'  AND col REGEXP 'w2'  )" of the words (split at spaces, quotes
// removed) of at least minLength characters; " )" when no word is long enough.
QString BuildWordCondition(const QString &text, const QString &column, const QString &joiner, int minLength);

PaymentSearchQuery BuildPaymentSearch(const PaymentSearchParams &params);

// The select re-sorted by one field: cut at its own (the last) "ORDER BY ", ascending by the
// field.
// Unchanged when the text has no ORDER BY.
QString ResortPaymentSearch(const QString &sql, const QString &field);

namespace PaymentSearchText {
inline const QString NoBranch = QStringLiteral("Не выбран ни один филиал.");
inline const QString NoKomu = QStringLiteral("Не выбран ни один поставщик.");
inline const QString NoSubject = QStringLiteral("Не выбран ни один предмет платежа.");
inline const QString NoLine = QStringLiteral("Не выбрана ни одна строка.");
} // namespace PaymentSearchText
