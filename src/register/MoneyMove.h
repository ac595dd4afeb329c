#pragma once

#include "shell/GridColumnDef.h"

#include <QDate>
#include <QObject>
#include <QVector>

class Connection;
class DataSet;

// The day movement view: per branch the start money, the allowed payments asked for, the expected
// income and the expected end-of-day balance.
class MoneyMove : public QObject
{
    Q_OBJECT
public:
    static QString moneyFormat() { return QStringLiteral("### ### ##0.00"); }

    explicit MoneyMove(Connection *connection, QObject *parent = nullptr);

    DataSet *SQLClientDataSetStartSum() const { return m_startSum; }
    DataSet *SQLClientDataSetPayIncome() const { return m_payIncome; }

    // Reopens the start money per branch, then the movement rows (with StartSum and StopSum) for
    // `day`. Database errors go to the caller.
    void RefreshMoneyMove(const QDate &day);

    static QString startSumStatement(const QDate &day);
    static QString payIncomeStatement(const QDate &day);

    // Columns of DBGridEhMoneyMove; the first is titled with the company's StdPlantName.
    static QVector<GridColumnDef> columns(const QString &stdPlantName);

private:
    void calcFields(DataSet &dataSet, int rawRow) const;

    Connection *m_connection;
    DataSet *m_startSum;
    DataSet *m_payIncome;
};
