/*
 * Scans the loaded day's client constant log row by row for an exact ConstName match, and returns
 * the ConstVal of the first matching row.
 */
#include "DayConstant.h"

#include "data/DataSet.h"
#include "data/DayData.h"

bool GetDayConstant(const DayData *dayData, const QString &name, QString &value)
{
    if (!dayData || !dayData->ClientDataSetConstLog()->isOpen())
        return false;
    const DataSet &log = *dayData->ClientDataSetConstLog();
    const int nameField = log.fieldIndex(QStringLiteral("ConstName"));
    for (int row = 0; row < log.rowCount(); ++row) {
        if (log.value(row, nameField).toString() == name) {
            value = log.value(row, QStringLiteral("ConstVal")).toString();
            return true;
        }
    }
    // Reached only after every row failed to match.
    value.clear();
    return false;
}
