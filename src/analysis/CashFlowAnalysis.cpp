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

double number(const QVariant &value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

// A registration code written as a number (codes come from the database or a checked setting).
QString code(const QString &text)
{
    return QString::number(text.trimmed().toLongLong());
}
} // namespace

GraphIntervalSetup GraphIntervalSetup::compute(double startDays, double stopDays)
{
    GraphIntervalSetup setup;
    if (startDays >= stopDays)
        return setup;
    const qint64 n = qint64(std::floor((stopDays - startDays) * 86400.0 + 0.5));
    const int steps[] = {1, 2, 5, 10, 15};
    for (int days : steps) {
        if (n / (days * 86400) <= 1000) {
            setup.bucketSeconds = days * 86400;
            break;
        }
    }
    for (int days : steps) {
        if (n / (days * 86400) <= 6) {
            setup.labelSeconds = days * 86400;
            break;
        }
    }
    if (!setup.bucketSeconds || !setup.labelSeconds)
        return setup;
    const int l = setup.labelSeconds;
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
    return SqlIdent(QStringLiteral("Tmp") + m_userName + QStringLiteral("Chart"));
}

QString CashFlowAnalysis::graphTable() const
{
    return SqlIdent(QStringLiteral("Tmp_") + m_userName + QStringLiteral("_graph"));
}

bool CashFlowAnalysis::dropTable(const QString &table)
{
    ++m_statements;
    try {
        m_connection.execute(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        return true;
    } catch (const SqlError &) {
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
        result = m_connection.fetch(QStringLiteral("select * from plantlist") + LfCr
                                    + QStringLiteral("where OKPO IS NOT NULL AND OFF_FLAG = 'False' and OKPO <> ")
                                    + mainOkpo() + LfCr + QStringLiteral("order by ShortName"));
    } catch (const SqlError &) {
        return std::nullopt;
    }
    const int okpo = result.fields.indexOf(QStringLiteral("OKPO"));
    const int name = result.fields.indexOf(QStringLiteral("ShortName"));
    QVector<Branch> branches;
    for (const auto &row : result.rows)
        branches.append({row.value(okpo).toString(), row.value(name).toString()});
    return branches;
}

QVector<CashFlowAnalysis::PieSlice> CashFlowAnalysis::incomeChart(const QStringList &branchOkpos, const QDate &start,
                                                                  const QDate &stop)
{
    const QString t = chartTable();
    // Drops a leftover of an aborted run as well.
    m_dropFailed = !dropTable(t);
    const QString from = SqlDateLiteral(start);
    const QString to = SqlDateLiteral(stop);
    const QString main = mainOkpo();
    QString sql = QStringLiteral("create table ") + t + QStringLiteral(" ENGINE=MEMORY") + CrLf;
    bool first = true;
    for (int k = 0; k < branchOkpos.size(); ++k) {
        const QString i = QString::number(k + 1);
        const QString okpo = code(branchOkpos.at(k));
        // All three parts of a branch add up: UNION ALL keeps two equal amounts.
        const auto part = [&](const QString &alias, const QString &sumField, const QString &bank, bool head) {
            const QString a = alias + i;
            QString text = (first ? QStringLiteral("select sum(") : QStringLiteral("union all select sum(")) + a
                           + QStringLiteral(".") + sumField + QStringLiteral(") aSum, ") + okpo
                           + QStringLiteral(" OKPO  from bankpayreg as ") + a + CrLf + QStringLiteral("where ") + a
                           + QStringLiteral(".PayDate >= ") + from + QStringLiteral(" and ") + a
                           + QStringLiteral(".PayDate<=") + to + CrLf;
            if (!bank.isEmpty())
                text += QStringLiteral("and ") + a + QStringLiteral(".BankName=") + SqlQuote(bank) + CrLf;
            if (head)
                text += QStringLiteral("and ") + a + QStringLiteral(".AccountOKPO=") + main + QStringLiteral(" and ") + a
                        + QStringLiteral(".AgentOKPO=") + okpo + CrLf;
            else
                text += QStringLiteral("and ") + a + QStringLiteral(".AccountOKPO=") + okpo + QStringLiteral(" and ") + a
                        + QStringLiteral(".AgentOKPO=") + main + CrLf;
            first = false;
            return text;
        };
        sql += part(QStringLiteral("mtab"), QStringLiteral("MinusSum"), QStringLiteral("ВПКБ"), false);
        sql += part(QStringLiteral("utab"), QStringLiteral("MinusSum"), QStringLiteral("Укргазбанк"), false);
        sql += part(QStringLiteral("ptab"), QStringLiteral("PlusSum"), QString(), true);
    }
    QVector<PieSlice> slices;
    if (first)
        return slices; // no branch: nothing to add up
    sql += QStringLiteral(";");
    ++m_statements;
    m_connection.execute(sql);
    ++m_statements;
    const Connection::Result result = m_connection.fetch(
        QStringLiteral("select plantlist.ShortName PlantName, plantlist.OKPO OKPO,") + LfCr + QStringLiteral("sum(") + t
        + QStringLiteral(".aSum ) IncSum") + LfCr + QStringLiteral("from ") + t + LfCr
        + QStringLiteral("join plantlist on plantlist.OKPO = ") + t + QStringLiteral(".OKPO") + LfCr
        + QStringLiteral("group by ") + t + QStringLiteral(".OKPO") + LfCr + QStringLiteral("order by PlantName") + LfCr);
    for (const auto &row : result.rows)
        slices.append({row.value(0).toString(), row.value(1).toString(), number(row.value(2))});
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
    const QString from = SqlDateLiteral(start);
    const QString to = SqlDateLiteral(stop);
    const QString main = mainOkpo();
    // The day sums of the whole interval in one table; the running totals from the first day are
    // added up here (one statement per reload instead of three per day).
    const QString sql
        = QStringLiteral("create table ") + t + QStringLiteral(" ENGINE=MEMORY") + CrLf
          + QStringLiteral("select OKPO, PayDate, sum(MinusSum) aSum, '-' Src from plantlist") + Cr
          + QStringLiteral("join bankpayreg on") + Cr + QStringLiteral("bankpayreg.PayDate >= ") + from
          + QStringLiteral(" and bankpayreg.PayDate <= ") + to + Cr + QStringLiteral("and bankpayreg.AgentOKPO = ") + main
          + Cr + QStringLiteral("and bankpayreg.AccountOKPO=OKPO") + Cr
          + QStringLiteral("and bankpayreg.MinusSum IS NOT NULL") + Cr
          + QStringLiteral("and ( bankpayreg.BankName = 'Укргазбанк' or bankpayreg.BankName = 'ВПКБ')") + Cr
          + QStringLiteral("where OKPO <> ") + main + Cr + QStringLiteral("group by okpo, PayDate") + CrLf
          + QStringLiteral("union all select OKPO, PayDate, sum(PlusSum) aSum, '+' Src from plantlist") + Cr
          + QStringLiteral("join bankpayreg on") + Cr + QStringLiteral("bankpayreg.PayDate >= ") + from
          + QStringLiteral(" and bankpayreg.PayDate <= ") + to + Cr + QStringLiteral("and bankpayreg.AccountOKPO=") + main
          + Cr + QStringLiteral("and bankpayreg.AgentOKPO = OKPO") + Cr
          + QStringLiteral("and bankpayreg.PlusSum > 0 and bankpayreg.PlusSum IS NOT NULL") + Cr
          + QStringLiteral("where OKPO <> ") + main + Cr + QStringLiteral("group by okpo, PayDate") + CrLf;
    ++m_statements;
    m_connection.execute(sql);
    ++m_statements;
    const Connection::Result result = m_connection.fetch(QStringLiteral("select OKPO, PayDate, sum(aSum) IncSum") + Cr
                                                         + QStringLiteral("from ") + t + Cr
                                                         + QStringLiteral("group by OKPO, PayDate") + Cr);
    dropTable(t);

    QMap<QDate, QVector<std::pair<QString, double>>> byDay;
    for (const auto &row : result.rows)
        byDay[row.value(1).toDate()].append({row.value(0).toString(), number(row.value(2))});
    QVector<IncomeDay> days;
    QHash<QString, double> running;
    double total = 0;
    for (QDate d = start; d <= stop; d = d.addDays(1)) {
        for (const auto &[okpo, value] : byDay.value(d)) {
            running[okpo] += value;
            total += value;
        }
        days.append({d, running, total});
    }
    return days;
}

namespace IncomeGraphPlan {

int graphOf(const QVector<bool> &ticked, int item)
{
    if (item < 0 || item >= ticked.size() || !ticked.at(item))
        return -1;
    int count = 0;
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
    return graph >= 0 && graph < int(std::size(colors)) ? colors[graph] : clBlack;
}

} // namespace IncomeGraphPlan
