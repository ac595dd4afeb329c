#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class DataSet;

// Where a click on a branch name in the start balance pivot or the movement grid leads: the item
// of the branch combo of the payment page to select before the branch change runs.
class BranchJump
{
public:
    enum class Source { StartMoney, MoneyMove };

    struct Target {
        int comboIndex = -1; // -1: no item matches; the combo shows no selection
        QString plantPrefix; // the branch code at comboIndex, empty when none
    };

    // The name looked up: the pivot's full name as it is; the movement grid's short name with its
    // first "х/к" written out as "хлебокомбинат".
    static QString branchName(Source source, const QString &rowName);

    // For a click on `clickedField` of `row`: nothing unless the column is PlantName; otherwise the
    // combo item equal to the branch name (comboItems and plantPrefixList index for index).
    static std::optional<Target> target(Source source, const DataSet &dataSet, int row,
                                        const QString &clickedField, const QStringList &comboItems,
                                        const QStringList &plantPrefixList);
};
