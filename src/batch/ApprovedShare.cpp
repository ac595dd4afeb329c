/*
 * Counts, for each plant in the data module's plant list, the day's allowed and forbidden payments
 * through DayApproval's count statement. The rows are then shown as a five-column grid source:
 * code, branch, the two counts and the approval percentage.
 */
#include "ApprovedShare.h"

#include "BatchSession.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "register/DayApproval.h"
#include "shell/TDataModuleMySQL.h"

namespace {

int count(Connection &connection, const QString &prefix, const QDate &day, int flags)
{
    const auto result = connection.fetch(DayApproval::countStatement(prefix, day, flags));
    // An empty result counts as 0; otherwise the first column of the first row is the count.
    return result.rows.isEmpty() ? 0 : result.rows[0].value(0).toInt();
}

} // namespace

QVector<ApprovedShare::Row> ApprovedShare::compute(BatchSession &session, const QDate &day)
{
    QVector<Row> rows;
    const DataSet &plants = session.dataModule().SQLClientDataSetPlantList();
    for (int i = 0; i < plants.rowCount(); ++i) {
        Row row;
        // The prefix is trimmed before it is shown and passed to the count statements.
        row.prefix = plants.value(i, QStringLiteral("SENDPREFIX")).toString().trimmed();
        row.name = plants.value(i, QStringLiteral("PLANT_NAME")).toString();
        row.allowed = count(session.connection(), row.prefix, day, 0);
        row.forbidden = count(session.connection(), row.prefix, day, 1);
        // Plants with no payments either way are left out, so ApprovePercent is never called with
        // both counts zero.
        if (row.allowed + row.forbidden == 0)
            continue;
        row.percent = DayApproval::ApprovePercent(row.allowed, row.forbidden);
        rows.append(row);
    }
    return rows;
}

QString ApprovedShare::title(int column) const
{
    static const char *titles[] = {"Код", "Филиал", "Платежи|Разрешено", "Платежи|Запрещено", "Утверждено, %"};
    // The column index is used directly as an array index, so it must be 0 to 4.
    return QString::fromUtf8(titles[column]);
}

int ApprovedShare::width(int column) const
{
    // Column 1 (branch) is 260 wide, column 0 (code) is 50, and the three numeric columns are 90
    // each.
    return column == 1 ? 260 : column == 0 ? 50 : 90;
}

Qt::Alignment ApprovedShare::alignment(int column) const
{
    return column >= 2 ? Qt::AlignRight : Qt::AlignLeft;
}

QString ApprovedShare::text(int row, int column) const
{
    return value(row, column).toString();
}

QVariant ApprovedShare::value(int row, int column) const
{
    const Row &r = m_rows.at(row);
    switch (column) {
    case 0: return r.prefix;
    case 1: return r.name;
    // The counts are returned as qint64 values, matching isNumeric for columns 2 to 4.
    case 2: return qint64(r.allowed);
    case 3: return qint64(r.forbidden);
    case 4: return qint64(r.percent);
    }
    return QVariant();
}
