/*
 * Drives the three sales views over the sales_report rows: the summary per branch, the customers
 * of one branch, and the per-day table held by SalesReport. The interval, day count, sort fields
 * and sort order live in the DayViewState shared with SalesReport. recompute counts the days, runs
 * the report and reloads whichever view SalesViewMode names; title clicks only change the sort
 * state, and the caller reloads. Graph inputs come from the current grid rows, and the column
 * lists give each grid its fields, formats and footers.
 */
#include "SalesViews.h"

#include "SalesReport.h"
#include "data/DataSet.h"
#include "data/SqlText.h"
#include "shell/DayViewState.h"
#include "shell/Session.h"

#include <QHash>

namespace {

QString lines(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QStringLiteral("\n\r"));
}

// Anything but exactly ASC, including lower-case asc or an empty text, becomes DESC.
QString sortOrder(const QString &order)
{
    // Only the two directions reach the statement.
    return order == QLatin1String("ASC") ? order : QStringLiteral("DESC");
}

// Sort fields come from the grids' own column names; anything else falls back to the default.
QString sortField(const QString &field, const QString &fallback)
{
    // isLetterOrNumber also accepts Cyrillic letters, so a field such as Филиал passes.
    for (const QChar c : field)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            return fallback;
    return field.isEmpty() ? fallback : field;
}

} // namespace

// The report gets the same connection, session and state, so both read and write one DayViewState.
SalesViews::SalesViews(Connection *connection, const Session &session, DayViewState &views, QObject *parent)
    : QObject(parent), m_session(session), m_views(views), m_report(new SalesReport(connection, session, views, this)),
      m_svod(new DataSet(connection, QStringLiteral("SQLClientDataSetSalesSvod"), this)),
      m_plantQuery(new DataSet(connection, QStringLiteral("SQLDataSetSalesPlant"), this)),
      m_plant(new DataSet(connection, QStringLiteral("ClientDataSetSalesPlant"), this))
{
}

QString SalesViews::intervalLabel() const
{
    return IntervalText(m_views.SalesIntervalStart, m_views.SalesIntervalStop);
}

QString SalesViews::svodStatement() const
{
    const QString user = SqlQuote(m_session.UserName);
    // plantlist drives the rows, so every branch with XLEB=1 is listed even without report rows,
    // then with NULL sums; the user and step conditions sit in the join's ON so that they do not
    // drop those branches.
    return lines({QStringLiteral("select SENDPREFIX, PLANT_NAME 'Филиал', sum(Debet) Debet, "),
                  QStringLiteral("  sum(Kredit) Kredit, sum(ShipCount) ShipCount, sum(ShipSum) ShipSum, "),
                  QStringLiteral("  sum(PaySum) PaySum, sum(AvShipCount) AvShipCount, sum(AvShipSum) AvShipSum,"),
                  QStringLiteral("  sum(AvPaySum) AvPaySum, sum(OutDebet) OutDebet, sum(OutKredit) OutKredit"),
                  QStringLiteral("from plantlist"),
                  QStringLiteral("left join sales_report on"),
                  QStringLiteral("sales_report.UserName=") + user + QStringLiteral(" and sales_report.PlantPrefix=plantlist.SENDPREFIX"),
                  QStringLiteral(" and sales_report.CalcStep=4"),
                  QStringLiteral("where plantlist.XLEB=1"),
                  QStringLiteral("group by SENDPREFIX"),
                  QStringLiteral("order by ") + sortField(m_views.SvodSortField, QStringLiteral("PLANT_NAME"))
                      + QLatin1Char(' ') + sortOrder(m_views.SalesSortOrder)});
}

QString SalesViews::plantStatement() const
{
    // SalesPlantPrefix picks the branch; the default sort field is ShipCount.
    return lines({QStringLiteral("select PlantPrefix, CustomerOKPO, CustomerName, Debet, Kredit, ShipCount, ShipSum, PaySum"),
                  QStringLiteral(", AvShipCount, AvShipSum, AvPaySum, OutDebet, OutKredit"),
                  QStringLiteral("from sales_report where UserName=") + SqlQuote(m_session.UserName)
                      + QStringLiteral(" and CalcStep=4"),
                  QStringLiteral(" and PlantPrefix=") + SqlQuote(SalesPlantPrefix),
                  QStringLiteral(" order by ") + sortField(m_views.PlantSortField, QStringLiteral("ShipCount"))
                      + QLatin1Char(' ') + sortOrder(m_views.SalesSortOrder)});
}

void SalesViews::LoadSalesSvod()
{
    // The label signal goes out before the reopen, so it is sent even when the select fails.
    emit intervalLabelChanged();
    m_svod->reopen(svodStatement());
}

void SalesViews::LoadSalesPlant()
{
    // The client set is closed first, then the query is reopened with the new text and the client
    // set is filled from it.
    m_plant->close();
    m_plantQuery->close();
    m_plantQuery->setCommandText(plantStatement());
    m_plantQuery->open();
    m_plant->openFrom(*m_plantQuery);
}

// Only stores the interval; nothing is recounted until recompute.
void SalesViews::setInterval(const QDate &start, const QDate &stop)
{
    m_views.SalesIntervalStart = start;
    m_views.SalesIntervalStop = stop;
}

void SalesViews::countDays()
{
    m_views.SalesDayCount = m_report->CountSalesDays(m_views.SalesIntervalStart, m_views.SalesIntervalStop);
}

void SalesViews::recompute()
{
    // The day count must be stored before CalcSalesReport, whose statements take the averages'
    // divisor from SalesDayCount.
    countDays();
    m_report->CalcSalesReport();
    switch (SalesViewMode) {
    case Svod:
        LoadSalesSvod();
        break;
    case Plant:
        emit intervalLabelChanged();
        LoadSalesPlant();
        break;
    case Month:
        // The interval label keeps its caption here.
        m_report->LoadSalesMonth();
        break;
    }
}

bool SalesViews::titleClick(QString &current, const QString &field)
{
    // An empty field changes nothing and returns false, so the caller has nothing to reload.
    if (field.isEmpty())
        return false;
    // Clicking the sorted field flips the order; another field becomes the sort field and keeps
    // the order. E.g. ShipSum DESC clicked on ShipSum gives ShipSum ASC, then a click on PaySum
    // gives PaySum ASC. Both views share one order.
    if (field == current)
        m_views.SalesSortOrder = m_views.SalesSortOrder == QLatin1String("DESC") ? QStringLiteral("ASC")
                                                                                  : QStringLiteral("DESC");
    else
        current = field;
    return true;
}

bool SalesViews::svodTitleClick(const QString &field)
{
    return titleClick(m_views.SvodSortField, field);
}

bool SalesViews::plantTitleClick(const QString &field)
{
    return titleClick(m_views.PlantSortField, field);
}

SalesViews::DebtLevel SalesViews::debtLevel(const QVariant &outDebet, const QVariant &avShipSum)
{
    if (outDebet.isNull() || avShipSum.isNull())
        return DebtLevel::Normal;
    const double debt = outDebet.toDouble();
    const double average = avShipSum.toDouble();
    // No debt, or no average shipment, is never marked.
    if (debt <= 0 || average <= 0)
        return DebtLevel::Normal;
    // The days of average shipment that the debt covers: 5000 over 1000 is 5, Orange; 5001 is
    // above 5, Red; 3999 is below 4, Normal.
    const double days = debt / average;
    if (days > 5)
        return DebtLevel::Red;
    if (days >= 4)
        return DebtLevel::Orange;
    return DebtLevel::Normal;
}

SalesGraphInputs SalesViews::svodGraphInputs() const
{
    SalesGraphInputs in;
    // Reads the summary's current row; no customer code is set, so the graph covers the whole
    // branch.
    const int row = m_svod->recNo();
    in.GraphPlantPrefix = m_svod->value(row, QStringLiteral("SENDPREFIX")).toString();
    in.GraphDateStart = m_views.SalesIntervalStart;
    in.GraphDateStop = m_views.SalesIntervalStop;
    in.GraphObjectName = m_svod->value(row, QStringLiteral("Филиал")).toString();
    return in;
}

SalesGraphInputs SalesViews::plantGraphInputs() const
{
    // The branch and the interval come from the summary's current row, and only the name and code
    // from the customer row.
    SalesGraphInputs in = svodGraphInputs();
    const int row = m_plant->recNo();
    in.GraphObjectName = m_plant->value(row, QStringLiteral("CustomerName")).toString().trimmed();
    // The decimal code's whole part, kept as the server's text so that no digit is lost.
    in.GraphCustomerOKPO = m_plant->value(row, QStringLiteral("CustomerOKPO")).toString().section(QLatin1Char('.'), 0, 0).trimmed();
    return in;
}

QString SalesViews::placeName(const QString &code)
{
    static const QHash<QString, QString> names = {
        {"AL", "Алчевск"},  {"AN", "Антрацит"}, {"KD", "Краснодон"}, {"KL", "Красный Луч"}, {"LU", "Луганск"},
        {"RO", "Ровеньки"}, {"SD", "Северодонецк"}, {"ST", "Стаханов"}, {"SV", "Свердловск"},
    };
    // A code not in the table is shown as it is.
    return names.value(code, code);
}

namespace {

const QString SalesMoney = QStringLiteral("### ### ##0.00");

GridColumnDef sumColumn(const char *field, const QString &title)
{
    // Every amount column is 90 wide, uses SalesMoney and sums its footer.
    return {.field = QLatin1String(field), .title = title, .width = 90, .displayFormat = SalesMoney,
            .footer = GridColumnDef::Footer::Sum};
}

// The ten amount columns of the summary and of the customer view.
QVector<GridColumnDef> amountColumns(const QString &avShipCountTitle)
{
    return {sumColumn("Debet", QStringLiteral("Входящее сальдо|Дебет")),
            sumColumn("Kredit", QStringLiteral("Входящее сальдо|Кредит")),
            sumColumn("ShipCount", QStringLiteral("Отгрузка|Тонны")),
            sumColumn("ShipSum", QStringLiteral("Отгрузка|Сумма")),
            sumColumn("PaySum", QStringLiteral("Сумма оплаты")),
            sumColumn("AvShipCount", avShipCountTitle),
            sumColumn("AvShipSum", QStringLiteral("Среднедневная|Отгрузка|Сумма")),
            sumColumn("AvPaySum", QStringLiteral("Среднедневная|Оплата")),
            sumColumn("OutDebet", QStringLiteral("Исходящее сальдо|Дебет")),
            sumColumn("OutKredit", QStringLiteral("Исходящее сальдо|Кредит"))};
}

} // namespace

QVector<GridColumnDef> SalesViews::svodColumns()
{
    // The first field is the alias Филиал given in svodStatement.
    QVector<GridColumnDef> columns{{.field = QStringLiteral("Филиал"), .title = QStringLiteral("Филиал"), .width = 220,
                                    .footer = GridColumnDef::Footer::StaticText, .footerText = QStringLiteral("ИТОГО:")}};
    columns += amountColumns(QStringLiteral("Среднедневная|Отгрузка|тонны"));
    return columns;
}

QVector<GridColumnDef> SalesViews::plantColumns()
{
    QVector<GridColumnDef> columns{{.field = QStringLiteral("CustomerName"), .title = QStringLiteral("Покупатель"),
                                    .width = 250, .footer = GridColumnDef::Footer::StaticText,
                                    .footerText = QStringLiteral("ИТОГО:")}};
    // Only the title of the average tonnes column differs from the summary's.
    columns += amountColumns(QStringLiteral("Среднедневная|Отгрузка|Тонны"));
    return columns;
}

QVector<GridColumnDef> SalesViews::monthColumns()
{
    QVector<GridColumnDef> columns{{.field = QStringLiteral("PAY_DATE"), .title = QStringLiteral("Дата"), .width = 80,
                                    .footer = GridColumnDef::Footer::StaticText, .footerText = QStringLiteral("ИТОГО:")}};
    // The fields must be the aliases that monthSelect gives.
    for (const char *code : {"AL", "AN", "KD", "KL", "LU", "RO", "SD", "ST", "SV"})
        columns.append({.field = QLatin1String(code), .title = placeName(QLatin1String(code)), .width = 80,
                        .displayFormat = SalesMoney, .footer = GridColumnDef::Footer::Sum});
    // Total is the sum monthSelect builds over the nine branches.
    columns.append({.field = QStringLiteral("Total"), .title = QStringLiteral("Итого"), .width = 100,
                    .displayFormat = SalesMoney, .footer = GridColumnDef::Footer::Sum});
    return columns;
}
