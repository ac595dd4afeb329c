/*
 * Maps a click on a branch name in a register grid to an entry of the branch combo. target ignores
 * every column but PlantName and reads the row's LongName or PlantName depending on the source. It
 * normalises the name with branchName, looks it up in comboItems, and takes the prefix at the same
 * index of plantPrefixList.
 */
#include "BranchJump.h"

#include "data/DataSet.h"

QString BranchJump::branchName(Source source, const QString &rowName)
{
    if (source == Source::StartMoney)
        return rowName;
    QString name = rowName;
    const int at = name.indexOf(QStringLiteral("х/к"));
    // Only the first occurrence is written out: "х/к №2" becomes "хлебокомбинат №2".
    if (at >= 0)
        name.replace(at, 3, QStringLiteral("хлебокомбинат"));
    return name;
}

std::optional<BranchJump::Target> BranchJump::target(Source source, const DataSet &dataSet, int row,
                                                     const QString &clickedField, const QStringList &comboItems,
                                                     const QStringList &plantPrefixList)
{
    if (clickedField.compare(QLatin1String("PlantName"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString field = source == Source::StartMoney ? QStringLiteral("LongName") : QStringLiteral("PlantName");
    const QString name = branchName(source, dataSet.value(row, field).toString());
    Target t;
    t.comboIndex = comboItems.indexOf(name);
    if (t.comboIndex >= 0)
        t.plantPrefix = plantPrefixList.value(t.comboIndex);
    return t;
}
