/*
 * Builds the SQL of the budget view for one interval and branch, and fills the plan, difference
 * and percent of each expense and income row. ReloadBudget first runs the bank total query on the
 * scratch set when the branch has a code. It then opens the plan set and copies its sums into
 * m_planByCode, keyed by the five level numbers. Last it reopens the expense and income sets,
 * whose calculated-field handler looks up each row's key in that map. The static builders return
 * statement pieces that ReloadBudget joins, so each can be called on its own.
 */
#include "BudgetView.h"

#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/PumpMessages.h"
#include "data/SqlText.h"
#include "shell/Session.h"

#include <cmath>

namespace {

const QString NL = QStringLiteral("\n\r");
const QString levels = QStringLiteral("KindList.Level1, KindList.Level2, KindList.Level3, KindList.Level4, KindList.Level5");
const QString levelConcat = QStringLiteral(
    "CONCAT(KindList.Level1, '.', KindList.Level2, '.', KindList.Level3, '.', KindList.Level4, '.', KindList.Level5)");

QString day(const QDate &d) { return SqlQuote(SqlDateText(d)); }

// Builds the key that matches plan rows to expense and income rows. Each of the five values is
// written as an integer, or N for null, and followed by a dot; for example 1, 2, null, null, null
// gives "1.2.N.N.N.".
QString levelKey(const QVariant &l1, const QVariant &l2, const QVariant &l3, const QVariant &l4, const QVariant &l5)
{
    QString key;
    for (const QVariant *v : {&l1, &l2, &l3, &l4, &l5})
        key += (v->isNull() ? QStringLiteral("N") : QString::number(v->toLongLong())) + QLatin1Char('.');
    return key;
}

// Reads Level1 to Level5 by raw row index, so the same key works on the plan set and on the rows
// being calculated.
QString rowKey(const DataSet &set, int rawRow)
{
    return levelKey(set.rawValue(rawRow, QStringLiteral("Level1")), set.rawValue(rawRow, QStringLiteral("Level2")),
                    set.rawValue(rawRow, QStringLiteral("Level3")), set.rawValue(rawRow, QStringLiteral("Level4")),
                    set.rawValue(rawRow, QStringLiteral("Level5")));
}

} // namespace

BudgetView::BudgetView(Connection *connection, const Session &session, QObject *parent)
    : QObject(parent), m_connection(connection), m_session(session),
      m_plan(new DataSet(connection, QStringLiteral("SQLClientDataSetBudPlan"), this)),
      m_expense(new DataSet(connection, QStringLiteral("SQLClientDataSetBudget"), this)),
      m_income(new DataSet(connection, QStringLiteral("SQLClientDataSetBudgetPlus"), this)),
      m_temp(new DataSet(connection, QStringLiteral("SQLClientDataSetBudTemp"), this))
{
    // Only the expense and income sets get the four calculated fields and the handler; the plan
    // and scratch sets are read as the server returns them.
    for (DataSet *set : {m_expense, m_income}) {
        for (const char *field : {"KindCode", "DeltaSum", "PlanSum", "BudPercent"})
            set->addCalculatedField(QLatin1String(field));
        set->setCalcFieldsHandler(
            [this](DataSet &s, int rawRow) { SQLClientDataSetBudgetCalcFields(s, rawRow); });
    }
}

QString BudgetView::intervalText() const { return IntervalText(BudgetPeriodStart, BudgetPeriodEnd); }

// With no branch chosen (index 0 or below), the PlantName column is the quoted all-branches label.
// Otherwise it is the branch prefix and the plantlist name, which dataSql joins in.
QString BudgetView::branchPart(int plantIndex, const QString &allPlantsStr)
{
    if (plantIndex < 1)
        return SqlQuote(allPlantsStr) + QStringLiteral(" PlantName,") + NL;
    return QStringLiteral("daydata.PlantPrefix, plantlist.Plant_Name PlantName,") + NL;
}

// Sums PlusSum of the bankpayreg rows in the interval whose AgentOKPO is not the main code. A
// branch code shorter than six characters, including the "X" used for all branches, keeps every
// account but the main one. A longer code keeps only that branch's account. Both codes are written
// as integers, so leading zeros are dropped.
QString BudgetView::bankTotalSql(const QString &branchCode, const QString &mainOkpo, const QDate &start, const QDate &end)
{
    const QString CR = QStringLiteral("\r");
    const QString main = QString::number(mainOkpo.toLongLong());
    const QString third = branchCode.size() < 6
                              ? QStringLiteral(" and AccountOKPO <> ") + main
                              : QStringLiteral(" and AccountOKPO = ") + QString::number(branchCode.toLongLong());
    return QStringLiteral("select sum(PlusSum) TotalPlus from bankpayreg") + CR + QStringLiteral("where AgentOKPO <> ")
           + main + CR + third + CR + QStringLiteral("and PayDate >= ") + day(start) + QStringLiteral(" and PayDate <= ")
           + day(end);
}

QString BudgetView::bankTotalText(double total)
{
    const double whole = std::nearbyint(total); // the default rounding mode: ties to even
    // A zero total becomes NULL, so the root income row shows no fact rather than 0. For example,
    // 0.4 gives NULL, 1234.5 gives "1234.00" and 1235.5 gives "1236.00".
    if (whole == 0)
        return QStringLiteral("NULL");
    return QString::number(qint64(whole)) + QStringLiteral(".00");
}

QString BudgetView::planLevelExpr(int serverVersion, int rpadSize)
{
    // Servers above version 4 pad the dotted level path with spaces to rpadSize characters; older
    // servers cut it to 15. Either way the column is named Level and the piece ends with a comma,
    // ready for the next column.
    if (serverVersion > 4)
        return QStringLiteral("RPAD(") + levelConcat + QStringLiteral(", ") + QString::number(rpadSize)
               + QStringLiteral(", ' ') Level,") + NL;
    return QStringLiteral("Left(") + levelConcat + QStringLiteral(", 15) Level,") + NL;
}

// Builds the same Level column as planLevelExpr; only the spacing inside the text differs.
QString BudgetView::dataLevelExpr(int serverVersion, int rpadSize)
{
    if (serverVersion > 4)
        return QStringLiteral("RPAD( ") + levelConcat + QStringLiteral(", ") + QString::number(rpadSize)
               + QStringLiteral(", ' ' ) Level,") + NL;
    return QStringLiteral("Left( ") + levelConcat + QStringLiteral(", 15) Level,") + NL;
}

// Keeps only cost items valid over the whole interval: started on or before its first day and
// stopped on or after its last day.
QString BudgetView::KindListDateFilter(const QDate &start, const QDate &end)
{
    return QStringLiteral(" where KindList.StartDate <= ") + day(start) + QStringLiteral(" and KindList.StopDate >= ")
           + day(end) + QLatin1Char(' ');
}

// Lists every cost item valid over the interval with the sum of its BudCalendar day amounts. The
// join conditions (all five levels, the day range and the optional branch prefix) filter calendar
// rows, not items. Because the join is a left outer join, an item with no matching days stays in
// the list with a NULL PlanSum.
QString BudgetView::planSql(const QString &levelExpr, const QString &prefix, const QDate &start, const QDate &end)
{
    QString text = QStringLiteral("select ") + NL + levels + QLatin1Char(',') + NL + levelExpr
                   + QStringLiteral("SUM(BudCalendar.DaySum) PlanSum") + NL + QStringLiteral("from KindList") + NL
                   + QStringLiteral("left outer join BudCalendar on") + NL;
    for (int i = 1; i <= 5; ++i)
        text += QStringLiteral("BudCalendar.Level%1 = KindList.Level%1 and").arg(i) + NL;
    text += QStringLiteral("BudCalendar.ChkDay >= ") + day(start) + QStringLiteral(" and") + NL
            + QStringLiteral("BudCalendar.ChkDay <= ") + day(end) + NL;
    if (!prefix.isEmpty())
        text += QStringLiteral(" and BudCalendar.PlantPrefix=") + SqlQuote(prefix) + NL;
    return text + KindListDateFilter(start, end) + QStringLiteral("group by ") + levels;
}

// Lists the cost items valid over the interval with the sum of their daydata payments in that
// interval. Only rows with Flags 0 count, and only the given branch's rows when a prefix is set.
// The result is split into income (Level1 = 1) and everything else. The root income item, the row
// with no Name2 and Level1 1, takes the bank total instead of its payment sum.
QString BudgetView::dataSql(const QString &branchPart, const QString &levelExpr, const QString &bankTotal,
                            const QString &prefix, const QDate &start, const QDate &end, bool income)
{
    // Three quoted no-break spaces. In the Name column, each level's name is replaced by this pad
    // when the name is null or a deeper level is non-zero. So a row with levels 1, 2, 0, 0, 0 and
    // null Name3 and Name4 reads: pad, Name2, pad, pad.
    const QString pad = SqlQuote(QString(3, QChar(0x00A0)));
    QString text = QStringLiteral("SELECT ") + branchPart + levels + QLatin1Char(',') + NL + levelExpr
                   + QStringLiteral("Left( CONCAT(") + NL
                   + QStringLiteral("IF(KindList.Level2 + KindList.Level3 + KindList.Level4 + KindList.Level5, ") + pad
                   + QStringLiteral(", KindList.Name1 ),") + NL
                   + QStringLiteral("IF(KindList.Name2 IS NULL OR (KindList.Level3 + KindList.Level4 + KindList.Level5) > 0, ")
                   + pad + QStringLiteral(", KindList.Name2 ),") + NL
                   + QStringLiteral("IF(KindList.Name3 IS NULL OR (KindList.Level4 + KindList.Level5) > 0, ") + pad
                   + QStringLiteral(", KindList.Name3 ),") + NL
                   + QStringLiteral("IF(KindList.Name4 IS NULL OR KindList.Level5 > 0, ") + pad
                   + QStringLiteral(", KindList.Name4 ),") + NL
                   + QStringLiteral("IF(KindList.Name5 IS NULL, '', KindList.Name5) ), 200 ) Name,") + NL
                   + QStringLiteral("IF(KindList.Name2 IS NULL AND KindList.Level1 = 1, ") + bankTotal
                   + QStringLiteral(", SUM(daydata.PAY_SUM)) PaySum") + NL + QStringLiteral("from KindList") + NL
                   + QStringLiteral("left outer join daydata on") + NL + QStringLiteral("daydata.PAY_DATA >= ")
                   + day(start) + QStringLiteral(" and") + NL + QStringLiteral("daydata.PAY_DATA <= ") + day(end)
                   + QStringLiteral(" and") + NL;
    for (int i = 1; i <= 5; ++i)
        text += QStringLiteral("daydata.Level%1 = KindList.Level%1 and").arg(i) + NL;
    text += QStringLiteral(" daydata.Flags = 0 ") + NL;
    if (!prefix.isEmpty())
        text += QStringLiteral(" and daydata.PlantPrefix=") + SqlQuote(prefix) + NL;
    text += QStringLiteral("left outer join plantlist on daydata.PlantPrefix = plantlist.SENDPREFIX") + NL
            + KindListDateFilter(start, end) + NL;
    // The income and expense statements differ only in this condition.
    text += income ? QStringLiteral(" AND KindList.Level1 = 1 ") : QStringLiteral(" AND KindList.Level1 <> 1 ");
    return text + QStringLiteral("group by ") + levels + NL;
}

// Writes each level up to the first null one, with a dot after every level but the fifth. So
// levels 1, 2, null give " 1. 2." with a trailing dot.
QString BudgetView::codeText(const QVariant values[5])
{
    QString text;
    for (int i = 0; i < 5; ++i) {
        if (values[i].isNull())
            break;
        const qint64 level = values[i].toLongLong();
        if (level < 10)
            text += QLatin1Char(' ');
        text += QString::number(level);
        if (i < 4)
            text += QLatin1Char('.');
    }
    return text;
}

void BudgetView::SQLClientDataSetBudgetCalcFields(DataSet &set, int rawRow)
{
    // The fields stay unset unless the connection, the expense set and the plan set are all open.
    if (!m_connection || !m_connection->isOpen() || !m_expense->isOpen())
        return;
    if (!m_plan->isOpen())
        return;
    QVariant values[5];
    for (int i = 0; i < 5; ++i)
        values[i] = set.rawValue(rawRow, QStringLiteral("Level") + QString::number(i + 1));
    // An item missing from the plan map counts as a plan of 0, and a null PaySum counts as a fact
    // of 0.
    const double plan = m_planByCode.value(rowKey(set, rawRow), 0.0);
    const QVariant paid = set.rawValue(rawRow, QStringLiteral("PaySum"));
    const double fact = paid.isNull() ? 0.0 : paid.toDouble();
    const double delta = plan - fact;
    set.setRawValue(rawRow, QStringLiteral("KindCode"), codeText(values));
    // A zero plan leaves PlanSum and BudPercent unset, which also avoids dividing by zero; a zero
    // difference leaves DeltaSum unset.
    if (plan != 0) {
        set.setRawValue(rawRow, QStringLiteral("PlanSum"), plan);
        // Rounds to one decimal. Plan 200 and fact 50 give 25.0, with DeltaSum 150. Plan 3 and
        // fact 1 give 33.333…, which becomes round(333.33) / 10 = 33.3.
        set.setRawValue(rawRow, QStringLiteral("BudPercent"), std::round(fact / plan * 100.0 * 10.0) / 10.0);
    }
    if (delta != 0)
        set.setRawValue(rawRow, QStringLiteral("DeltaSum"), delta);
}

// A null plan and a null fact both count as 0. So a row with payments and no plan turns red, and a
// row with neither does not.
bool BudgetView::factAbovePlan(const DataSet &set, int row)
{
    const QVariant plan = set.value(row, QStringLiteral("PlanSum"));
    const QVariant fact = set.value(row, QStringLiteral("PaySum"));
    return (fact.isNull() ? 0.0 : fact.toDouble()) > (plan.isNull() ? 0.0 : plan.toDouble());
}

void BudgetView::ReloadBudget(int plantIndex)
{
    const Session &s = m_session;
    const QDate start = BudgetPeriodStart;
    const QDate end = BudgetPeriodEnd;
    const QString part = branchPart(plantIndex, s.settings.AllPlantsStr);
    // "X" is used for all branches. It is non-empty, so the bank query still runs, and shorter
    // than six characters, so only the main code's accounts are left out. A branch with an empty
    // code runs no bank query and gets NULL as its bank total.
    const QString branchCode = plantIndex < 1 ? QStringLiteral("X") : s.PlantOkpoList.value(plantIndex);

    double total = 0;
    m_bankSql.clear();
    if (!branchCode.isEmpty()) {
        m_bankSql = bankTotalSql(branchCode, s.settings.MainOKPO, start, end);
        m_temp->reopen(m_bankSql);
        // An empty result or a NULL sum counts as 0.
        const QVariant value = m_temp->isEmpty() ? QVariant() : m_temp->value(0, QStringLiteral("TotalPlus"));
        total = value.isNull() ? 0.0 : value.toDouble();
    }
    const QString bankText = bankTotalText(total);
    // With all branches, or an index past the end of the prefix list, the statements get no branch
    // filter.
    const QString prefix = plantIndex > 0 && plantIndex < s.PlantPrefixList.size() ? s.PlantPrefixList.value(plantIndex)
                                                                                   : QString();

    m_planSql = planSql(planLevelExpr(s.ServerVersion, s.RPadSize), prefix, start, end);
    const QString dataLevel = dataLevelExpr(s.ServerVersion, s.RPadSize);
    m_expenseSql = dataSql(part, dataLevel, bankText, prefix, start, end, false);
    m_incomeSql = dataSql(part, dataLevel, bankText, prefix, start, end, true);

    // PumpMessages runs between the steps of the reload; BudgetTab's m_loading keeps a second
    // reload from starting through these pumps.
    PumpMessages();
    m_plan->reopen(m_planSql);
    // The plan by cost item, looked up by every row's calculated fields.
    m_planByCode.clear();
    for (int row = 0; row < m_plan->rawRowCount(); ++row) {
        const QVariant sum = m_plan->rawValue(row, QStringLiteral("PlanSum"));
        // A NULL plan sum is stored as 0. When two plan rows share a level key, the later row's
        // sum replaces the earlier one.
        m_planByCode.insert(rowKey(*m_plan, row), sum.isNull() ? 0.0 : sum.toDouble());
    }
    PumpMessages();
    // The expense set opens first: the calculated fields of both need it open.
    m_expense->close();
    m_income->close();
    m_expense->reopen(m_expenseSql);
    PumpMessages();
    m_income->reopen(m_incomeSql);
    PumpMessages();
    // Sent only after all three sets have reopened; an error from any statement leaves the signal
    // unsent.
    emit reloaded();
}

// Returns the six columns shared by both grids; only the item caption and the Name footer text
// depend on income. Titles after the code and name share the prefix before '|'. Money columns get
// a sum footer and the percent column an average footer.
QVector<GridColumnDef> BudgetView::gridColumns(bool income)
{
    const QString money = QStringLiteral("### ### ##0.00");
    const QString item = income ? QStringLiteral("Статья доходов|") : QStringLiteral("Статья затрат|");
    const QString sum = QStringLiteral("Сумма затрат|");
    QVector<GridColumnDef> columns;
    columns.append({.field = QStringLiteral("KindCode"), .title = item + QStringLiteral("Код"), .width = 120});
    columns.append({.field = QStringLiteral("Name"), .title = item + QStringLiteral(" Наименование"), .width = 506,
                    .footer = GridColumnDef::Footer::StaticText,
                    .footerText = income ? QStringLiteral("Доходов по всем статьям затрат:")
                                         : QStringLiteral("Расходов по всем статьям затрат:")});
    for (const auto &[field, title] : {std::pair{"PlanSum", "План"}, {"PaySum", "Факт"}, {"DeltaSum", "Разница"}})
        columns.append({.field = QLatin1String(field), .title = sum + QString::fromUtf8(title), .width = 90,
                        .displayFormat = money, .footer = GridColumnDef::Footer::Sum});
    columns.append({.field = QStringLiteral("BudPercent"), .title = sum + QStringLiteral("%"), .width = 70,
                    .displayFormat = QStringLiteral("### ##0.0"), .footer = GridColumnDef::Footer::Average});
    return columns;
}
