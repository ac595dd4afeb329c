#pragma once

#include "sales/SalesGraphInputs.h"

#include <QDialog>

class Connection;
class QChart;
class QChartView;
class QComboBox;
class QLineSeries;
class QPrinter;
class SalesGraph;

// "Графический отчет о продажах": the daily shipments and payments of a branch or customer with
// their average (upper chart) and the running balance from the month's opening balance (lower).
class TFormSalesGraph : public QDialog
{
    Q_OBJECT
public:
    TFormSalesGraph(Connection *connection, const SalesGraphInputs &inputs, QWidget *parent = nullptr,
                    int graphKindIndex = 1);

    SalesGraph &graph() const { return *m_graph; }
    QComboBox *ComboBoxGraphKind() const { return m_kind; }
    QChartView *DBChartSales() const { return m_sales; }
    QChartView *DBChartSaldo() const { return m_saldo; }
    // Series 0 (shipments), 1 (payments), 2 (average) of the upper chart; 0 (zero), 1 (balance) of the lower.
    QLineSeries *salesSeries(int index) const;
    QLineSeries *saldoSeries(int index) const;

    // Handlers; errors go to the caller.
    void ButReloadClick();
    void ButPrintClick();
    // The upper chart alone on a printer, in its current orientation.
    void printTo(QPrinter &printer);

protected:
    void showEvent(QShowEvent *event) override;

private:
    SalesGraph *m_graph;
    QComboBox *m_kind;
    QChartView *m_sales;
    QChartView *m_saldo;
    bool m_shown = false;
};
