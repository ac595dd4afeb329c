/*
 * Builds the SQL text for one register day and branch, opens the day's data sets in a fixed order,
 * and keeps the header sums current. Each pair is opened by running its SQL set and copying it
 * into its client set, and the client sets get a row filter that repeats the server condition.
 * LoadDay and CloseDayDatasets share m_loading and the single m_queued slot, so a request that
 * arrives while events run mid-load is replayed after the load.
 */
#include "DayData.h"

#include "Connection.h"
#include "DataSet.h"
#include "FormatFloat.h"
#include "PumpMessages.h"
#include "SqlText.h"

namespace {

// Shared head of the expense and income queries: payments joined to the kind names valid on the
// day (StartDate <= day <= StopDate). The outer join keeps payments with no matching kind, with
// null names. The text ends inside the where clause so callers can append AND terms.
QString paymentStatement(const QDate &day, const QString &plantPrefix)
{
    const QString d = SqlDateLiteral(day);
    return QStringLiteral("select NPP, KOMU, SUBJECT, PAY_SUM, BANK, PAY_DATA, PlantPrefix, "
                          "daydata.Level1 Level1, daydata.Level2 Level2, daydata.Level3 Level3, "
                          "daydata.Level4 Level4, daydata.Level5 Level5, daydata.Flags Flags, "
                          "daydata.ApproveTime ApproveTime,KindList.Name1, KindList.Name2, KindList.Name3, "
                          "KindList.Name4,  KindList.Name5, LastWriter from daydata left outer join KindList "
                          "ON daydata.Level1 = KindList.Level1 AND daydata.Level2 = KindList.Level2 AND "
                          "daydata.Level3 = KindList.Level3 AND daydata.Level4 = KindList.Level4 AND "
                          "daydata.Level5 = KindList.Level5  AND KindList.StartDate <= ")
           + d + QStringLiteral(" AND KindList.StopDate >= ") + d + QStringLiteral(" where ")
           + DayData::dayCondition(day, plantPrefix);
}

// Only rows with Flags 0 are kept unless forbidden payments are wanted. The NPP ordering always
// ends the statement, so it must come last.
QString paymentTail(bool showForbidden)
{
    return (showForbidden ? QString() : QStringLiteral(" AND daydata.Flags = 0 "))
           + QStringLiteral("  ORDER BY daydata.NPP");
}

} // namespace

DayData::DayData(Connection &connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    setObjectName(QStringLiteral("DayData"));
    // Every set is created with this object as parent, so Qt deletes them with it.
    auto make = [this](const char *name) { return new DataSet(&m_connection, QLatin1String(name), this); };
    m_sqlDayData = make("SQLClientDataSetDayData");
    m_dayData = make("ClientDataSetDayData");
    m_sqlStartMoney = make("SQLClientDataSetStartMoney");
    m_startMoney = make("ClientDataSetStartMoney");
    m_sqlConstLog = make("SQLClientDataSetConstLog");
    m_constLog = make("ClientDataSetConstLog");
    m_sqlDayIncome = make("SQLClientDataSetDayIncome");
    m_dayIncome = make("ClientDataSetDayIncome");
    m_plantList = make("SQLClientDataSetPlantList");
    m_bankList = make("SQLClientDataSetBankList");
    m_ostatok = make("SQLClientDataSetOstatok");
    m_income = make("SQLClientDataSetIncome");

    m_plantList->setCommandText(plantListStatement());
    // Branches whose trimmed OFF_FLAG reads True are hidden; any other value, null included, keeps
    // the row.
    m_plantList->setFilter([](const DataSet &ds, int raw) {
        return ds.rawValue(raw, QStringLiteral("OFF_FLAG")).toString().trimmed() != QLatin1String("True");
    });
    m_plantList->setFiltered(true);
    m_bankList->setCommandText(bankListStatement());

    // The sum lists of the header follow their data sets.
    connect(m_income, &DataSet::reset, this, &DayData::incomeSumListChanged);
    // The end sum depends on both start money and payments, so a reset of either recomputes all
    // three day sums.
    connect(m_sqlStartMoney, &DataSet::reset, this, &DayData::dayDataSumListChanged);
    connect(m_sqlDayData, &DataSet::reset, this, &DayData::dayDataSumListChanged);
}

DayData::~DayData() = default;

void DayData::usePlantList(DataSet *plantList)
{
    if (!plantList || plantList == m_plantList)
        return;
    // Only a set this object created is deleted; a set handed in earlier is just dropped from use.
    if (m_plantList->parent() == this)
        delete m_plantList;
    m_plantList = plantList;
}

QString DayData::dayCondition(const QDate &day, const QString &plantPrefix)
{
    // An empty plantPrefix writes only the date clause, so all branches match.
    QString w = QStringLiteral("PAY_DATA = ") + SqlDateLiteral(day);
    if (!plantPrefix.isEmpty())
        w += QStringLiteral(" AND PlantPrefix = ") + SqlQuote(plantPrefix);
    return w;
}

QString DayData::ostatokStatement(const QDate &day, const QString &plantPrefix)
{
    // One summed row per bank for the day, leaving out the '<Income>' row that incomeStatement
    // reads alone.
    return QStringLiteral("select PostMoment, BANK_NAME, SUM(START_SUM) START_SUM, PAY_DATA, PlantPrefix "
                          "from startmoney where BANK_NAME <> '<Income>' AND ")
           + dayCondition(day, plantPrefix) + QStringLiteral(" group by BANK_NAME");
}

QString DayData::expenseStatement(const QDate &day, const QString &plantPrefix, bool showForbidden)
{
    // Expenses are payments with Level1 2 or 0; Level1 1 goes to dayIncomeStatement.
    return paymentStatement(day, plantPrefix)
           + QStringLiteral(" AND (daydata.Level1 = 2 OR daydata.Level1 = 0) ") + paymentTail(showForbidden);
}

QString DayData::dayIncomeStatement(const QDate &day, const QString &plantPrefix, bool showForbidden)
{
    return paymentStatement(day, plantPrefix) + QStringLiteral(" AND daydata.Level1 = 1 ")
           + paymentTail(showForbidden);
}

QString DayData::startMoneyStatement(const QDate &day, const QString &plantPrefix)
{
    return QStringLiteral("select *from startmoney where ") + dayCondition(day, plantPrefix);
}

QString DayData::constLogStatement(const QDate &day, const QString &plantPrefix)
{
    return QStringLiteral("select *from constlog where ") + dayCondition(day, plantPrefix);
}

QString DayData::incomeStatement(const QDate &day, const QString &plantPrefix)
{
    return QStringLiteral("select PostMoment, BANK_NAME, SUM(START_SUM) START_SUM, PAY_DATA, PlantPrefix "
                          "from startmoney where BANK_NAME = '<Income>' AND ")
           + dayCondition(day, plantPrefix) + QStringLiteral(" group by BANK_NAME");
}

void DayData::LoadDay(const QDate &day, const QString &plantPrefix)
{
    // A nested call from events pumped inside a load lands here. The request replaces any earlier
    // queued one and runs after the current load.
    if (m_loading) {
        m_queued = Request{false, day, plantPrefix};
        return;
    }
    m_loading = true;
    bool loaded = true;
    try {
        runLoad(day, plantPrefix);
        // Queued requests may queue further ones while they run, so the loop drains until none is
        // left. loaded follows the last request, so a trailing close suppresses dayLoaded.
        while (m_queued) {
            const Request next = *m_queued;
            m_queued.reset();
            loaded = !next.close;
            if (next.close)
                closeAll();
            else
                runLoad(next.day, next.plantPrefix);
        }
    } catch (...) {
        // Clearing the flag and the queue lets a later call load again; m_day still names the last
        // complete load.
        m_loading = false;
        m_queued.reset();
        throw;
    }
    m_loading = false;
    if (loaded)
        emit dayLoaded();
}

void DayData::CloseDayDatasets()
{
    if (m_loading) {
        // Mid-load, the close is queued and replaces any queued load.
        m_queued = Request{true, QDate(), QString()};
        return;
    }
    closeAll();
}

void DayData::closeAll()
{
    // Each client set closes before its SQL source. The plant list closes too, even when it was
    // handed in through usePlantList.
    for (DataSet *ds : {m_dayData, m_sqlDayData, m_startMoney, m_sqlStartMoney, m_constLog, m_sqlConstLog,
                        m_dayIncome, m_sqlDayIncome, m_plantList, m_bankList, m_ostatok, m_income})
        ds->close();
}

void DayData::setDayFilter(const QDate &day, const QString &plantPrefix)
{
    // Repeats the server's condition, as the grids' client filter always did.
    const DataSet::RowFilter filter = [day, plantPrefix](const DataSet &ds, int raw) {
        // Hides rows of any other day, or of another branch when one is chosen. The branch is
        // compared after trimming, so padded PlantPrefix values still match.
        if (ds.rawValue(raw, QStringLiteral("PAY_DATA")).toDate() != day)
            return false;
        return plantPrefix.isEmpty()
               || ds.rawValue(raw, QStringLiteral("PlantPrefix")).toString().trimmed() == plantPrefix;
    };
    for (DataSet *ds : {m_sqlDayData, m_dayData, m_sqlStartMoney, m_startMoney, m_sqlConstLog, m_constLog}) {
        ds->setFilter(filter);
        ds->setFiltered(true);
    }
}

void DayData::openStep(DataSet *dataSet)
{
    // Pending events run before and after each open; that is how a nested LoadDay or
    // CloseDayDatasets can arrive mid-load.
    PumpMessages();
    dataSet->open();
    PumpMessages();
}

void DayData::openPair(DataSet *sql, DataSet *client)
{
    PumpMessages();
    sql->open();
    // The client copy is filled from the SQL set, so the SQL set must open first.
    client->openFrom(*sql);
    PumpMessages();
}

void DayData::runLoad(const QDate &day, const QString &plantPrefix)
{
    // Everything closes first, then filters and statements for the new day are set before any set
    // reopens.
    closeAll();
    setDayFilter(day, plantPrefix);
    m_ostatok->setCommandText(ostatokStatement(day, plantPrefix));
    m_sqlDayData->setCommandText(expenseStatement(day, plantPrefix, m_showForbidden));
    m_sqlDayIncome->setCommandText(dayIncomeStatement(day, plantPrefix, m_showForbidden));
    m_sqlStartMoney->setCommandText(startMoneyStatement(day, plantPrefix));
    m_sqlConstLog->setCommandText(constLogStatement(day, plantPrefix));
    m_income->setCommandText(incomeStatement(day, plantPrefix));

    // The pairs open first, then the plant, bank, ostatok and income sets. A throw part-way leaves
    // the earlier sets open.
    openPair(m_sqlDayData, m_dayData);
    openPair(m_sqlStartMoney, m_startMoney);
    openPair(m_sqlConstLog, m_constLog);
    openPair(m_sqlDayIncome, m_dayIncome);
    openStep(m_plantList);
    openStep(m_bankList);
    openStep(m_ostatok);
    openStep(m_income);
    // Recorded only after every open succeeded.
    m_day = day;
    m_plantPrefix = plantPrefix;
}

void DayData::incomeSumListChanged()
{
    // If any of these is closed, the previous income sum stays.
    if (!m_connection.isOpen() || !m_startMoney->isOpen() || !m_dayData->isOpen())
        return;
    m_expectedIncome = Currency::sum(*m_income, QStringLiteral("START_SUM"));
    emit sumsChanged();
}

void DayData::dayDataSumListChanged()
{
    if (!m_connection.isOpen() || !m_sqlStartMoney->isOpen() || !m_sqlDayData->isOpen())
        return;
    // Every start money row counts here, the '<Income>' row too.
    m_dayStartSum = Currency::sum(*m_sqlStartMoney, QStringLiteral("START_SUM"));
    m_dayPaySum = Currency::sum(*m_sqlDayData, QStringLiteral("PAY_SUM"));
    // For example, start money of 1000.00 (income row included) and payments of 250.50 give an end
    // sum of 749.50.
    m_dayEndSum = m_dayStartSum - m_dayPaySum;
    emit sumsChanged();
}

QString DayData::incomeSumText() const
{
    // Converted to double only for display through moneyFormat.
    return FormatFloat(moneyFormat(), m_expectedIncome.toDouble());
}

QString DayData::dayOstatokText() const
{
    return FormatFloat(moneyFormat(), m_dayEndSum.toDouble());
}
