#pragma once

#include "SalesGraphInputs.h"
#include "shell/GridColumnDef.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

class Connection;
class DataSet;
class SalesReport;
struct DayViewState;
struct Session;

// The state and selects of the tab "Продажи": the view mode, the branch whose customers are shown,
// the summary and customer data sets and their sorting (one direction shared by both grids).
class SalesViews : public QObject
{
    Q_OBJECT
public:
    enum Mode { Svod = 0, Plant = 1, Month = 2 };
    enum class DebtLevel { Normal, Orange, Red };

    SalesViews(Connection *connection, const Session &session, DayViewState &views, QObject *parent = nullptr);

    SalesReport &report() const { return *m_report; }
    DataSet *SQLClientDataSetSalesSvod() const { return m_svod; }
    DataSet *SQLDataSetSalesPlant() const { return m_plantQuery; }
    DataSet *ClientDataSetSalesPlant() const { return m_plant; }

    int SalesViewMode = Svod;
    QString SalesPlantPrefix;

    DayViewState &state() const { return m_views; }
    // "за ..." of the sales interval (LabelSaleInterval).
    QString intervalLabel() const;

    QString svodStatement() const;
    QString plantStatement() const;
    void LoadSalesSvod();
    void LoadSalesPlant();

    // The interval confirmed in the dialog: counts the sales days, computes the report and reloads
    // the view of the mode. Errors go to the caller.
    void setInterval(const QDate &start, const QDate &stop);
    void recompute();
    // After a day selection: the sales days of the new interval.
    void countDays();

    // Title clicks; an empty field is ignored. Reload the grid afterwards.
    bool svodTitleClick(const QString &field);
    bool plantTitleClick(const QString &field);

    // Inputs of the graph window opened from the summary's current row, or from the customer
    // view's current row (the branch still from the summary's current row).
    SalesGraphInputs svodGraphInputs() const;
    SalesGraphInputs plantGraphInputs() const;

    // The columns of DBGridEhSalesSvod, DBGridEhSalesPlant and DBGridEh3 (the per-day view).
    static QVector<GridColumnDef> svodColumns();
    static QVector<GridColumnDef> plantColumns();
    static QVector<GridColumnDef> monthColumns();

    // The place names heading the per-day columns, by branch code.
    static QString placeName(const QString &code);

    // The debt in days of average shipments: orange from 4 to 5 days inclusive, red above.
    static DebtLevel debtLevel(const QVariant &outDebet, const QVariant &avShipSum);

signals:
    void intervalLabelChanged();

private:
    bool titleClick(QString &sortField, const QString &field);

    const Session &m_session;
    DayViewState &m_views;
    SalesReport *m_report;
    DataSet *m_svod;
    DataSet *m_plantQuery;
    DataSet *m_plant;
};
