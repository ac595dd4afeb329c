#pragma once

#include "Currency.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <optional>

class Connection;
class DataSet;

// The day part of the data module: the data sets of one register day for one branch or all
// branches, their loading, and the sums the header of the payment page shows.
//
// A payment, start money or constant "pair" is an SQL data set (the statement) and a client data
// set fed from it (what the grids and the editing work on); the client copy costs no query.
// A load lets pending events run between data sets; a load asked for while one runs is queued and
// runs after it (the latest request wins), so two loads never interleave.
class DayData : public QObject
{
    Q_OBJECT
public:
    // Both sums are written with this format into LabelIncomeSum and LabelDayOstatok.
    static QString moneyFormat() { return QStringLiteral("### ### ##0.00"); }

    explicit DayData(Connection &connection, QObject *parent = nullptr);
    ~DayData() override;

    // The data module's branch data set ("select * from plantlist", filtered by OFF_FLAG) when it
    // owns one: the load reopens that one instead of a data set of its own.
    void usePlantList(DataSet *plantList);

    // "Включая запрещенные": forbidden payments (Flags not 0) are loaded too. Read by the next load.
    void setShowForbidden(bool on) { m_showForbidden = on; }
    bool showForbidden() const { return m_showForbidden; }

    // Closes and reopens the day's data sets for `day` and `plantPrefix` (empty = all branches).
    // Database errors go to the caller; the data sets opened before the error stay open.
    void LoadDay(const QDate &day, const QString &plantPrefix);
    // Closes every day data set (client member of a pair first). Queued behind a running load.
    void CloseDayDatasets();
    bool isLoading() const { return m_loading; }

    // The day and branch of the last load that finished.
    QDate loadedDay() const { return m_day; }
    QString loadedPlantPrefix() const { return m_plantPrefix; }

    DataSet *SQLClientDataSetDayData() const { return m_sqlDayData; }
    DataSet *ClientDataSetDayData() const { return m_dayData; }
    DataSet *SQLClientDataSetDayIncome() const { return m_sqlDayIncome; }
    DataSet *ClientDataSetDayIncome() const { return m_dayIncome; }
    DataSet *SQLClientDataSetStartMoney() const { return m_sqlStartMoney; }
    DataSet *ClientDataSetStartMoney() const { return m_startMoney; }
    DataSet *SQLClientDataSetConstLog() const { return m_sqlConstLog; }
    DataSet *ClientDataSetConstLog() const { return m_constLog; }
    DataSet *SQLClientDataSetOstatok() const { return m_ostatok; }
    DataSet *SQLClientDataSetIncome() const { return m_income; }
    DataSet *SQLClientDataSetPlantList() const { return m_plantList; }
    DataSet *SQLClientDataSetBankList() const { return m_bankList; }

    // Header sums, fixed point with four decimals.
    Currency ExpectedIncome() const { return m_expectedIncome; }
    Currency DayStartSum() const { return m_dayStartSum; }
    Currency DayPaySum() const { return m_dayPaySum; }
    Currency DayEndSum() const { return m_dayEndSum; }
    QString incomeSumText() const;  // LabelIncomeSum ("0.00" before the first load)
    QString dayOstatokText() const; // LabelDayOstatok

    // Statements of a load (exposed for the views that reuse them and for tests).
    static QString dayCondition(const QDate &day, const QString &plantPrefix);
    static QString ostatokStatement(const QDate &day, const QString &plantPrefix);
    static QString expenseStatement(const QDate &day, const QString &plantPrefix, bool showForbidden);
    static QString dayIncomeStatement(const QDate &day, const QString &plantPrefix, bool showForbidden);
    static QString startMoneyStatement(const QDate &day, const QString &plantPrefix);
    static QString constLogStatement(const QDate &day, const QString &plantPrefix);
    static QString incomeStatement(const QDate &day, const QString &plantPrefix);
    static QString plantListStatement() { return QStringLiteral("select * from plantlist"); }
    static QString bankListStatement() { return QStringLiteral("select * from banklist"); }

signals:
    // A load (or a queued one) finished; the views of the day may refresh.
    void dayLoaded();
    // One of the header sums changed.
    void sumsChanged();

private:
    void runLoad(const QDate &day, const QString &plantPrefix);
    void closeAll();
    void openStep(DataSet *dataSet);
    void openPair(DataSet *sql, DataSet *client);
    void setDayFilter(const QDate &day, const QString &plantPrefix);
    void incomeSumListChanged();
    void dayDataSumListChanged();

    Connection &m_connection;
    bool m_showForbidden = false;
    bool m_loading = false;
    struct Request {
        bool close = false;
        QDate day;
        QString plantPrefix;
    };
    std::optional<Request> m_queued;
    QDate m_day;
    QString m_plantPrefix;

    DataSet *m_sqlDayData;
    DataSet *m_dayData;
    DataSet *m_sqlStartMoney;
    DataSet *m_startMoney;
    DataSet *m_sqlConstLog;
    DataSet *m_constLog;
    DataSet *m_sqlDayIncome;
    DataSet *m_dayIncome;
    DataSet *m_plantList;
    DataSet *m_bankList;
    DataSet *m_ostatok;
    DataSet *m_income;

    Currency m_expectedIncome;
    Currency m_dayStartSum;
    Currency m_dayPaySum;
    Currency m_dayEndSum;
};
