#pragma once

#include <QString>
#include <QStringList>

// The counterparty choice of the cash-flow analysis: the WHERE clause of the movement queries
// and its description. Codes reach the clause through the quoting helper.
namespace ExpertSource {

struct Choice {
    QString filter;      // ends with LF CR
    QString description;
    QString error;       // the refusal message; the dialog stays open
};

// "where AccountOKPO = '{MainOKPO}' and AgentOKPO <> '{MainOKPO}'" LF CR
QString allCounterpartiesFilter(const QString &mainOkpo);
Choice allCounterparties(const QString &mainOkpo);
// Ticked items "ShortName ( OKPO ) " (the code after the last " ( "); an item without " ( "
// adds neither a name nor a code.
Choice branches(const QString &mainOkpo, const QStringList &tickedItems);
// One code as typed: trimmed, leading zeros removed; nothing left is refused.
Choice oneCounterparty(const QString &mainOkpo, const QString &typed);

// The branch items of the dialog's list (all but the head company's, known by its code).
QString plantItemsStatement();
QStringList plantItems(const QStringList &rows, const QString &mainOkpo);

inline const QString NoBranchText = QStringLiteral("Не выбран ни один филиал.");
inline const QString NoOkpoText = QStringLiteral("Не указан ОКПО.");

} // namespace ExpertSource
