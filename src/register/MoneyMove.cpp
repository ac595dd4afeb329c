/*
 * Builds the day cash-movement view from two data sets. The start-money set sums each branch's
 * start money, leaving out the '<Income>' bank rows. The movement set lists every active branch
 * with its allowed payments, and its '<Income>' start money as expected income. calcFields fills
 * the movement set's StartSum and StopSum by looking up the start-money rows, so RefreshMoneyMove
 * reopens the start-money set first.
 */
#include "MoneyMove.h"

#include "data/Connection.h"
#include "data/Currency.h"
#include "data/DataSet.h"
#include "data/SqlText.h"

MoneyMove::MoneyMove(Connection *connection, QObject *parent)
    : QObject(parent),
      m_connection(connection),
      m_startSum(new DataSet(connection, QStringLiteral("SQLClientDataSetStartSum"), this)),
      m_payIncome(new DataSet(connection, QStringLiteral("SQLClientDataSetPayIncome"), this))
{
    // Neither field is a column of the movement statement; calcFields fills both for each raw row.
    m_payIncome->addCalculatedField(QStringLiteral("StartSum"));
    m_payIncome->addCalculatedField(QStringLiteral("StopSum"));
    m_payIncome->setCalcFieldsHandler([this](DataSet &ds, int raw) { calcFields(ds, raw); });
}

QString MoneyMove::startSumStatement(const QDate &day)
{
    // The '<Income>' rows are the expected income, which payIncomeStatement reads as IncomeSum, so
    // they are kept out of the start money.
    return QStringLiteral("select SUM(START_SUM) START_SUM, PlantPrefix from startmoney  where PAY_DATA = ")
           + SqlDateLiteral(day) + QStringLiteral(" and startmoney.BANK_NAME <> '<Income>' group by PlantPrefix");
}

QString MoneyMove::payIncomeStatement(const QDate &day)
{
    // Both joins are bound to the same day literal. The daydata join keeps only rows with Flags =
    // 0, so PAY_SUM sums allowed payments only.
    const QString d = SqlDateLiteral(day);
    // The branch code comes from plantlist, not from daydata: a branch without allowed payments
    // on the day still finds its start money.
    return QStringLiteral("select SUM(PAY_SUM) PAY_SUM, plantlist.SENDPREFIX PlantPrefix, "
                          "plantlist.ShortName PlantName, startmoney.START_SUM IncomeSum  from plantlist  "
                          "LEFT OUTER JOIN daydata ON daydata.PlantPrefix = plantlist.SENDPREFIX           "
                          "and daydata.PAY_DATA = ")
           + d
           + QStringLiteral("          and daydata.Flags = 0  LEFT OUTER JOIN startmoney ON "
                            "startmoney.PlantPrefix = plantlist.SENDPREFIX           and startmoney.BANK_NAME "
                            "= '<Income>'           and startmoney.PAY_DATA = ")
           + d + QStringLiteral(" where plantlist.OFF_FLAG <> 'True' group by plantlist.NPP");
}

void MoneyMove::RefreshMoneyMove(const QDate &day)
{
    m_startSum->reopen(startSumStatement(day));
    m_payIncome->reopen(payIncomeStatement(day));
}

void MoneyMove::calcFields(DataSet &dataSet, int rawRow) const
{
    // Without an open connection the calculated fields are left as they are.
    if (!m_connection || !m_connection->isOpen())
        return;
    const QString plant = dataSet.rawValue(rawRow, QStringLiteral("PlantPrefix")).toString();
    const int prefixField = m_startSum->fieldIndex(QStringLiteral("PlantPrefix"));
    // This is a linear search for the row's branch. A branch with no start-money row keeps
    // StartSum and StopSum unset.
    for (int raw = 0; raw < m_startSum->rawRowCount(); ++raw) {
        if (m_startSum->rawValue(raw, prefixField).toString() != plant)
            continue;
        const QVariant start = m_startSum->rawValue(raw, QStringLiteral("START_SUM"));
        // End-of-day balance = income + start - payments. For example, IncomeSum 500, START_SUM
        // 1000 and PAY_SUM 300 give StopSum 1200.
        const Currency stop = Currency::fromVariant(dataSet.rawValue(rawRow, QStringLiteral("IncomeSum")))
                              + Currency::fromVariant(start)
                              - Currency::fromVariant(dataSet.rawValue(rawRow, QStringLiteral("PAY_SUM")));
        // A null start sum stays null here rather than becoming a number.
        dataSet.setRawValue(rawRow, QStringLiteral("StartSum"),
                            start.isNull() ? QVariant() : QVariant(Currency::fromVariant(start).toDouble()));
        dataSet.setRawValue(rawRow, QStringLiteral("StopSum"), stop.toDouble());
        return;
    }
}

// The name column's footer is the fixed text "Итого:". Each money column gets the money format and
// a summed footer.
QVector<GridColumnDef> MoneyMove::columns(const QString &stdPlantName)
{
    QVector<GridColumnDef> out;
    GridColumnDef name;
    name.field = QStringLiteral("PlantName");
    name.title = stdPlantName;
    name.footer = GridColumnDef::Footer::StaticText;
    name.footerText = QStringLiteral("Итого:");
    out.append(name);
    auto money = [&out](const char *field, const char *title) {
        GridColumnDef c;
        c.field = QLatin1String(field);
        c.title = QString::fromUtf8(title);
        c.displayFormat = moneyFormat();
        c.footer = GridColumnDef::Footer::Sum;
        out.append(c);
    };
    money("StartSum", "Остаток на начало дня");
    money("PAY_SUM", "Сумма предполагаемых платежей");
    money("IncomeSum", "Ожидаемые поступления за день");
    money("StopSum", "Ожидаемый остаток на конец дня");
    return out;
}
