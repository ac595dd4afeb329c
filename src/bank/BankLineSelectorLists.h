#pragma once

#include <QObject>
#include <QStringList>

class Connection;
class DataSet;

// The item lists of the selector's four combos, read by its own data set SQLClientDataSet1 each
// time the selector opens (so new counterparties show up at once).
class BankLineSelectorLists : public QObject
{
    Q_OBJECT
public:
    explicit BankLineSelectorLists(Connection *connection, QObject *parent = nullptr);

    QStringList holderItems;    // short names of every branch, closed ones too
    QStringList okpoItems;      // "{OKPO} -> {short name}"
    QStringList accountItems;   // "{AccountNum} -> {AccountHolder}"
    QStringList agentOkpoItems; // "{AgentOKPO} -> {AgentName}"

    // Runs the three list queries; a database error goes to the caller.
    void FillComboLists();

    DataSet *dataSet() const { return m_dataSet; }

private:
    DataSet *m_dataSet;
};
