#pragma once

#include "SalesGraphInputs.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVector>

class Connection;
class DataSet;

// The data of the sales graph window: daily shipments and payments of a branch or a customer, their
// average, and the running balance from the month's opening balance. X values are the days'
// milliseconds since the epoch (local midnight).
class SalesGraph : public QObject
{
    Q_OBJECT
public:
    SalesGraph(Connection *connection, const SalesGraphInputs &inputs, QObject *parent = nullptr);

    SalesGraphInputs inputs;
    int GraphKindIndex = 1; // 0 weight, 1 amounts

    DataSet *SQLClientDataSetGraph() const { return m_graph; }
    DataSet *SQLClientDataSetStartSaldo() const { return m_saldo; }

    // " по филиалу " or " по контрагенту ".
    QString byWord() const;
    QString GraphIntervalPhrase() const;
    QString graphStatement() const;
    QString saldoStatement() const;

    // Re-reads both selects and rebuilds every series; errors go to the caller.
    void reload(const QString &kindText);

    struct BalancePoint {
        QPointF point;
        bool positive; // green above 0, red at 0 or below
    };

    QString caption() const { return m_caption; }
    QString salesTitle() const { return m_salesTitle; }
    QString saldoTitle() const { return m_saldoTitle; }
    QString series0Title() const { return m_series0Title; }
    QString series1Title() const { return m_series1Title; }
    bool series1Visible() const { return GraphKindIndex == 1; }
    QString leftAxisFormat() const;
    const QVector<QPointF> &series0() const { return m_series0; }
    const QVector<QPointF> &series1() const { return m_series1; }
    // The mean of all points of series 0 (0 without points).
    double average() const { return m_average; }
    double openingBalance() const { return m_opening; }
    const QVector<BalancePoint> &balance() const { return m_balance; }

private:
    Connection *m_connection;
    DataSet *m_graph;
    DataSet *m_saldo;
    QString m_caption;
    QString m_salesTitle;
    QString m_saldoTitle;
    QString m_series0Title;
    QString m_series1Title;
    QVector<QPointF> m_series0;
    QVector<QPointF> m_series1;
    double m_average = 0;
    double m_opening = 0;
    QVector<BalancePoint> m_balance;
};
