/*
 * Builds the series of the sales graph window from two selects: daily sums for a branch or one
 * customer, and the opening debit and credit of the start date's month. reload sets the titles,
 * reopens both data sets and rebuilds series 0 and 1, their average and the running balance; the
 * getters then return what the last reload left. GraphKindIndex chooses weight or amounts and is
 * read during reload, so it has to be set before the call.
 */
#include "SalesGraph.h"

#include "data/DataSet.h"
#include "data/SqlText.h"

#include <QDateTime>

namespace {

// Turns a day into its local midnight in milliseconds, as a double, so that every point of one day
// shares the same X.
double dayX(const QDate &day)
{
    return double(day.startOfDay().toMSecsSinceEpoch());
}

} // namespace

// Both data sets are children of this object, so Qt deletes them with it.
SalesGraph::SalesGraph(Connection *connection, const SalesGraphInputs &in, QObject *parent)
    : QObject(parent), inputs(in), m_connection(connection),
      m_graph(new DataSet(connection, QStringLiteral("SQLClientDataSetGraph"), this)),
      m_saldo(new DataSet(connection, QStringLiteral("SQLClientDataSetStartSaldo"), this))
{
}

QString SalesGraph::byWord() const
{
    return inputs.forCustomer() ? QStringLiteral(" по контрагенту ") : QStringLiteral(" по филиалу ");
}

QString SalesGraph::GraphIntervalPhrase() const
{
    return QStringLiteral(" ") + IntervalText(inputs.GraphDateStart, inputs.GraphDateStop);
}

QString SalesGraph::graphStatement() const
{
    QString sql = QStringLiteral("select PAY_DATE, sum(ShipCount) ShipCount, sum(ShipSum) ShipSum, sum(PaySum) PaySum\n\r"
                                 "from sales\n\r"
                                 "where PAY_DATE >= ")
                  + SqlDateLiteral(inputs.GraphDateStart) + QStringLiteral(" and PAY_DATE <= ")
                  + SqlDateLiteral(inputs.GraphDateStop) + QStringLiteral(" and PlantPrefix=") + SqlQuote(inputs.GraphPlantPrefix);
    // customerCode holds only decimal digits, so it goes into the statement without quotes and is
    // compared as a number.
    if (inputs.forCustomer())
        sql += QStringLiteral(" AND CustomerOKPO=") + inputs.customerCode();
    // Ordering by date keeps both series and the running balance built in reload in day order.
    sql += QStringLiteral(" GROUP BY PAY_DATE\n\r ORDER BY PAY_DATE");
    return sql;
}

QString SalesGraph::saldoStatement() const
{
    // Only the year and month of GraphDateStart pick the opening rows; the stop date plays no part
    // here.
    QString sql = QStringLiteral("select sum(Debet) Debet, sum(Kredit) Kredit from sales_saldo\n\r"
                                 "where PlantPrefix=")
                  + SqlQuote(inputs.GraphPlantPrefix) + QStringLiteral(" and RepYear=")
                  + QString::number(inputs.GraphDateStart.year()) + QStringLiteral(" and RepMonth=")
                  + QString::number(inputs.GraphDateStart.month()) + QLatin1Char(' ');
    if (inputs.forCustomer())
        sql += QStringLiteral(" AND CustomerOKPO IS NOT NULL AND CustomerOKPO=") + inputs.customerCode();
    return sql;
}

QString SalesGraph::leftAxisFormat() const
{
    return GraphKindIndex == 1 ? QStringLiteral("### ### ##0") : QStringLiteral("### ##0.00");
}

void SalesGraph::reload(const QString &kindText)
{
    m_caption = kindText + byWord() + inputs.GraphObjectName;
    m_salesTitle = m_caption + GraphIntervalPhrase();

    m_graph->reopen(graphStatement());
    const bool amounts = GraphKindIndex == 1;
    m_series0Title = amounts ? QStringLiteral("Сумма отгрузки") : QStringLiteral("Вес отгрузки");
    m_series1Title = QStringLiteral("Сумма оплаты");
    // Series 0 takes ShipSum for amounts and ShipCount for weight; series 1 is always PaySum.
    const QString field0 = amounts ? QStringLiteral("ShipSum") : QStringLiteral("ShipCount");
    m_series0.clear();
    m_series1.clear();
    double total = 0;
    for (int row = 0; row < m_graph->rowCount(); ++row) {
        const double x = dayX(m_graph->value(row, QStringLiteral("PAY_DATE")).toDate());
        const double y0 = m_graph->value(row, field0).toDouble();
        m_series0.append(QPointF(x, y0));
        m_series1.append(QPointF(x, m_graph->value(row, QStringLiteral("PaySum")).toDouble()));
        total += y0;
    }
    // The mean over the rows of series 0: three days of 10, 20 and 30 give 20; no rows give 0.
    m_average = m_series0.isEmpty() ? 0.0 : total / m_series0.size();

    m_saldoTitle = QStringLiteral("Изменение дебиторской задолженности ") + byWord() + inputs.GraphObjectName
                   + GraphIntervalPhrase();
    m_saldo->reopen(saldoStatement());
    // No saldo row gives an opening of 0; otherwise credit minus debit, e.g. Kredit 300 and Debet
    // 100 give 200.
    m_opening = m_saldo->isEmpty() ? 0.0
                                   : m_saldo->value(0, QStringLiteral("Kredit")).toDouble()
                                         - m_saldo->value(0, QStringLiteral("Debet")).toDouble();
    m_balance.clear();
    double balance = m_opening;
    // Each day adds PaySum minus ShipSum, whichever kind is shown: from 200, a day paying 50 and
    // shipping 80 leaves 170, which counts as positive.
    for (int row = 0; row < m_graph->rowCount(); ++row) {
        balance += m_graph->value(row, QStringLiteral("PaySum")).toDouble()
                   - m_graph->value(row, QStringLiteral("ShipSum")).toDouble();
        m_balance.append({QPointF(dayX(m_graph->value(row, QStringLiteral("PAY_DATE")).toDate()), balance), balance > 0});
    }
}
