#pragma once

#include "shell/GridColumnDef.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class Connection;
class DataSet;

// The payment calendar of one month as bud_month holds it: the rows down to a depth of the cost
// item tree, income, expenses or both, with the percentages of the three periods. An edited value
// is written to its row of bud_month at once.
class BudMonthView : public QObject
{
    Q_OBJECT
public:
    explicit BudMonthView(Connection *connection, QObject *parent = nullptr);

    // ClientDataSetBudMonthView.
    DataSet *dataSet() const { return m_view; }

    // depth 1 ... 5; income/expense: the two check boxes.
    void LoadBudMonthView(const QString &P, int Y, int M, int depth, bool income, bool expense);
    static QString viewSql(const QString &P, int Y, int M, int depth, bool income, bool expense);

    // Writes `value` of a money column of the row to bud_month by the row's key (throws SqlError,
    // also when the row is no longer on the server); then sets it in the data set and recomputes
    // the row's percentages.
    void writeValue(int row, const QString &field, double value);
    static QString updateSql(const QString &field, double value, const QVariantList &key);
    static QString vanishedRowText()
    {
        return QStringLiteral("Строка платежного календаря не найдена на сервере: месяц пересчитан или удален. "
                              "Загрузите его заново.");
    }
    // The year typed into the year combo is not a number.
    static QString badYearText(const QString &yearText)
    {
        return QStringLiteral("Год \"") + yearText + QStringLiteral("\" не является числом.");
    }
    // The wait window's note while another user's computation holds the month.
    static QString lockWaitText(const QString &holder, int waitedSeconds)
    {
        return QStringLiteral("Этот месяц сейчас рассчитывает ")
               + (holder.isEmpty() ? QStringLiteral("другой пользователь") : holder)
               + QStringLiteral(". Ожидание: %1 с.").arg(waitedSeconds);
    }
    // The money columns a user may correct.
    static bool isEditable(const QString &field);

    // The rule of the grid's colour: in any period the fact exceeds the plan.
    static bool factAbovePlan(const DataSet &set, int row);

    // Items of the month and year combos.
    static QStringList monthNames();
    static QStringList yearItems(int currentYear);
    static QString displayFormat() { return QStringLiteral("### ### ##0.00;### ### ##0.00; "); }

    // The columns of DBGridEhBudMonth: the item, the days of each decade and the decade's totals.
    static QVector<GridColumnDef> gridColumns();

private:
    void ClientDataSetBudMonthViewCalcFields(DataSet &set, int rawRow);

    Connection *m_connection;
    DataSet *m_view;
};
