/*
 * Loads the bud_month rows of one month and view prefix into a data set with three client-side
 * percentage fields, writes a corrected value back to its server row by the row's key, and
 * supplies the grid columns and combo items. The constructor registers the percentage fields and
 * their handler; LoadBudMonthView reopens the set with viewSql; writeValue checks the field with
 * isEditable, updates the server through updateSql, then sets the local value and recomputes the
 * row's percentages.
 */
#include "BudMonthView.h"

#include "BudMonthCalc.h"

#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/SqlError.h"
#include "data/SqlText.h"

#include <cmath>

namespace {

// Line break of the statement texts: LF, then CR.
const QString NL = QStringLiteral("\n\r");

struct PeriodFields {
    const char *plan;
    const char *fakt;
    const char *percent;
};
// One entry per period in the order days 1-10, days 1-20, whole month, each naming the plan, fact
// and percentage columns of that period.
const PeriodFields periodFields[] = {{"Plan01_10", "Fakt01_10", "Percent10"},
                                     {"Plan01_20", "Fakt01_20", "Percent20"},
                                     {"MonthPlan", "MonthFakt", "PercentMonth"}};

// A null amount counts as zero, so a row with no plan gets no percentage and an empty fact
// compares as 0.
double numberOf(const QVariant &value) { return value.isNull() ? 0.0 : value.toDouble(); }

// The order matters: updateSql takes the key by index, quotes index 2 (PlantPrefix) as text and
// writes all other fields as integers.
const char *const keyFields[] = {"BudYear", "BudMonth", "PlantPrefix", "Level1", "Level2", "Level3", "Level4", "Level5"};

} // namespace

BudMonthView::BudMonthView(Connection *connection, QObject *parent)
    : QObject(parent), m_connection(connection),
      m_view(new DataSet(connection, QStringLiteral("ClientDataSetBudMonthView"), this))
{
    // The percentages are not bud_month columns; they exist only in the data set and are filled by
    // the handler below.
    for (const PeriodFields &p : periodFields)
        m_view->addCalculatedField(QLatin1String(p.percent));
    m_view->setCalcFieldsHandler([this](DataSet &set, int rawRow) { ClientDataSetBudMonthViewCalcFields(set, rawRow); });
}

QString BudMonthView::viewSql(const QString &P, int Y, int M, int depth, bool income, bool expense)
{
    QString text = QStringLiteral("select * from bud_month") + NL + QStringLiteral("where BudYear = ")
                   + QString::number(Y) + QStringLiteral(" and BudMonth = ") + QString::number(M)
                   + QStringLiteral(" and PlantPrefix = ") + SqlQuote(P) + NL;
    // Only one checked box filters: income keeps Level1 = 1, expenses keep Level1 0 or 2; both or
    // neither show every row.
    if (income != expense)
        text += income ? QStringLiteral(" and Level1 = 1 ") : QStringLiteral(" and (Level1 = 0 or Level1 = 2) ");
    // Depth d below 5 keeps rows whose level d+1 is 0, e.g. depth 2 adds "Level3 = 0", so only the
    // first two levels of the tree show; depth 5 adds no condition.
    if (depth < 5)
        text += QStringLiteral(" and Level") + QString::number(depth + 1) + QStringLiteral(" = 0 ") + NL;
    return text + QStringLiteral(" order by Level1, Level2, Level3, Level4, Level5");
}

void BudMonthView::LoadBudMonthView(const QString &P, int Y, int M, int depth, bool income, bool expense)
{
    m_view->close();
    m_view->reopen(viewSql(P, Y, M, depth, income, expense));
}

void BudMonthView::ClientDataSetBudMonthViewCalcFields(DataSet &set, int rawRow)
{
    for (const PeriodFields &p : periodFields) {
        const double plan = numberOf(set.rawValue(rawRow, QLatin1String(p.plan)));
        const double fakt = numberOf(set.rawValue(rawRow, QLatin1String(p.fakt)));
        // Rounded to one decimal: fact 1234, plan 5000 gives 1234 / 5000 * 1000 = 246.8, rounded
        // 247, divided by 10 gives 24.7; a zero plan leaves the field null.
        set.setRawValue(rawRow, QLatin1String(p.percent),
                        plan != 0 ? QVariant(std::round(fakt / plan * 1000.0) / 10.0) : QVariant());
    }
}

bool BudMonthView::factAbovePlan(const DataSet &set, int row)
{
    // Stops at the first period whose fact exceeds its plan.
    for (const PeriodFields &p : periodFields)
        if (numberOf(set.value(row, QLatin1String(p.fakt))) > numberOf(set.value(row, QLatin1String(p.plan))))
            return true;
    return false;
}

bool BudMonthView::isEditable(const QString &field)
{
    static const QStringList fixed{"Fakt01_10", "Plan01_10", "Delta10", "Fakt01_20", "Plan01_20",
                                   "Delta20",   "MonthFakt", "MonthPlan", "MonthDelta"};
    if (fixed.contains(field))
        return true;
    // Otherwise only a D with two more characters forming a day 1 to 31 passes: "D07" is editable,
    // "D7" and "D32" are not.
    if (field.size() != 3 || !field.startsWith(QLatin1Char('D')))
        return false;
    bool ok = false;
    const int day = field.mid(1).toInt(&ok);
    return ok && day >= 1 && day <= 31;
}

QString BudMonthView::updateSql(const QString &field, double value, const QVariantList &key)
{
    // The field name goes into the text as is; writeValue calls this only after isEditable has
    // accepted it.
    QString text = QStringLiteral("update bud_month set ") + field + QStringLiteral(" = ") + FloatToSql(value)
                   + QStringLiteral(" where ");
    for (int i = 0; i < 8; ++i) {
        if (i > 0)
            text += QStringLiteral(" and ");
        // A key shorter than eight values yields an invalid QVariant, written as 0, or as an empty
        // quoted string for PlantPrefix.
        const QVariant v = key.value(i);
        text += QLatin1String(keyFields[i]) + QStringLiteral(" = ")
                + (i == 2 ? SqlQuote(v.toString()) : QString::number(v.toLongLong()));
    }
    return text;
}

void BudMonthView::writeValue(int row, const QString &field, double value)
{
    // A non-editable field is ignored without any write or error.
    if (!isEditable(field))
        return;
    QVariantList key;
    for (const char *name : keyFields)
        key.append(m_view->value(row, QLatin1String(name)));
    // The connection counts matched rows (CLIENT_FOUND_ROWS): none means the row is gone, most
    // likely deleted by a computation of the month since the view was loaded.
    if (m_connection->execute(updateSql(field, value, key)) == 0)
        throw SqlError(vanishedRowText());
    // The data set changes only after the server update matched a row, so a thrown error leaves it
    // as loaded.
    m_view->setValue(row, field, value);
    // The handler works on raw rows, hence the mapping from the view's row.
    ClientDataSetBudMonthViewCalcFields(*m_view, m_view->rawRow(row));
}

QStringList BudMonthView::monthNames()
{
    return {QStringLiteral("январь"), QStringLiteral("февраль"), QStringLiteral("март"),    QStringLiteral("апрель"),
            QStringLiteral("май"),    QStringLiteral("июнь"),    QStringLiteral("июль"),    QStringLiteral("август"),
            QStringLiteral("сентябрь"), QStringLiteral("октябрь"), QStringLiteral("ноябрь"), QStringLiteral("декабрь")};
}

QStringList BudMonthView::yearItems(int currentYear)
{
    QStringList years;
    // From 2005 to the year after the current one, e.g. 2005 to 2025 for 2024; at least "2005"
    // when the current year is earlier.
    for (int y = 2005; y <= qMax(2005, currentYear + 1); ++y)
        years.append(QString::number(y));
    return years;
}

QVector<GridColumnDef> BudMonthView::gridColumns()
{
    QVector<GridColumnDef> columns;
    const QString format = displayFormat();
    const QString item = QStringLiteral("Статья бюджета|");
    columns.append({.field = QStringLiteral("LevelCode"), .title = item + QStringLiteral("Код"), .width = 100});
    columns.append({.field = QStringLiteral("LevelName"), .title = item + QStringLiteral("Наименование"), .width = 400});
    const struct {
        int from, to;
        const char *title, *plan, *fakt, *delta, *percent;
    } blocks[] = {{1, 10, "Итого за первую декаду", "Plan01_10", "Fakt01_10", "Delta10", "Percent10"},
                  {11, 20, "Итого за две декады", "Plan01_20", "Fakt01_20", "Delta20", "Percent20"},
                  {21, 31, "Итого за месяц", "MonthPlan", "MonthFakt", "MonthDelta", "PercentMonth"}};
    // The third block always has days 21 to 31, whatever the month's length.
    for (const auto &b : blocks) {
        for (int d = b.from; d <= b.to; ++d)
            columns.append({.field = BudMonthCalc::dayColumn(d),
                            .title = QStringLiteral("Дата|") + QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')),
                            .width = 120, .displayFormat = format, .readOnly = false});
        const QString upper = QString::fromUtf8(b.title) + QLatin1Char('|');
        columns.append({.field = QLatin1String(b.plan), .title = upper + QStringLiteral("План"), .width = 120,
                        .displayFormat = format, .readOnly = false});
        columns.append({.field = QLatin1String(b.fakt), .title = upper + QStringLiteral("Факт"), .width = 120,
                        .displayFormat = format, .readOnly = false});
        columns.append({.field = QLatin1String(b.delta), .title = upper + QStringLiteral("Разница"), .width = 120,
                        .displayFormat = format, .readOnly = false});
        columns.append({.field = QLatin1String(b.percent), .title = upper + QStringLiteral("%"), .width = 60,
                        .displayFormat = format});
    }
    return columns;
}
