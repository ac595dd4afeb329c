#pragma once

#include <QDate>
#include <QString>
#include <QVector>

// What the matching works on: debit lines of the branches' statements and the allowed, approved
// payments of their registers, with the decisions already stored.

// A register payment: daydata's key and what the bank would show of it.
struct PaymentKey {
    QString plantPrefix;
    QDate day;
    int npp = 0;

    bool operator==(const PaymentKey &o) const { return npp == o.npp && day == o.day && plantPrefix == o.plantPrefix; }
    bool operator<(const PaymentKey &o) const
    {
        if (plantPrefix != o.plantPrefix)
            return plantPrefix < o.plantPrefix;
        if (day != o.day)
            return day < o.day;
        return npp < o.npp;
    }
};

struct BankLine {
    qint64 lineId = 0;
    QString plantPrefix; // the branch whose registration code holds the account
    QDate payDate;
    QString bankName;
    QString accountNum;  // exact digits
    double amount = 0;   // MinusSum
    QString reason;
    QString docNum;
    QString agentOkpo;   // exact digits; empty when unknown
    QString agentAccount;
    QString agentName;
};

struct RegisterPayment {
    PaymentKey key;
    QString komu;
    QString subject;
    double amount = 0; // PAY_SUM
    QString bank;
    QString agentOkpo;    // from the requisites the branch delivered; empty when unknown
    QString agentAccount;
    QString docNum;
};

// The parts of a pair's score. Each part keeps its points; the flags say what was found.
struct ScoreParts {
    int amount = 0;       // 40 equal, 10 the line smaller (partial)
    int counterparty = 0; // 25 code, 20 account, 10 name
    int document = 0;     // 20 equal, 15 in the purpose text, -10 different
    int date = 0;         // 10 same day, 7 one working day off, 3 inside the window
    int text = 0;         // shared words of 4+ letters, up to 5
    bool amountEqual = false;
    bool partial = false;
    bool codeConflict = false; // both codes known and different: never automatic

    int total() const;
    // "amount=40;party=25;doc=20;date=10;text=3" (+ ";conflict"), as stored with a match.
    QString stored() const;
    static ScoreParts parse(const QString &stored);
    bool operator==(const ScoreParts &o) const = default;
};

enum class LineState { Open, Suggested, Ambiguous, Confirmed, Auto, Marked };
enum class PaymentState { Waiting, Partial, Executed, Overdue };

QString lineStateText(LineState state);
QString paymentStateText(PaymentState state);

// States of a stored record (StatementMatch.State).
namespace MatchRecord {
inline const char *Auto = "auto";
inline const char *Confirmed = "confirmed";
inline const char *Hand = "hand";
inline const char *Unmatched = "unmatched";
inline const char *Marked = "marked";
inline const char *Unmarked = "unmarked";
} // namespace MatchRecord
