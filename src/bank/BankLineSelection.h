#pragma once

#include <QDate>
#include <QString>

struct BankLinesState;

// What the selector dialog shows and hands back: the period and the edit texts of its four combos.
struct BankLineSelection {
    QDate start;
    QDate end;
    QString holderText;
    QString okpoText;
    QString accountText;
    QString agentOkpoText;

    // The dialog opens with the current period and the bare filter values.
    static BankLineSelection fromState(const BankLinesState &state);

    // On OK: the period as chosen (a start after the end is kept, it selects nothing), the holder
    // as typed, the three codes as the part before the arrow. The order field stays.
    void applyTo(BankLinesState &state) const;
};
