#pragma once

#include <QString>
#include <QStringList>

class DataSet;

// The branch lists every branch selector shows, index for index: item 0 is all branches, then
// one entry per visible row of the branch data set, in its order.
struct BranchLists
{
    QStringList comboItems; // AllUnitsCaption, then PLANT_NAME
    QStringList tabs;       // "Все", then SENDPREFIX
    QStringList prefixes;   // "", then SENDPREFIX (PlantPrefixList)
    QStringList okpos;      // every branch code but the head company's, then OKPO (PlantOkpoList)

    // Builds the lists from the open branch data set.
    static BranchLists build(const DataSet &plantList, const QString &allUnitsCaption, const QString &mainOkpo);
};

// The account holders of the balance change view: item 0 is all units.
struct AccountHolderLists
{
    QStringList holders; // AccountHolderList: AllUnitsCaption, then AccountHolder
    QStringList okpos;   // BalansHolderOkpoList: "", then AccountOKPO

    static QString statement();
    static AccountHolderLists build(const DataSet &accounts, const QString &allUnitsCaption);
};
