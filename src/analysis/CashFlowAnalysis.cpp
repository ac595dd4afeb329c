/*
 * Gathers cash-flow figures for charts. movement sums bank lines per day into daily or running
 * credit and debit. incomeChart and incomeGraph load branch payments to the head company into a
 * per-login MEMORY table and sum them per branch, or per branch and day. GraphIntervalSetup and
 * IncomeGraphPlan pick the time axis and each ticked branch's series index and colour. Each
 * statement sent raises m_statements, and the outcome of a chart run's first drop is kept in
 * m_dropFailed.
 */
#include "CashFlowAnalysis.h"

#include "components/NamedColors.h"
#include "data/Connection.h"
#include "data/FormatFloat.h"
#include "data/SqlError.h"
#include "data/SqlText.h"

#include <QMap>
#include <cmath>

namespace {
const QString LfCr = QStringLiteral("\n\r");
const QString CrLf = QStringLiteral("\r\n");
const QString Cr = QStringLiteral("\r");

// NULL sums count as zero.
double number(const QVariant &value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

// A registration code written as a number (codes come from the database or a checked setting).
QString code(const QString &text)
{
    // Passing the code through toLongLong leaves only a number in the SQL text: " 123 " becomes
    // "123", and text that is not a whole number becomes "0".
    return QString::number(text.trimmed().toLongLong());
}
} // namespace

GraphIntervalSetup GraphIntervalSetup::compute(double startDays, double stopDays)
{
    GraphIntervalSetup setup;
    // An empty or reversed interval returns the setup with its defaults, which the caller sees
    // through ok.
    if (startDays >= stopDays)
        return setup;
    // The interval in whole seconds, rounded to the nearest; for 30 days n is 2592000.
    const qint64 n = qint64(std::floor((stopDays - startDays) * 86400.0 + 0.5));
    const int steps[] = {1, 2, 5, 10, 15};
    for (int days : steps) {
        // The bucket is the smallest step giving at most 1000 buckets; for 30 days one day already
        // gives 30, so bucketSeconds is 86400.
        if (n / (days * 86400) <= 1000) {
            setup.bucketSeconds = days * 86400;
            break;
        }
    }
    for (int days : steps) {
        // The label step is the smallest that gives at most six labels by integer division. For 30
        // days, steps of 1 and 2 days give 30 and 15, while 5 days gives 6, so labelSeconds is
        // 432000. An interval of 105 days or more finds no step.
        if (n / (days * 86400) <= 6) {
            setup.labelSeconds = days * 86400;
            break;
        }
    }
    // Without both steps, the setup is returned with ok left unset.
    if (!setup.bucketSeconds || !setup.labelSeconds)
        return setup;
    const int l = setup.labelSeconds;
    // For the 30-day example, 432000 seconds exceeds 86399, so the labels use "dd.mm".
    setup.format = l > 86399 ? QStringLiteral("dd.mm") : l > 25199 ? QStringLiteral("dd.mm hhч")
                                                     : l > 59      ? QStringLiteral("hh:nn")
                                                                   : QStringLiteral("hh:nn:ss");
    setup.ok = true;
    return setup;
}

CashFlowAnalysis::CashFlowAnalysis(Connection &connection, const QString &userName, const QString &mainOkpo)
    : m_connection(connection), m_userName(userName), m_mainOkpo(mainOkpo)
{
}

QString CashFlowAnalysis::mainOkpo() const
{
    return code(m_mainOkpo);
}

QString CashFlowAnalysis::chartTable() const
{
    return SqlUserTable(QStringLiteral("Tmp"), m_userName, QStringLiteral("Chart"));
}

QString CashFlowAnalysis::graphTable() const
{
    return SqlUserTable(QStringLiteral("Tmp_"), m_userName, QStringLiteral("_graph"));
}

bool CashFlowAnalysis::dropTable(const QString &table)
{
    ++m_statements;
    try {
        // Where the server enforces the rights a login creates temporary tables only.
        m_connection.execute((m_connection.serverRules() ? QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ")
                                                          : QStringLiteral("DROP TABLE IF EXISTS "))
                             + table);
        return true;
    } catch (const SqlError &) {
        // Any SQL failure is swallowed and reported only through the return value.
        return false;
    }
}

QVector<CashFlowAnalysis::MovementDay> CashFlowAnalysis::movement(const QString &sourceFilter, const QDate &start,
                                                                  const QDate &stop, bool integral)
{
    // One grouped query for the whole interval instead of one per day; running totals are added
    // up here.
    QString sql = QStringLiteral("select") + LfCr + QStringLiteral("PayDate, sum(PlusSum) Kredit, sum(MinusSum) Debit")
                  + LfCr + QStringLiteral("from bankpayreg") + LfCr + sourceFilter + QStringLiteral("and PayDate >= ")
                  + SqlDateLiteral(start) + LfCr + QStringLiteral("and PayDate <= ") + SqlDateLiteral(stop);
    // Without integral, only lines of accounts starting with 2600 are summed; CONCAT turns the
    // account into text for LIKE.
    if (!integral)
        sql += QStringLiteral(" AND CONCAT(AccountNum) LIKE '2600%'");
    sql += LfCr + QStringLiteral("group by PayDate");
    ++m_statements;
    const Connection::Result result = m_connection.fetch(sql);
    QHash<QDate, std::pair<double, double>> byDay;
    for (const auto &row : result.rows)
        byDay.insert(row.value(0).toDate(), {number(row.value(1)), number(row.value(2))});

    QVector<MovementDay> days;
    double kredit = 0;
    double debit = 0;
    // Every day of the interval gets an entry, with zeros on days without lines. Credits of 10 on
    // day 1 and 5 on day 3 give Kredit 10, 10, 15 with integral, and 10, 0, 5 without it.
    for (QDate d = start; d <= stop; d = d.addDays(1)) {
        const auto sums = byDay.value(d, {0.0, 0.0});
        if (integral) {
            kredit += sums.first;
            debit += sums.second;
        } else {
            kredit = sums.first;
            debit = sums.second;
        }
        days.append({d, kredit, debit, kredit - debit});
    }
    return days;
}

std::optional<QVector<CashFlowAnalysis::Branch>> CashFlowAnalysis::loadBranchList()
{
    ++m_statements;
    Connection::Result result;
    try {
        // The branches are the active plantlist rows whose code differs from the head company's.
        result = m_connection.fetch(QStringLiteral("select * from plantlist") + LfCr
                                    + QStringLiteral("where OKPO IS NOT NULL AND OFF_FLAG = 'False' and OKPO <> ")
                                    + mainOkpo() + LfCr + QStringLiteral("order by ShortName"));
    } catch (const SqlError &) {
        // A failed query gives nullopt, which the caller can tell apart from an empty list of
        // branches.
        return std::nullopt;
    }
    const int okpo = result.fields.indexOf(QStringLiteral("OKPO"));
    const int name = result.fields.indexOf(QStringLiteral("ShortName"));
    QVector<Branch> branches;
    for (const auto &row : result.rows)
        branches.append({row.value(okpo).toString(), row.value(name).toString()});
    return branches;
}

QString CashFlowAnalysis::transferTableStatement(const QString &table, const QDate &start, const QDate &stop,
                                                const QString &branchCondition) const
{
    // A branch's payment to the head company is one pair of lines: a debit on the branch's
    // statement (read at the two banks the branches pay through) and a credit on the head
    // company's. Either line may be missing; both sides are kept with their keys so that the same
    // transfer is counted once.
    const QString from = SqlDateLiteral(start);
    const QString to = SqlDateLiteral(stop);
    const QString main = mainOkpo();
    const QString create = m_connection.serverRules() ? QStringLiteral("create temporary table ")
                                                      : QStringLiteral("create table ");
    // The first select takes debits from branch statements; the union all adds credits from
    // head-company statements with the columns swapped, so Payer is always the branch and OnPayer
    // or OnReceiver marks the side the line came from.
    return create + table + QStringLiteral(" ENGINE=MEMORY") + CrLf
           + QStringLiteral("select AccountOKPO Payer, AccountNum PayerAccount, AgentOKPO Receiver, "
                            "AgentAccount ReceiverAccount, PayDate, MinusSum Amount, DocNum, 1 OnPayer, 0 OnReceiver")
           + CrLf + QStringLiteral("from bankpayreg where PayDate >= ") + from + QStringLiteral(" and PayDate <= ") + to
           + CrLf + QStringLiteral("and (BankName = ") + SqlQuote(QStringLiteral("ВПКБ")) + QStringLiteral(" or BankName = ")
           + SqlQuote(QStringLiteral("Укргазбанк")) + QStringLiteral(")") + CrLf + QStringLiteral("and AgentOKPO = ")
           + main + QStringLiteral(" and AccountOKPO ") + branchCondition + QStringLiteral(" and MinusSum IS NOT NULL")
           + CrLf
           + QStringLiteral("union all select AgentOKPO, AgentAccount, AccountOKPO, AccountNum, PayDate, PlusSum, DocNum, 0, 1")
           + CrLf + QStringLiteral("from bankpayreg where PayDate >= ") + from + QStringLiteral(" and PayDate <= ") + to
           + CrLf + QStringLiteral("and AccountOKPO = ") + main + QStringLiteral(" and AgentOKPO ") + branchCondition
           + QStringLiteral(" and PlusSum IS NOT NULL") + CrLf;
}

QString CashFlowAnalysis::transfersSelect(const QString &table)
{
    // Lines that agree on day, amount, both codes, both accounts and document number are the same
    // transfer. Equal transfers of one day are matched as multisets: a key seen twice on one
    // statement and twice on the other is two transfers, not one and not four.
    return QStringLiteral("(select Payer, PayDate, Amount * greatest(sum(OnPayer), sum(OnReceiver)) Paid") + LfCr
           + QStringLiteral("from ") + table + LfCr
           + QStringLiteral("group by Payer, PayerAccount, Receiver, ReceiverAccount, PayDate, Amount, DocNum) transfers");
}

QVector<CashFlowAnalysis::PieSlice> CashFlowAnalysis::incomeChart(const QStringList &branchOkpos, const QDate &start,
                                                                  const QDate &stop)
{
    const QString t = chartTable();
    // Drops a leftover of an aborted run as well.
    m_dropFailed = !dropTable(t);
    QVector<PieSlice> slices;
    QStringList codes;
    // Each code is written as a number, so the IN list holds no quoted text.
    for (const QString &okpo : branchOkpos)
        codes.append(code(okpo));
    // For an empty list the table is never created; only the drop above was sent.
    if (codes.isEmpty())
        return slices; // no branch: nothing to add up
    ++m_statements;
    // branchCondition follows "AccountOKPO " and "AgentOKPO ", so it must be a complete
    // comparison, such as this IN list.
    m_connection.execute(transferTableStatement(t, start, stop,
                                                QStringLiteral("in (") + codes.join(QStringLiteral(", ")) + QStringLiteral(")")));
    ++m_statements;
    const Connection::Result result = m_connection.fetch(
        QStringLiteral("select plantlist.ShortName PlantName, plantlist.OKPO OKPO,") + LfCr
        + QStringLiteral("sum(transfers.Paid) IncSum") + LfCr + QStringLiteral("from ") + transfersSelect(t) + LfCr
        + QStringLiteral("join plantlist on plantlist.OKPO = transfers.Payer") + LfCr
        + QStringLiteral("group by transfers.Payer") + LfCr + QStringLiteral("order by PlantName") + LfCr);
    for (const auto &row : result.rows)
        slices.append({row.value(0).toString(), row.value(1).toString(), number(row.value(2))});
    // This drop's result is not recorded; m_dropFailed reflects the drop at the start. If a
    // statement above throws, the table stays until the next run's first drop.
    dropTable(t);
    return slices;
}

QString CashFlowAnalysis::chartTitle(const QDate &start, const QDate &stop, double total)
{
    return QStringLiteral("Распределение поступлений от филиалов за период с ") + ShowDate(start)
           + QStringLiteral(" по ") + ShowDate(stop) + QStringLiteral("\n")
           + QStringLiteral("Общая сумма поступлений составляет ") + FormatFloat(QStringLiteral("### ### ### ##0.00"), total);
}

QVector<CashFlowAnalysis::IncomeDay> CashFlowAnalysis::incomeGraph(const QDate &start, const QDate &stop)
{
    const QString t = graphTable();
    m_dropFailed = !dropTable(t);
    // The day sums of the whole interval in one table; the running totals from the first day are
    // added up here (one statement per reload instead of three per day).
    ++m_statements;
    m_connection.execute(transferTableStatement(
        t, start, stop, QStringLiteral("in (select OKPO from plantlist where OKPO <> ") + mainOkpo() + QStringLiteral(")")));
    ++m_statements;
    const Connection::Result result = m_connection.fetch(QStringLiteral("select Payer OKPO, PayDate, sum(Paid) IncSum")
                                                         + Cr + QStringLiteral("from ") + transfersSelect(t) + Cr
                                                         + QStringLiteral("group by Payer, PayDate") + Cr);
    dropTable(t);

    QMap<QDate, QVector<std::pair<QString, double>>> byDay;
    for (const auto &row : result.rows)
        byDay[row.value(1).toDate()].append({row.value(0).toString(), number(row.value(2))});
    QVector<IncomeDay> days;
    QHash<QString, double> running;
    double total = 0;
    for (QDate d = start; d <= stop; d = d.addDays(1)) {
        // A branch that pays nothing on a day keeps its last running sum and is absent from the
        // hash until its first payment. A branch paying 100 on day 1 and 50 on day 3 shows 100,
        // 100, 150, and total grows the same way over all branches.
        for (const auto &[okpo, value] : byDay.value(d)) {
            running[okpo] += value;
            total += value;
        }
        // Each day stores its own copy of the running hash.
        days.append({d, running, total});
    }
    return days;
}

namespace IncomeGraphPlan {

int graphOf(const QVector<bool> &ticked, int item)
{
    // An unticked or out-of-range item has no graph.
    if (item < 0 || item >= ticked.size() || !ticked.at(item))
        return -1;
    int count = 0;
    // The graph index is the number of ticked items up to and including this one, minus one:
    // ticked [true, false, true] gives graph 1 for item 2.
    for (int k = 0; k <= item; ++k)
        count += ticked.at(k) ? 1 : 0;
    return count - 1;
}

int graphCount(const QVector<bool> &ticked)
{
    return int(std::count(ticked.begin(), ticked.end(), true));
}

qint32 color(int graph)
{
    static const TColor colors[] = {clRed, clNavy, clGreen, clPurple, clBlue, clLime, clAqua,
                                    clOlive, clYellow, clFuchsia, clMaroon, clTeal, clWhite};
    // Graph indexes past the thirteen listed colours, and negative ones, get black.
    return graph >= 0 && graph < int(std::size(colors)) ? colors[graph] : clBlack;
}

} // namespace IncomeGraphPlan
