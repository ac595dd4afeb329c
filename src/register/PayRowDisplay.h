#pragma once

#include "shell/GridColumnDef.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>
#include <cstdint>

class DataSet;

// How the payment grids (expenses and incomes) show their rows: the cost item hint, the font
// colour of a cell and the order a title click asks for. Pure rules; the grids apply them.
class PayRowDisplay
{
public:
    enum class CellColour { Navy, White, Green, Red };

    static QString moneyFormat() { return QStringLiteral("### ### ##0.00"); }
    // Texts of the status drop-down, for the stored values 0 and 1.
    static QStringList flagTexts() { return {QStringLiteral("Разрешен"), QStringLiteral("Запрещен")}; }
    // The columns of DBGridEh1 (expenses) and DBGridEhDayIncome (incomes). The status column
    // (Flags) has no width here: the grid sizes it to its longer text in its own font.
    static QVector<GridColumnDef> gridColumns(bool expenses);

    // ClientDataSetDayDataAfterScroll: the cost item's path, one level per line (CR LF), level k
    // indented by (k - 1) * 5 blanks, for the levels from the first while Level{k} > 0. Empty
    // (hint off) for a closed data set or an empty KindCode.
    static QString hintText(const QString &kindCode, const std::array<QVariant, 5> &levels,
                            const std::array<QVariant, 5> &names);
    // The same for the current row of a payment data set.
    static QString ClientDataSetDayDataAfterScroll(const DataSet &dataSet);

    // DBGridEh1DrawColumnCell: navy; white in the focused cell; green once approved; red when
    // forbidden (Flags other than "0"). Red wins over green, both over white.
    static CellColour DBGridEh1DrawColumnCell(bool focusedCell, const QVariant &approveTime,
                                              const QVariant &flags);
    // 0xAARRGGBB of a colour, for the grid's foreground role.
    static std::uint32_t argb(CellColour colour);

    // DBGridEh1TitleClick: the ORDER BY fields for a clicked column (KindCode sorts by the five
    // level columns), and the expense command text re-sorted by them.
    static QString orderFields(const QString &fieldName);
    static QString sortedCommandText(const QString &commandText, const QString &fieldName);
    // Closes the expense pair (client first), sets the re-sorted text on the SQL data set, opens it
    // and feeds the client data set from it (when given). Throws SqlError; the pair then stays
    // closed until the next day load.
    static void DBGridEh1TitleClick(DataSet &sqlExpenses, DataSet *clientExpenses, const QString &fieldName);
};
