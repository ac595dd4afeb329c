/*
 * Runs the cash desk report for an interval, made of three data sets: the orders, the start
 * balance of the first day, and the net movement. All three are filled from SQL built from the
 * interval in the shared DayViewState and the branch given by plantIndex. ReloadCashReport drives
 * everything: it derives the caption and the sort, closes all three sets and emits changed. It
 * then reopens the sets in order, updates which columns show and emits changed again. The sum
 * set's calculated FinishSum reads the start set, so the start set must be open first.
 */
#include "CashReport.h"

#include "data/DataSet.h"
#include "data/FormatFloat.h"
#include "data/SqlText.h"
#include "shell/DayViewState.h"
#include "shell/Session.h"

namespace {

const QString LineBreak = QStringLiteral("\n\r");
const QString MoneyFormat = QStringLiteral("### ### ##0.00");

// The date column (position 6) and the branch column (position 5).
const QString DateField = QStringLiteral("PAY_DATE");
const QString PlantField = QStringLiteral("PlantName");

} // namespace

CashReport::CashReport(Connection *connection, const Session &session, DayViewState &views, QObject *parent)
    : QObject(parent), m_session(session), m_views(views),
      m_orders(new DataSet(connection, QStringLiteral("SQLClientDataSetCashReport"), this)),
      m_start(new DataSet(connection, QStringLiteral("SQLQueryCashStart"), this)),
      m_sum(new DataSet(connection, QStringLiteral("SQLClientDataSetOrderSum"), this))
{
    // Every column starts unmarked and keeps the visibility from its definition. The vector keeps
    // grid order, which sortClause relies on.
    for (const GridColumnDef &def : gridColumns())
        m_columns.append({def.field, def.visible, false});

    m_sum->addCalculatedField(QStringLiteral("FinishSum"));
    // This runs for each raw row of the sum set; while the start set is closed, FinishSum stays
    // unset. Example: StartSum 1000 and OrderSum -250 give 750, stored as text formatted with
    // MoneyFormat.
    m_sum->setCalcFieldsHandler([this](DataSet &ds, int raw) {
        if (!m_start->isOpen())
            return;
        // An empty sum reads as 0: receipts without expenses still move the balance.
        const double start = m_start->isEmpty() ? 0.0 : m_start->value(0, QStringLiteral("StartSum")).toDouble();
        const double orders = ds.rawValue(raw, QStringLiteral("OrderSum")).toDouble();
        ds.setRawValue(raw, QStringLiteral("FinishSum"), FormatFloat(MoneyFormat, start + orders));
    });
}

int CashReport::columnIndex(const QString &field) const
{
    // Field names match without regard to case; an unknown field gives -1.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void CashReport::toggleMark(const QString &field)
{
    const int i = columnIndex(field);
    // An unknown field is ignored, so a click on a title that has no report column changes
    // nothing.
    if (i >= 0)
        m_columns[i].marked = !m_columns.at(i).marked;
}

QString CashReport::startSumText() const
{
    if (!m_start->isOpen() || m_start->isEmpty())
        return QString();
    return FormatValue(MoneyFormat, m_start->value(0, QStringLiteral("StartSum")));
}

QString CashReport::finishSumText() const
{
    if (!m_sum->isOpen() || m_sum->isEmpty())
        return QString();
    // FinishSum is already formatted text from the calc handler, so it is returned as it is.
    return m_sum->value(0, QStringLiteral("FinishSum")).toString();
}

QDate CashReport::periodStart() const
{
    return m_views.CashPeriodStart;
}

QDate CashReport::periodEnd() const
{
    return m_views.CashPeriodEnd;
}

void CashReport::setInterval(const QDate &start, const QDate &end)
{
    m_views.CashPeriodStart = start;
    m_views.CashPeriodEnd = end;
}

QString CashReport::captionText() const
{
    const QDate start = m_views.CashPeriodStart;
    const QDate end = m_views.CashPeriodEnd;
    if (start == end)
        return QStringLiteral("Отчет по кассе за ") + ShowDate(start);
    return QStringLiteral("Отчет по кассе за период с ") + ShowDate(start) + QStringLiteral(" по ") + ShowDate(end);
}

QString CashReport::branchFilter() const
{
    const int index = plantIndex();
    // Index 0 means all branches and gives no filter; an index past the session's prefix list also
    // gives none. Example: index 2 yields " AND PlantPrefix=" plus the quoted third prefix, ending
    // in a line break.
    if (index <= 0 || index >= m_session.PlantPrefixList.size())
        return QString();
    return QStringLiteral(" AND PlantPrefix=") + SqlQuote(m_session.PlantPrefixList.at(index)) + LineBreak;
}

QString CashReport::sortClause()
{
    QStringList fields;
    // Marks are collected in grid order, not click order. Marking PlusSum and then AgentName still
    // gives "order by AgentName, PlusSum". A hidden column loses its mark for good here; it is not
    // just skipped for one query.
    for (Column &column : m_columns) {
        if (!column.visible)
            column.marked = false;
        if (column.marked)
            fields << column.field;
    }
    if (fields.isEmpty())
        return QStringLiteral("order by cashorderlist.PAY_DATE, cashorderlist.PlantPrefix");
    return QStringLiteral("order by ") + fields.join(QStringLiteral(", "));
}

QString CashReport::ordersStatement(const QString &sortClause) const
{
    // Both ends of the interval are inclusive, and the join supplies PlantName. Every piece before
    // the sort ends with a line break, so the sort clause always starts a new line.
    return QStringLiteral("select cashorderlist.*, plantlist.ShortName PlantName") + LineBreak
           + QStringLiteral("from cashorderlist") + LineBreak
           + QStringLiteral("join plantlist on plantlist.SENDPREFIX = cashorderlist.PlantPrefix") + LineBreak
           + QStringLiteral("where cashorderlist.PAY_DATE >= ") + SqlDateLiteral(m_views.CashPeriodStart)
           + QStringLiteral(" AND cashorderlist.PAY_DATE <= ") + SqlDateLiteral(m_views.CashPeriodEnd) + LineBreak
           + branchFilter() + sortClause;
}

QString CashReport::startStatement() const
{
    // The start balance is read for the first day of the interval only; without a branch filter it
    // sums every branch.
    return QStringLiteral("select sum(SumPlus) StartSum from cashstartsum") + LineBreak
           + QStringLiteral("where PAY_DATE = ") + SqlDateLiteral(m_views.CashPeriodStart) + branchFilter();
}

QString CashReport::movementStatement() const
{
    // Each sum reads as 0 when empty: a difference with a NULL side would lose the movement.
    return QStringLiteral("select IFNULL(sum(cashorderlist.PlusSum), 0) - ") + LineBreak
           + QStringLiteral("       IFNULL(sum(cashorderlist.MinusSum), 0) OrderSum") + LineBreak
           + QStringLiteral("from cashorderlist") + LineBreak
           + QStringLiteral("where cashorderlist.PAY_DATE >= ") + SqlDateLiteral(m_views.CashPeriodStart)
           + QStringLiteral(" AND cashorderlist.PAY_DATE <= ") + SqlDateLiteral(m_views.CashPeriodEnd) + LineBreak
           + branchFilter();
}

void CashReport::ReloadCashReport()
{
    m_caption = captionText();
    // The sort is taken before any set changes. It uses the visibility from the previous reload,
    // because visibility is updated only at the end.
    const QString sort = sortClause();
    // Closed first, so a failing statement never leaves the last interval's balances under the
    // new caption.
    m_sum->close();
    m_start->close();
    m_orders->close();
    // This first changed signal lets the tab blank both balances and show the new caption and
    // marks before any statement runs.
    emit changed();

    m_orders->setCommandText(ordersStatement(sort));
    m_orders->open();
    // The start set opens before the sum set because each sum row's FinishSum is computed from
    // StartSum.
    m_start->setCommandText(startStatement());
    m_start->open();
    m_sum->setCommandText(movementStatement());
    m_sum->open();

    // The date column shows only for a multi-day interval, and the branch column only for all
    // branches. Example: a one-day report for branch 3 hides both.
    m_columns[columnIndex(DateField)].visible = m_views.CashPeriodStart != m_views.CashPeriodEnd;
    m_columns[columnIndex(PlantField)].visible = plantIndex() == 0;
    emit changed();
}

QVector<GridColumnDef> CashReport::gridColumns()
{
    using F = GridColumnDef::Footer;
    auto column = [](const char *field, const QString &title, int width, F footer = F::None) {
        GridColumnDef c;
        c.field = QLatin1String(field);
        c.title = title;
        c.width = width;
        c.footer = footer;
        if (footer == F::Sum)
            c.displayFormat = QStringLiteral("### ### ##0.00;### ### ##0.00; ");
        return c;
    };
    QVector<GridColumnDef> columns = {
        column("DocNumber", QStringLiteral("№ док-та"), 60),
        column("AgentName", QStringLiteral("Контрагент"), 370, F::StaticText),
        column("AccountNum", QStringLiteral("№ счета"), 60),
        column("PlusSum", QStringLiteral("Приход"), 110, F::Sum),
        column("MinusSum", QStringLiteral("Расход"), 110, F::Sum),
        column("PlantName", QStringLiteral("Подразделение"), 170),
        column("PAY_DATE", QStringLiteral("Дата платежа"), 80),
    };
    // The totals row is labelled in the contractor column, whose footer is static text.
    columns[1].footerText = QStringLiteral("ИТОГО:");
    return columns;
}
