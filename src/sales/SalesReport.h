#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

class Connection;
class DataSet;
struct DayViewState;
struct Session;

// The sales report computed on the server into the per-user work table sales_report: the report
// per branch and customer (CalcStep 4) and one measure per day for nine fixed branches (CalcStep 9).
// Each computation is one transaction, so a failure leaves the user's previous result rows.
class SalesReport : public QObject
{
    Q_OBJECT
public:
    enum Measure { ShipCount, ShipSum, PaySum };

    SalesReport(Connection *connection, const Session &session, DayViewState &views, QObject *parent = nullptr);

    // The per-day result (PAY_DATE, AL ... AN, Total).
    DataSet *SQLClientDataSetSalesMonth() const { return m_month; }

    // The radio button chosen in the per-day view.
    void setMeasure(Measure measure) { m_measure = measure; }
    Measure measure() const { return m_measure; }
    QString SalesMeasure() const;
    // Caption of LabelSalesTarget after the last LoadSalesMonth.
    QString salesTargetCaption() const { return m_targetCaption; }

    // The days from the first to the last day with sales rows in the interval, both included;
    // 0 without rows.
    int CountSalesDays(const QDate &start, const QDate &stop);
    void CalcSalesReport();
    void LoadSalesMonth();

    // Statement texts from the current state.
    QString countDaysStatement(const QDate &start, const QDate &stop) const;
    QStringList reportStatements() const;
    QStringList monthStatements() const;
    QString monthSelect() const;
    QString monthCaption() const;

    // Branch codes of the per-day computation in the order their sums are inserted.
    static QStringList monthBranches();

private:
    QString userLiteral() const;

    Connection *m_connection;
    const Session &m_session;
    DayViewState &m_views;
    DataSet *m_month;
    Measure m_measure = ShipCount;
    QString m_targetCaption;
};
