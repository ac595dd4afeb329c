#pragma once

#include "shell/GridColumnDef.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

class Connection;
class DataSet;
struct Session;

// The budget by cost items of an interval for all branches or one branch: the plan of BudCalendar,
// the fact of the allowed payments, and the money received on the bank accounts as the fact of the
// income root item. Expenses and income are two data sets with the same calculated fields.
class BudgetView : public QObject
{
    Q_OBJECT
public:
    BudgetView(Connection *connection, const Session &session, QObject *parent = nullptr);

    QDate BudgetPeriodStart;
    QDate BudgetPeriodEnd;

    DataSet *SQLClientDataSetBudPlan() const { return m_plan; }
    DataSet *SQLClientDataSetBudget() const { return m_expense; }
    DataSet *SQLClientDataSetBudgetPlus() const { return m_income; }
    DataSet *SQLClientDataSetBudTemp() const { return m_temp; }

    // Rebuilds the three statements for the branch at `plantIndex` of the branch combo and reopens
    // the plan, expense and income data sets, in that order. Errors (SqlError) go to the caller.
    void ReloadBudget(int plantIndex);
    QString intervalText() const;

    // Statement pieces; dates are the view's interval.
    static QString branchPart(int plantIndex, const QString &allPlantsStr);
    static QString bankTotalSql(const QString &branchCode, const QString &mainOkpo, const QDate &start, const QDate &end);
    // The total rounded to a whole number (ties to even): "1234.00", or "NULL" for 0.
    static QString bankTotalText(double total);
    static QString planLevelExpr(int serverVersion, int rpadSize);
    static QString dataLevelExpr(int serverVersion, int rpadSize);
    static QString KindListDateFilter(const QDate &start, const QDate &end);
    static QString planSql(const QString &levelExpr, const QString &prefix, const QDate &start, const QDate &end);
    static QString dataSql(const QString &branchPart, const QString &levelExpr, const QString &bankTotal,
                           const QString &prefix, const QDate &start, const QDate &end, bool income);
    // " 1. 2.10. 0. 0" for levels 1, 2, 10, 0, 0; stops at the first empty level.
    static QString codeText(const QVariant levels[5]);

    // The statements of the last reload (plan, expense, income) and the bank total statement
    // (empty when none ran).
    QString lastPlanSql() const { return m_planSql; }
    QString lastExpenseSql() const { return m_expenseSql; }
    QString lastIncomeSql() const { return m_incomeSql; }
    QString lastBankSql() const { return m_bankSql; }

    // The columns of DBGridEhBudgetPlus (income) and DBGridEhBudget (expenses).
    static QVector<GridColumnDef> gridColumns(bool income);

    // The expense grid's rule: red when the fact exceeds the plan.
    static bool factAbovePlan(const DataSet &set, int row);

signals:
    void reloaded();

private:
    void SQLClientDataSetBudgetCalcFields(DataSet &set, int rawRow);

    Connection *m_connection;
    const Session &m_session;
    DataSet *m_plan;
    DataSet *m_expense;
    DataSet *m_income;
    DataSet *m_temp;
    QHash<QString, double> m_planByCode;
    QString m_planSql, m_expenseSql, m_incomeSql, m_bankSql;
};
