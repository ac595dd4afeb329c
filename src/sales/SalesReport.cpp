/*
 * Writes the statements of the sales report and runs them against sales_report, where every row
 * carries the user's name and a CalcStep. CalcSalesReport runs steps 1 to 4 in one
 * RetriedTransaction run and leaves only the step 4 rows; LoadSalesMonth rebuilds the step 9 rows
 * and then reopens the per-day data set on them. The interval, the day count and the sort state
 * live in the shared DayViewState, and reportStatements reads SalesDayCount, so the result of
 * CountSalesDays has to be stored there before CalcSalesReport.
 */
#include "SalesReport.h"

#include "data/Connection.h"
#include "data/RetriedTransaction.h"
#include "data/DataSet.h"
#include "data/SqlText.h"
#include "shell/DayViewState.h"
#include "shell/Session.h"

#include <cmath>

namespace {

// Statements are written with LF CR line breaks.
QString lines(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QStringLiteral("\n\r"));
}

} // namespace

SalesReport::SalesReport(Connection *connection, const Session &session, DayViewState &views, QObject *parent)
    : QObject(parent), m_connection(connection), m_session(session), m_views(views),
      m_month(new DataSet(connection, QStringLiteral("SQLClientDataSetSalesMonth"), this))
{
}

// Maps the measure to its column name; ShipCount, and any value outside the enum, falls through to
// ShipCount.
QString SalesReport::SalesMeasure() const
{
    switch (m_measure) {
    case ShipSum: return QStringLiteral("ShipSum");
    case PaySum: return QStringLiteral("PaySum");
    case ShipCount: break;
    }
    return QStringLiteral("ShipCount");
}

// The codes must be the same set as the order list in monthSelect, which joins them in another
// order; the joins match on PlantPrefix, so the insert order does not change the result.
QStringList SalesReport::monthBranches()
{
    return {"AL", "AN", "LU", "SD", "SV", "KL", "KD", "RO", "ST"};
}

// The quoted name tags and filters the rows of each statement, which keeps each user's work rows
// apart in the shared table.
QString SalesReport::userLiteral() const
{
    return SqlQuote(m_session.UserName);
}

QString SalesReport::countDaysStatement(const QDate &start, const QDate &stop) const
{
    // Counts calendar days from the first to the last PAY_DATE, gaps included: rows on the 1st and
    // the 10th give 9 × 86400 / 86400 + 1 = 10. With no rows max and min are NULL, so Rez is NULL.
    return lines({QStringLiteral("select (UNIX_TIMESTAMP( max(PAY_DATE) )  - UNIX_TIMESTAMP( min(PAY_DATE) )) / 86400 + 1 Rez"),
                  QStringLiteral("from sales where PAY_DATE >=") + SqlDateLiteral(start)
                      + QStringLiteral(" and PAY_DATE <= ") + SqlDateLiteral(stop)});
}

int SalesReport::CountSalesDays(const QDate &start, const QDate &stop)
{
    const Connection::Result result = m_connection->fetch(countDaysStatement(start, stop));
    // With no result row, value() on the empty list yields a null QVariant, which the check below
    // turns into 0 days.
    const QVariant rez = result.rows.value(0).value(0);
    if (rez.isNull())
        return 0;
    // A day shifted by a time zone change rounds to the whole day.
    return int(std::lround(rez.toDouble()));
}

QStringList SalesReport::reportStatements() const
{
    // The statements run in this order: clear the user's steps 1 to 4; step 1 lists each branch
    // and customer pair with sales in the interval or saldo in the start month, the union dropping
    // duplicates; step 2 sums the month's saldo and step 3 the interval's sales per pair; step 4
    // left-joins 2 and 3 onto 1, so a pair lacking either gets NULLs there; then steps 1 to 3 are
    // dropped and only step 4 rows are updated.
    const QString user = userLiteral();
    const QString from = SqlDateLiteral(m_views.SalesIntervalStart);
    const QString to = SqlDateLiteral(m_views.SalesIntervalStop);
    const QString year = QString::number(m_views.SalesIntervalStart.year());
    const QString month = QString::number(m_views.SalesIntervalStart.month());
    // SalesDayCount becomes the divisor of the three averages: 3000 shipped over 30 days gives
    // AvShipSum 100.
    const QString days = QString::number(m_views.SalesDayCount);
    // MoneyRez concatenates three IFs, one of which gives text for each case: without saldo
    // PaySum-ShipSum, without sales Kredit-Debet, with both Kredit-Debet+PaySum-ShipSum, e.g. 100
    // - 300 + 500 - 200 = 100. The last update splits it: 100 goes to OutKredit with OutDebet 0,
    // while -50 would give OutDebet 50 and OutKredit 0.
    return {
        QStringLiteral("delete from sales_report where UserName=") + user + QStringLiteral(" and CalcStep<=4"),
        lines({QStringLiteral("insert into sales_report (UserName, CalcStep, PlantPrefix, CustomerOKPO, CustomerName)"),
               QStringLiteral("select ") + user + QStringLiteral(" UserName, 1 CalcStep, PlantPrefix, CustomerOKPO, CustomerName"),
               QStringLiteral("from sales where PAY_DATE>=") + from + QStringLiteral(" and PAY_DATE<=") + to,
               QStringLiteral("group by PlantPrefix, CustomerOKPO"),
               QStringLiteral("union select ") + user + QStringLiteral(" UserName, 1 CalcStep, PlantPrefix, CustomerOKPO, CustomerName"),
               QStringLiteral("from sales_saldo where RepYear=") + year + QStringLiteral(" and RepMonth=") + month,
               QStringLiteral("group by PlantPrefix, CustomerOKPO")}),
        lines({QStringLiteral("insert into sales_report (UserName, CalcStep, PlantPrefix, CustomerOKPO, Debet, Kredit)"),
               QStringLiteral("select ") + user
                   + QStringLiteral(" UserName, 2 CalcStep, PlantPrefix, CustomerOKPO, sum(Debet) Debet, sum(Kredit) Kredit"),
               QStringLiteral("from sales_saldo"),
               QStringLiteral("where RepYear= ") + year + QStringLiteral(" and RepMonth=") + month,
               QStringLiteral("group by PlantPrefix, CustomerOKPO")}),
        lines({QStringLiteral("insert into sales_report (UserName, CalcStep, PlantPrefix, CustomerOKPO, ShipCount, ShipSum, PaySum)"),
               QStringLiteral("select ") + user + QStringLiteral(" UserName, 3 CalcStep, PlantPrefix, CustomerOKPO,"),
               QStringLiteral("sum(ShipCount) ShipCount, sum(ShipSum) ShipSum, sum(PaySum) PaySum"),
               QStringLiteral("from sales"),
               QStringLiteral("where PAY_DATE>=") + from + QStringLiteral(" and PAY_DATE<=") + to,
               QStringLiteral("group by PlantPrefix, CustomerOKPO")}),
        lines({QStringLiteral("insert into sales_report (UserName, CalcStep, PlantPrefix, CustomerOKPO, CustomerName, Debet, "
                              "Kredit, ShipCount, ShipSum, PaySum)"),
               QStringLiteral("select ") + user + QStringLiteral(" UserName, 4 CalcStep, rep1.PlantPrefix,"),
               QStringLiteral("rep1.CustomerOKPO, rep1.CustomerName, rep2.Debet, rep2.Kredit,"),
               QStringLiteral("rep3.ShipCount, rep3.ShipSum, rep3.PaySum"),
               QStringLiteral("from sales_report as rep1"),
               QStringLiteral("left join sales_report as rep2"),
               QStringLiteral("on rep2.PlantPrefix=rep1.PlantPrefix and rep2.CustomerOKPO=rep1.CustomerOKPO and rep2.CalcStep=2 "
                              "and rep2.UserName=") + user,
               QStringLiteral("left join sales_report as rep3"),
               QStringLiteral("on rep3.PlantPrefix=rep1.PlantPrefix and rep3.CustomerOKPO=rep1.CustomerOKPO and rep3.CalcStep=3 "
                              "and rep3.UserName=") + user,
               QStringLiteral("where rep1.UserName=") + user + QStringLiteral(" and rep1.CalcStep=1"),
               QStringLiteral("group by PlantPrefix, CustomerOKPO")}),
        QStringLiteral("delete from sales_report where UserName=") + user + QStringLiteral(" and CalcStep<4"),
        lines({QStringLiteral("update sales_report"),
               QStringLiteral("set AvShipCount=ShipCount/") + days + QStringLiteral(", AvShipSum=ShipSum/") + days
                   + QStringLiteral(", AvPaySum=PaySum/") + days + QStringLiteral(","),
               QStringLiteral("MoneyRez=CONCAT( IF(Debet IS NULL, PaySum-ShipSum, ''),"),
               QStringLiteral("                 IF( ShipSum IS NULL, Kredit-Debet, ''),"),
               QStringLiteral("                 IF( Debet IS NOT NULL and ShipSum IS NOT NULL, Kredit-Debet+PaySum-ShipSum, '' ))"),
               QStringLiteral("where UserName=") + user + QStringLiteral(" and CalcStep=4")}),
        lines({QStringLiteral("update sales_report"),
               QStringLiteral("set OutDebet=IF( MoneyRez<0, -MoneyRez, 0 ), OutKredit=IF( MoneyRez<0, 0, MoneyRez )"),
               QStringLiteral("where UserName=") + user + QStringLiteral(" and CalcStep=4")}),
    };
}

// The statements are built once, outside the lambda, so every run of the lambda executes the same
// texts.
void SalesReport::CalcSalesReport()
{
    const QStringList statements = reportStatements();
    RetriedTransaction::run(*m_connection, [&] {
        for (const QString &sql : statements)
            m_connection->execute(sql);
    });
}

QString SalesReport::monthCaption() const
{
    QString caption;
    switch (m_measure) {
    case ShipSum: caption = QStringLiteral("Сумма отгрузки (грн.) "); break;
    case PaySum: caption = QStringLiteral("Сумма оплаты (грн.) "); break;
    case ShipCount: caption = QStringLiteral("Объем отгрузки в тоннах "); break;
    }
    return caption + IntervalText(m_views.SalesIntervalStart, m_views.SalesIntervalStop);
}

QStringList SalesReport::monthStatements() const
{
    const QString user = userLiteral();
    const QString from = SqlDateLiteral(m_views.SalesIntervalStart);
    const QString to = SqlDateLiteral(m_views.SalesIntervalStop);
    const QString measure = SalesMeasure();
    // Step 9 first gets one 'XX' row per date with any sales in the interval, from any branch;
    // these rows give monthSelect its list of dates.
    QStringList statements = {
        QStringLiteral("delete from sales_report where UserName=") + user + QStringLiteral(" and CalcStep=9"),
        lines({QStringLiteral("insert into sales_report (UserName, CalcStep, PlantPrefix, PAY_DATE)"),
               QStringLiteral("select ") + user + QStringLiteral(" UserName, 9 CalcStep, 'XX' PlantPrefix, PAY_DATE"),
               QStringLiteral("from sales where PAY_DATE >= ") + from + QStringLiteral(" and PAY_DATE <= ") + to,
               QStringLiteral("group by PAY_DATE"), QString()}),
    };
    // Each branch then adds its sum of the measure per date with its own code as PlantPrefix; the
    // empty last part ends each statement with a line break.
    for (const QString &branch : monthBranches()) {
        const QString code = SqlQuote(branch);
        statements << lines({QStringLiteral("insert into sales_report (UserName, CalcStep, PlantPrefix, PAY_DATE, ") + measure
                                 + QStringLiteral(")"),
                             QStringLiteral("select ") + user + QStringLiteral(" UserName, 9 CalcStep, ") + code
                                 + QStringLiteral(" PlantPrefix, PAY_DATE, sum(") + measure + QStringLiteral(")"),
                             QStringLiteral("from sales where PlantPrefix=") + code + QStringLiteral(" and PAY_DATE >= ")
                                 + from + QStringLiteral(" and PAY_DATE <= ") + to,
                             QStringLiteral("group by PAY_DATE"), QString()});
    }
    return statements;
}

QString SalesReport::monthSelect() const
{
    const QString user = userLiteral();
    const QString m = SalesMeasure();
    // Columns and joins in the order of the result: rep2 ... rep10.
    const QStringList order = {"AL", "KD", "KL", "LU", "RO", "SD", "ST", "SV", "AN"};
    // Total adds the nine columns with NULL taken as 0: a date where only AL has 10 and KD has 5
    // gives 15.
    QString total;
    for (int i = 0; i < order.size(); ++i) {
        const QString rep = QStringLiteral("rep%1.").arg(i + 2) + m;
        if (i > 0)
            total += QStringLiteral(" + ");
        total += QStringLiteral("IF( ") + rep + QStringLiteral(" IS NULL, 0, ") + rep + QStringLiteral(")");
    }
    // The aliases of rep2 to rep10 here follow the order list above; changing one without the
    // other would put one branch's sums under another branch's name.
    QStringList parts = {
        QStringLiteral("select rep1.PAY_DATE, rep2.%1 AL,  rep3.%1 KD,").arg(m),
        QStringLiteral("rep4.%1 KL, rep5.%1 LU,  rep6.%1 RO,").arg(m),
        QStringLiteral("rep7.%1 SD,  rep8.%1 ST,  rep9.%1 SV, rep10.%1 AN,").arg(m),
        total + QStringLiteral(" Total"),
        QStringLiteral("from sales_report as rep1"),
    };
    for (int i = 0; i < order.size(); ++i) {
        const QString rep = QStringLiteral("rep%1").arg(i + 2);
        parts << QStringLiteral("left join sales_report as %1 on %1.PAY_DATE=rep1.PAY_DATE").arg(rep)
              << QStringLiteral("and %1.PlantPrefix=").arg(rep) + SqlQuote(order.at(i)) + QStringLiteral(" and %1.UserName=").arg(rep)
                     + user + QStringLiteral(" and %1.CalcStep=9").arg(rep);
    }
    // The 'XX' rows drive the result, so every date with any sales appears once, even when none of
    // the nine branches sold that day, and then its Total is 0.
    parts << QStringLiteral("where rep1.PlantPrefix='XX' and rep1.UserName=") + user + QStringLiteral(" and rep1.CalcStep=9")
          << QStringLiteral("order by rep1.PAY_DATE") << QString();
    return QStringList(parts).join(QStringLiteral("\n\r"));
}

void SalesReport::LoadSalesMonth()
{
    m_targetCaption = monthCaption();
    const QStringList statements = monthStatements();
    RetriedTransaction::run(*m_connection, [&] {
        for (const QString &sql : statements)
            m_connection->execute(sql);
    });
    // The data set is closed and reopened after the transaction so that it reads the new step 9
    // rows.
    m_month->close();
    m_month->setCommandText(monthSelect());
    m_month->open();
}
