#pragma once

#include "BudgetCheck.h"
#include "CashProjection.h"

#include <QString>
#include <QStringList>

struct Rights;

// What an approval asks about the cash before it goes on: nothing when every bank is green, the
// budget holds and the day did not change since its last approval; otherwise one question naming
// the banks, items and changes. A red bank at Stop needs OverrideRight and a reason.
namespace ApprovalCheck {

enum class Outcome { Proceed, Declined, Refused };

struct Decision {
    Outcome outcome = Outcome::Proceed;
    QString reason; // the override's reason (banks red at Stop)
};

QString caption();
QString overrideCaption();
QString bankLine(const BankProjection &bank);
QString budgetLine(const BudgetExcess &item);
// Everything the user is asked about; the approval goes on only while it stays the same.
QString questionText(const CashProjection &projection, const QList<BudgetExcess> &budget, const QStringList &changes);
bool needsOverride(const CashProjection &projection);

Decision ask(const CashProjection &projection, const QList<BudgetExcess> &budget, const QStringList &changes,
             const Rights &rights);

// The lines the branch's notice gets for each overridden bank.
QStringList overrideLines(const CashProjection &projection, const QString &reason);

inline int minimumReasonLength() { return 10; }
inline QString shortReasonMessage() { return QStringLiteral("Причина отмены лимита должна быть не короче 10 знаков."); }
inline QString changedWhileAskedMessage()
{
    return QStringLiteral("Платежи или остатки филиала изменились, пока шла проверка. Проверьте заявку еще раз.");
}

} // namespace ApprovalCheck
