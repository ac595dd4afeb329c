/*
 * Fills the four combo lists from one reused DataSet with three queries in turn: branches give
 * both the holder names and the OKPO items, accounts give the account items, and the bank lines
 * table gives the counterparty items. Each list is cleared just before its query, so a failure
 * leaves earlier lists filled and later ones as they were.
 */
#include "BankLineSelectorLists.h"

#include "data/DataSet.h"
#include "data/ServerRules.h"

namespace {

// A NULL reads as an empty text (a NULL number would otherwise read as "0").
QString text(const DataSet &ds, const QString &field)
{
    const QVariant value = ds.fieldValue(field);
    return value.isNull() ? QString() : value.toString();
}

QString item(const DataSet &ds, const QString &value, const QString &name)
{
    // Example: OKPO 123 and name Alpha give "123 -> Alpha"; a NULL name gives "123 -> ".
    return text(ds, value) + QStringLiteral(" -> ") + text(ds, name);
}

} // namespace

BankLineSelectorLists::BankLineSelectorLists(Connection *connection, QObject *parent)
    : QObject(parent), m_dataSet(new DataSet(connection, QStringLiteral("SQLClientDataSet1"), this))
{
}

void BankLineSelectorLists::FillComboLists()
{
    const QString okpo = QStringLiteral("AccountOKPO");
    const QString holder = QStringLiteral("AccountHolder");
    m_dataSet->close();

    holderItems.clear();
    okpoItems.clear();
    m_dataSet->reopen(QStringLiteral(
        "select OKPO AccountOKPO, ShortName AccountHolder from plantlist order by ShortName"));
    for (m_dataSet->first(); !m_dataSet->eof(); m_dataSet->next()) {
        holderItems.append(text(*m_dataSet, holder));
        okpoItems.append(item(*m_dataSet, okpo, holder));
    }

    accountItems.clear();
    // Grouped by number, so each account appears once with one of its holders.
    m_dataSet->reopen(QStringLiteral(" select AccountNum, AccountHolder from AccountList group by AccountNum"));
    for (m_dataSet->first(); !m_dataSet->eof(); m_dataSet->next())
        accountItems.append(item(*m_dataSet, QStringLiteral("AccountNum"), holder));

    agentOkpoItems.clear();
    // The lines table name comes from the server rules for this connection.
    m_dataSet->reopen(QStringLiteral(" select AgentOKPO, AgentName from ") + ServerRules::bankLines(*m_dataSet->connection())
                      + QStringLiteral(" group by AgentOKPO  order by AgentName "));
    for (m_dataSet->first(); !m_dataSet->eof(); m_dataSet->next())
        agentOkpoItems.append(item(*m_dataSet, QStringLiteral("AgentOKPO"), QStringLiteral("AgentName")));
}
