/*
 * Turns the branch and account-holder data sets into parallel string lists, kept index for index.
 * Item 0 stands for all units, and each later item follows a data set row in order.
 */
#include "BranchLists.h"

#include "data/DataSet.h"

namespace {
// A field as text; NULL reads as an empty text.
QString text(const DataSet &ds, int row, const QString &field)
{
    const QVariant v = ds.value(row, field);
    return v.isNull() ? QString() : v.toString();
}
} // namespace

BranchLists BranchLists::build(const DataSet &plantList, const QString &allUnitsCaption, const QString &mainOkpo)
{
    BranchLists lists;
    // Item 0 of every list is the all-branches entry, so a row's index in the data set is one less
    // than its list index.
    lists.comboItems.append(allUnitsCaption);
    lists.tabs.append(QStringLiteral("Все"));
    lists.prefixes.append(QString());
    lists.okpos.append(QString());
    QStringList codes;
    for (int row = 0; row < plantList.rowCount(); ++row) {
        const QString prefix = text(plantList, row, QStringLiteral("SENDPREFIX"));
        const QString okpo = text(plantList, row, QStringLiteral("OKPO"));
        lists.comboItems.append(text(plantList, row, QStringLiteral("PLANT_NAME")));
        lists.tabs.append(prefix);
        lists.prefixes.append(prefix);
        lists.okpos.append(okpo);
        // Gathers only non-empty codes that differ from the head company's, for the all-branches
        // entry.
        if (!okpo.isEmpty() && okpo != mainOkpo)
            codes.append(okpo);
    }
    // For example, OKPO codes "111", "", and "333" with a main OKPO of "333" give "111". An empty
    // data set leaves okpos[0] empty.
    lists.okpos[0] = codes.join(QStringLiteral(", "));
    return lists;
}

QString AccountHolderLists::statement()
{
    // Grouping by AccountOKPO lists each code once, whatever the number of accounts.
    return QStringLiteral("select AccountHolder, AccountOKPO from AccountList group by AccountOKPO order by "
                          "AccountHolder ");
}

AccountHolderLists AccountHolderLists::build(const DataSet &accounts, const QString &allUnitsCaption)
{
    AccountHolderLists lists;
    lists.holders.append(allUnitsCaption);
    lists.okpos.append(QString());
    for (int row = 0; row < accounts.rowCount(); ++row) {
        lists.holders.append(text(accounts, row, QStringLiteral("AccountHolder")));
        lists.okpos.append(text(accounts, row, QStringLiteral("AccountOKPO")));
    }
    return lists;
}
