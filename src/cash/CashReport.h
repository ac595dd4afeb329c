#pragma once

#include "shell/GridColumnDef.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVector>
#include <functional>

class Connection;
class DataSet;
struct DayViewState;
struct Session;

// The cash desk orders of an interval (tab "&8 Отчет по кассе"): the orders, the start balance of
// the interval's first day and the movement, for all branches or one. Holds the grid's columns
// with their sort marks, in grid order; the tab mirrors them into its grid.
class CashReport : public QObject
{
    Q_OBJECT
public:
    struct Column {
        QString field;
        bool visible = true;
        bool marked = false; // sort mark (the column's tag)
    };

    CashReport(Connection *connection, const Session &session, DayViewState &views, QObject *parent = nullptr);

    DataSet *SQLClientDataSetCashReport() const { return m_orders; }
    DataSet *SQLQueryCashStart() const { return m_start; }
    DataSet *SQLClientDataSetOrderSum() const { return m_sum; }

    // Item of ComboBoxCashTarget: 0 = all branches. With a source bound (the tab's combo), the
    // source is the one answer: a refill of the combo at login cannot leave a stale copy here.
    int plantIndex() const { return m_plantIndexSource ? m_plantIndexSource() : m_plantIndex; }
    void setPlantIndex(int index) { m_plantIndex = index; }
    void bindPlantIndex(std::function<int()> source) { m_plantIndexSource = std::move(source); }

    const QVector<Column> &columns() const { return m_columns; }
    int columnIndex(const QString &field) const;
    // The title click: switches the column's mark (no reload here).
    void toggleMark(const QString &field);

    // Caption of LabelCashCaption after the last reload.
    QString caption() const { return m_caption; }
    // Texts of DBText1 (StartSum) and DBText2 (FinishSum); empty while the data sets are closed.
    QString startSumText() const;
    QString finishSumText() const;

    // Builds the caption and the three statements and reopens the data sets. The data sets close
    // (balances blank) before any statement runs; a failing statement's error goes to the caller,
    // leaving it and the later data sets closed.
    void ReloadCashReport();
    // CashPeriodStart and CashPeriodEnd; the interval dialog's answer sets them.
    QDate periodStart() const;
    QDate periodEnd() const;
    void setInterval(const QDate &start, const QDate &end);

    // Pieces of the statements, from the current state.
    QString captionText() const;
    QString branchFilter() const;
    // Walks the columns in grid order: a hidden column loses its mark first.
    QString sortClause();
    QString ordersStatement(const QString &sortClause) const;
    QString startStatement() const;
    QString movementStatement() const;

    // The columns of DBGridEhCashReport.
    static QVector<GridColumnDef> gridColumns();

signals:
    // After every reload step that changes what the tab shows (caption, marks, visibility, sums).
    void changed();

private:
    const Session &m_session;
    DayViewState &m_views;
    DataSet *m_orders;
    DataSet *m_start;
    DataSet *m_sum;
    int m_plantIndex = 0;
    std::function<int()> m_plantIndexSource;
    QVector<Column> m_columns;
    QString m_caption;
};
