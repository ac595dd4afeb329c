#pragma once

#include "MatchTypes.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The score of a bank line against a register payment: pure functions, no database.
namespace MatchScore {

// Working days are Monday to Friday.
QDate addWorkingDays(const QDate &day, int count);
// The days a line of a payment of `day` may carry: one working day before to five after.
QDate windowStart(const QDate &day);
QDate windowEnd(const QDate &day);
// Working days from `from` to `to` (negative when `to` is earlier); 0 for the same day.
int workingDaysBetween(const QDate &from, const QDate &to);

// Upper case, letters and digits only, one blank between words, legal forms and quotes dropped.
QString normalisedName(const QString &name);
// 1 - edit distance / longer length of the normalised names (1 for equal, 0 for one empty).
double nameSimilarity(const QString &a, const QString &b);
// Words of four or more letters or digits, upper case, each once.
QStringList longWords(const QString &text);
// Whether `number` stands in `text` as a whole token (not inside a longer number or word).
bool containsNumber(const QString &text, const QString &number);

// What the score reads of one side's texts, made once per line or payment.
struct Features {
    QString name;      // normalisedName
    QStringList words; // longWords, sorted
    QString code;      // significant digits of the registration code
    QString account;   // of the account
};
Features lineFeatures(const BankLine &line);
Features paymentFeatures(const RegisterPayment &payment);

// The score of the line against what is still open of the payment (`openAmount`).
ScoreParts score(const BankLine &line, const RegisterPayment &payment, double openAmount);
ScoreParts score(const BankLine &line, const Features &lineFeatures, const RegisterPayment &payment,
                 const Features &paymentFeatures, double openAmount);

// Amounts equal within 0.01.
bool sameMoney(double a, double b);

// Scores of the states.
constexpr int AutoScore = 80;
constexpr int SuggestScore = 50;
constexpr int ShowScore = 30;
constexpr int AutoLead = 15; // more than this over the runner-up
constexpr int GroupSize = 5; // payments of one payee and day that may make one line

} // namespace MatchScore
