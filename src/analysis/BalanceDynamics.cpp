/*
 * Computes the balance dynamics into calctemp. compute first checks that the login fits
 * calctemp.UserName. Then, inside one RetriedTransaction, it deletes the login's old rows, inserts
 * one row per day with an actual balance, adds income and payments onto those rows, and walks them
 * in date order to write the running check. Statements are counted through exec or by hand so that
 * statementCount reflects the work, and the optional pump runs between the steps. openGraph then
 * reopens a DataSet on calctemp showing only this login's rows.
 */
#include "BalanceDynamics.h"

#include "data/Connection.h"
#include "data/RetriedTransaction.h"
#include "data/DataSet.h"
#include "data/SqlError.h"
#include "data/SqlText.h"

#include <cmath>

namespace {
const QString Crlf = QStringLiteral("\r\n");

// A NULL from a SUM or from an unfilled column counts as zero.
double number(const QVariant &value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}
} // namespace

BalanceDynamics::BalanceDynamics(Connection &connection, const QString &userName)
    : m_connection(connection), m_userName(userName)
{
}

QString BalanceDynamics::SqlAmount(double value)
{
    // llround rounds half away from zero, so 2.5 gives "3" and -2.5 gives "-3"; the text never
    // carries a decimal point.
    const long long whole = std::llround(value);
    return QString::number(whole);
}

void BalanceDynamics::exec(const QString &sql)
{
    // Counting here keeps statementCount in step with every statement sent through this helper.
    ++m_statements;
    m_connection.execute(sql);
}

QString BalanceDynamics::dayFilter(const QString &column, const QString &plantPrefix, const QDate &start,
                                   const QDate &stop) const
{
    // Both bounds are inclusive; the branch condition is added only for a non-empty prefix, so an
    // empty one covers all branches.
    QString text = QStringLiteral("AND ") + column + QStringLiteral(" >= ") + SqlDateLiteral(start)
                   + QStringLiteral(" AND ") + column + QStringLiteral(" <= ") + SqlDateLiteral(stop) + Crlf;
    if (!plantPrefix.isEmpty())
        text += QStringLiteral("AND PlantPrefix=") + SqlQuote(plantPrefix) + Crlf;
    return text;
}

QString BalanceDynamics::LoginTooLongText(int width)
{
    return QStringLiteral("Расчет не выполнен: таблица calctemp этой базы данных вмещает имя пользователя "
                          "не длиннее %1 символов. Базу данных нужно обновить (data/upgrade).")
        .arg(width);
}

int BalanceDynamics::userNameWidth()
{
    ++m_statements;
    const Connection::Result width = m_connection.fetch(
        QStringLiteral("select CHARACTER_MAXIMUM_LENGTH from information_schema.COLUMNS") + Crlf
        + QStringLiteral("where TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'calctemp' AND COLUMN_NAME = 'UserName'"));
    // No row or a NULL length yields -1, which compute treats as no known limit, skipping its
    // check.
    if (width.rows.isEmpty() || width.rows.first().value(0).isNull())
        return -1;
    return width.rows.first().value(0).toInt();
}

QString BalanceDynamics::rowKey(const QVariant &day) const
{
    // Rows are keyed by login and day only; the branch is not part of the key because compute
    // deletes all of the login's rows before filling them for one branch.
    return QStringLiteral("where UserName=") + SqlQuote(m_userName) + Crlf + QStringLiteral("AND CheckDate=")
           + SqlDateLiteral(day.toDate());
}

BalanceDynamics::Result BalanceDynamics::compute(const QString &plantPrefix, const QDate &start, const QDate &stop)
{
    m_statements = 0;
    m_refusal.clear();
    // Widths count characters; the server cuts a longer value without a word (no strict mode).
    const int width = userNameWidth();
    // toUcs4 counts a character outside the BMP once, where the UTF-16 size would count it twice.
    if (width >= 0 && m_userName.toUcs4().size() > width) {
        m_refusal = LoginTooLongText(width);
        return Result::LoginTooLong;
    }
    // The pump is called only when one was set.
    const auto pump = [this] {
        if (m_pump)
            m_pump();
    };
    // One transaction, run again from here when a conflict with another session gives it up.
    bool denied = false;
    RetriedTransaction::run(m_connection, [&] {
        // A retried attempt starts the count again, so statementCount reports the statements of
        // the attempt that finished.
        m_statements = 0;
        try {
            exec(QStringLiteral("delete from calctemp where UserName=") + SqlQuote(m_userName));
        } catch (const SqlError &e) {
            // A conflict is rethrown so that RetriedTransaction runs the lambda again; any other
            // refusal of this first statement stops the lambda before anything else is sent.
            if (RetriedTransaction::isConflict(e.nativeCode()))
                throw;
            denied = true;
            return;
        }

        const QString user = SqlQuote(m_userName);
        const QString plant = SqlQuote(plantPrefix);

        // Actual balances: one row per day with a balance that is not income.
        ++m_statements;
        const Connection::Result fakt = m_connection.fetch(
            QStringLiteral("select PAY_DATA CheckDate, SUM(START_SUM) FaktStart") + Crlf + QStringLiteral("from startmoney")
            + Crlf + QStringLiteral("where BANK_NAME <> '<Income>'") + Crlf
            + dayFilter(QStringLiteral("PAY_DATA"), plantPrefix, start, stop) + QStringLiteral("group by PAY_DATA"));
        // Each insert creates the row that the later updates address through rowKey; an update for
        // a day without an inserted row matches nothing.
        for (const auto &row : fakt.rows)
            exec(QStringLiteral("INSERT INTO calctemp") + Crlf + QStringLiteral("(UserName, PlantPrefix, CheckDate, FaktStart)")
                 + Crlf + QStringLiteral("VALUES ( ") + user + QStringLiteral(", ") + plant + QStringLiteral(", ")
                 + SqlDateLiteral(row.value(0).toDate()) + QStringLiteral(", ") + SqlAmount(number(row.value(1)))
                 + QStringLiteral(" )"));
        pump();

        // Expected income; a day without an actual balance has no row and keeps none.
        ++m_statements;
        const Connection::Result income = m_connection.fetch(
            QStringLiteral("select PAY_DATA CheckDate, SUM(START_SUM) Income") + Crlf + QStringLiteral("from startmoney")
            + Crlf + QStringLiteral("where BANK_NAME = '<Income>'") + Crlf
            + dayFilter(QStringLiteral("PAY_DATA"), plantPrefix, start, stop) + QStringLiteral("group by PAY_DATA"));
        for (const auto &row : income.rows)
            exec(QStringLiteral("UPDATE calctemp") + Crlf + QStringLiteral("SET IncomeSum=") + SqlAmount(number(row.value(1)))
                 + Crlf + rowKey(row.value(0)));
        pump();

        // Requested payments, whatever their flags.
        ++m_statements;
        // Unlike the two balance queries, this one reads daydata, with the same inclusive dates
        // and optional branch.
        const Connection::Result payments = m_connection.fetch(
            QStringLiteral("select PAY_DATA CheckDate, sum(daydata.PAY_SUM) TotalMinus from daydata") + Crlf
            + QStringLiteral("where PAY_DATA >= ") + SqlDateLiteral(start) + QStringLiteral(" AND PAY_DATA <= ")
            + SqlDateLiteral(stop) + Crlf
            + (plantPrefix.isEmpty() ? QString() : QStringLiteral("AND PlantPrefix=") + plant + Crlf)
            + QStringLiteral("group by daydata.PAY_DATA"));
        for (const auto &row : payments.rows)
            exec(QStringLiteral("UPDATE calctemp") + Crlf + QStringLiteral("SET TotalMinus=")
                 + SqlAmount(number(row.value(1))) + Crlf + rowKey(row.value(0)));
        pump();

        // The running check over the previous listed row (not the previous calendar day).
        ++m_statements;
        const Connection::Result rows = m_connection.fetch(QStringLiteral("select * from calctemp") + Crlf
                                                           + QStringLiteral("where UserName=") + user + Crlf
                                                           + QStringLiteral("order by CheckDate"));
        // Columns are found by name in the result of select *, so their order in calctemp does not
        // matter.
        const int dayField = rows.fields.indexOf(QStringLiteral("CheckDate"));
        const int faktField = rows.fields.indexOf(QStringLiteral("FaktStart"));
        const int incomeField = rows.fields.indexOf(QStringLiteral("IncomeSum"));
        const int minusField = rows.fields.indexOf(QStringLiteral("TotalMinus"));
        // prev is the computed closing of the previous listed row. For example, day 1 with
        // FaktStart 100, IncomeSum 20 and TotalMinus 50 gets WorkRez -30 and leaves prev at 70;
        // day 2 with FaktStart 80 then gets CalcStart 70 and Delta 10.
        double prev = 0;
        bool first = true;
        for (const auto &row : rows.rows) {
            const double faktStart = number(row.value(faktField));
            const double incomeSum = number(row.value(incomeField));
            const double totalMinus = number(row.value(minusField));
            // The first row has no predecessor, so its CalcStart and Delta stay as inserted.
            if (!first)
                exec(QStringLiteral("UPDATE calctemp") + Crlf + QStringLiteral("SET CalcStart=") + SqlAmount(prev)
                     + QStringLiteral(", Delta=") + SqlAmount(faktStart - prev) + Crlf + rowKey(row.value(dayField)));
            exec(QStringLiteral("UPDATE calctemp") + Crlf + QStringLiteral("SET WorkRez=")
                 + SqlAmount(incomeSum - totalMinus) + Crlf + rowKey(row.value(dayField)));
            prev = faktStart + incomeSum - totalMinus;
            first = false;
        }
    });
    // denied can only be set inside the lambda, so it is read once the transaction has returned.
    if (denied) {
        m_refusal = DeniedText;
        return Result::AccessDenied;
    }
    return Result::Done;
}

void BalanceDynamics::openGraph(DataSet &graph) const
{
    // Closing first lets the command text and filter change on a dataset that may already be open.
    graph.close();
    graph.setCommandText(QStringLiteral("select * from calctemp order by UserName, PlantPrefix, CheckDate"));
    const QString user = m_userName;
    // The lambda captures a copy of the login, so the filter does not refer to this object after
    // openGraph returns. Rows of other logins are still read from the server and dropped on the
    // client.
    graph.setFilter([user](const DataSet &set, int raw) {
        return set.rawValue(raw, QStringLiteral("UserName")).toString() == user;
    });
    graph.setFiltered(true);
    graph.open();
}
