/*
 * Builds a per-branch pivot of start money by bank for one day. BuildStartMoneyPivot reopens the
 * bank list, derives the grid columns from it with buildLayout, then composes a statement with one
 * outer join per bank and opens the result. buildLayout and statement walk the same bank name list
 * and skip the income row the same way, so each Bank{i}Sum column matches a Bank{i}Sum field. Here
 * i is the row in the bank list, so the income row leaves a gap in the numbering. The grid learns
 * of new columns through layoutChanged before the new data is opened.
 */
#include "StartMoneyPivot.h"

#include "data/DataSet.h"
#include "data/SqlText.h"

namespace {

// Gives the join alias for bank list row `row`, e.g. Bank3Money for row 3; the select list reads
// START_SUM through it.
QString bankAlias(int row)
{
    return QStringLiteral("Bank%1Money").arg(row);
}

} // namespace

// Both data sets are children of this object and so share its lifetime.
StartMoneyPivot::StartMoneyPivot(Connection *connection, QObject *parent)
    : QObject(parent),
      m_bankList(new DataSet(connection, QStringLiteral("SQLQueryBankList"), this)),
      m_dataSet(new DataSet(connection, QStringLiteral("SQLClientDataSetStartMoney"), this))
{
}

// Only the first case-sensitive match is cut (4 letters), so a name without the lowercase word
// comes back unchanged and with no dot. E.g. "abcбанк" gives "abc.".
QString StartMoneyPivot::narrowTitle(const QString &bankName)
{
    const int at = bankName.indexOf(QStringLiteral("банк"));
    if (at < 0)
        return bankName;
    return QString(bankName).remove(at, 4) + QLatin1Char('.');
}

StartMoneyPivot::Layout StartMoneyPivot::buildLayout(const QStringList &bankNames, int screenWidth,
                                                     const TextWidth &textWidth, const QString &stdPlantName)
{
    Layout layout;
    layout.narrow = isNarrow(screenWidth);
    if (layout.narrow) {
        layout.fontFamily = QStringLiteral("Arial");
        layout.fontPointSize = 8;
    }

    GridColumnDef first;
    first.field = QStringLiteral("PlantName");
    first.width = layout.narrow ? 117 : 170;
    first.title = layout.narrow ? QStringLiteral("Филиал") : stdPlantName;
    first.wordWrap = true;
    first.footer = GridColumnDef::Footer::StaticText;
    first.footerText = QStringLiteral("Итого по банку:");
    layout.columns.append(first);

    // Each bank column takes the wider of the number format (+2) and its title (+4), less 6 on a
    // narrow screen. E.g. format 60 and title 80 give max(62, 84) = 84, or 78 when narrow. Without
    // a measuring function both measures are 0.
    const int numberWidth = textWidth ? textWidth(cellFormat()) + 2 : 0;
    for (int i = 0; i < bankNames.size(); ++i) {
        if (bankNames.at(i) == incomeBank())
            continue;
        GridColumnDef bank;
        bank.field = QStringLiteral("Bank%1Sum").arg(i);
        bank.title = layout.narrow ? narrowTitle(bankNames.at(i)) : bankNames.at(i);
        const int titleWidth = textWidth ? textWidth(bank.title) + 4 : 0;
        bank.width = qMax(numberWidth, titleWidth) - (layout.narrow ? 6 : 0);
        bank.widthInPixels = true; // measured in the grid's font
        bank.displayFormat = cellFormat();
        bank.footer = GridColumnDef::Footer::Sum;
        bank.fill = GridColumnDef::Fill::White;
        layout.columns.append(bank);
    }

    // The branch name column is the one frozen column.
    layout.frozenColumns = 1;
    GridColumnDef total;
    total.field = QStringLiteral("TotalSum");
    total.title = QStringLiteral("Итого по филиалу");
    total.width = layout.narrow ? 80 : 95;
    total.displayFormat = cellFormat();
    total.footer = GridColumnDef::Footer::Sum;
    total.fill = GridColumnDef::Fill::MoneyGreen;
    layout.columns.append(total);
    return layout;
}

QString StartMoneyPivot::statement(const QDate &day, const QStringList &bankNames)
{
    const QString d = SqlDateLiteral(day);
    QStringList lines;
    lines << QStringLiteral("select distinct plantlist.ShortName PlantName, plantlist.PLANT_NAME LongName,");
    // MAX folds the joined rows of each bank into one value per branch; every bank line ends in a
    // comma because the TotalSum line always follows.
    for (int i = 0; i < bankNames.size(); ++i)
        if (bankNames.at(i) != incomeBank())
            lines << QStringLiteral("MAX( %1.START_SUM) Bank%2Sum,").arg(bankAlias(i)).arg(i);
    lines << QStringLiteral(" SUM(TotMoney.START_SUM) TotalSum") << QStringLiteral("from plantlist");
    for (int i = 0; i < bankNames.size(); ++i) {
        if (bankNames.at(i) == incomeBank())
            continue;
        const QString alias = bankAlias(i);
        lines << QStringLiteral("LEFT OUTER join startmoney AS ") + alias
              << QStringLiteral("on ") + alias + QStringLiteral(".PlantPrefix = plantlist.SENDPREFIX and")
              << alias + QStringLiteral(".PAY_DATA = ") + d + QStringLiteral(" and ") + alias
                     + QStringLiteral(".BANK_NAME = ") + SqlQuote(bankNames.at(i));
    }
    // TotMoney joins all non-income bank rows of the branch for the day and SUM gives the branch
    // total; OFF_FLAG drops switched-off branches, and NPP sets both grouping and row order.
    lines << QStringLiteral("LEFT join startmoney AS TotMoney")
          << QStringLiteral("on TotMoney.PlantPrefix = plantlist.SENDPREFIX and")
          << QStringLiteral("TotMoney.PAY_DATA = ") + d + QStringLiteral(" and TotMoney.BANK_NAME <> '<Income>'")
          << QStringLiteral("where plantlist.OFF_FLAG <> 'True'") << QStringLiteral("group by plantlist.NPP")
          << QStringLiteral("order by plantlist.NPP");
    // Lines are joined with CRLF, the last one included.
    QString sql;
    for (const QString &line : std::as_const(lines))
        sql += line + QStringLiteral("\r\n");
    return sql;
}

void StartMoneyPivot::BuildStartMoneyPivot(const QDate &day, int screenWidth, const TextWidth &textWidth,
                                           const QString &stdPlantName)
{
    // The pivot is closed before the columns change, so the grid does not show old rows under new
    // columns; it reopens with the new statement only after layoutChanged.
    m_bankList->reopen(QStringLiteral("select * from banklist order by npp"));
    m_dataSet->close();
    QStringList bankNames;
    for (int row = 0; row < m_bankList->rowCount(); ++row)
        bankNames << m_bankList->value(row, QStringLiteral("BankName")).toString();
    m_layout = buildLayout(bankNames, screenWidth, textWidth, stdPlantName);
    emit layoutChanged();
    m_dataSet->setCommandText(statement(day, bankNames));
    m_dataSet->open();
}
