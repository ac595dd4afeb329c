#pragma once

#include "DemoWorld.h"

#include <QString>
#include <QVector>

// One line of a unit's register for the day, with what it does on the bank if it is paid.
struct RegisterLine {
    QString komu;
    QString subject;
    qint64 sum = 0;
    int account = -1;   // the account it is paid from (its bank is the line's BANK)
    QString item;       // cost item code; empty = no item (Level1 0)
    bool income = false;
    bool forbidden = false;
    int toAccount = -1; // a transfer to another account of the company
    DemoParty party;    // otherwise the outside payee
    bool vat = false;
    int access = -1;
};

struct RegisterDay {
    bool approved = true;
    QString approver;
    QVector<RegisterLine> lines;
    qint64 received = 0; // paid by customers today
    qint64 toHead = 0;   // transfers to the head company planned today
};
