/*
 * Builds the event log query from a LogViewState and reopens the view's DataSet with it. The
 * setters fill the state from the tab's combos and the interval dialog, and statement turns that
 * state into SQL. RefreshLogView captures the interval label and the category column's visibility
 * before reopening, then emits refreshed. columns reads that captured visibility, so the columns
 * follow the last refresh rather than later changes to the state.
 */
#include "LogView.h"

#include "data/DataSet.h"
#include "data/SqlText.h"

#include <QRegularExpression>

namespace {

const QString LfCr = QStringLiteral("\n\r");

// The sort column is set by the program; anything but a plain column name is quoted.
QString orderColumn(const QString &field)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(field).hasMatch() ? field : SqlIdent(field);
}

} // namespace

LogView::LogView(Connection *connection, QObject *parent)
    : QObject(parent), m_dataSet(new DataSet(connection, QStringLiteral("SQLClientDataSetLogRead"), this))
{
}

QStringList LogView::kindItems()
{
    return {QStringLiteral("Редактирование"), QStringLiteral("Безопасность"), QStringLiteral("Ошибки"),
            QStringLiteral("Прием данных"), QStringLiteral("Все")};
}

QString LogView::kindFilterFor(const QString &comboText)
{
    // Only the exact text "Все" clears the filter; any other text, including one not in kindItems,
    // is used as it stands.
    return comboText == QStringLiteral("Все") ? QString() : comboText;
}

bool LogView::setPlantFromIndex(int index, const QStringList &plantPrefixList)
{
    // A negative or past-the-end index, such as -1, leaves the filter unchanged.
    if (index < 0 || index >= plantPrefixList.size())
        return false;
    m_state.LogPlantFilter = plantPrefixList.at(index);
    return true;
}

void LogView::setInterval(const QDate &start, const QDate &stop)
{
    m_state.LogIntervalStart = start;
    m_state.LogIntervalStop = stop;
}

QString LogView::intervalText() const
{
    return IntervalText(m_state.LogIntervalStart, m_state.LogIntervalStop);
}

QString LogView::statement() const
{
    const QString start = SqlDateText(m_state.LogIntervalStart);
    const QString stop = SqlDateText(m_state.LogIntervalStop);
    // Record time is compared as text bounds covering whole days, while DataDate uses date
    // literals. For an interval from 1 to 2 March, rows written from 1 March 00:00:00 to 2 March
    // 23:59:59, or dated 1 or 2 March, qualify. The outer parentheses make the branch and kind
    // filters below apply to both halves.
    QString sql = QStringLiteral("SELECT * from WorkLog") + LfCr + QStringLiteral(" where") + LfCr
                  + QStringLiteral(" ((RecordTime >= ") + SqlQuote(start + QStringLiteral(" 00:00:00"))
                  + QStringLiteral(" AND RecordTime <= ") + SqlQuote(stop + QStringLiteral(" 23:59:59"))
                  + QStringLiteral(")") + LfCr + QStringLiteral(" OR ") + LfCr
                  + QStringLiteral("(DataDate >= ") + SqlDateLiteral(m_state.LogIntervalStart)
                  + QStringLiteral(" AND DataDate <= ") + SqlDateLiteral(m_state.LogIntervalStop)
                  + QStringLiteral("))") + LfCr;
    if (!m_state.LogPlantFilter.isEmpty())
        sql += QStringLiteral(" AND PlantPrefix = ") + SqlQuote(m_state.LogPlantFilter) + LfCr;
    if (!m_state.LogKindFilter.isEmpty())
        sql += QStringLiteral(" AND MessKind = ") + SqlQuote(m_state.LogKindFilter) + LfCr;
    return sql + QStringLiteral("ORDER BY ") + orderColumn(m_state.LogOrderField);
}

void LogView::RefreshLogView()
{
    m_intervalLabel = intervalText();
    const QString sql = statement();
    m_categoryVisible = m_state.LogKindFilter.isEmpty();
    // reopen may throw; the label and the visibility are already updated by then, and refreshed is
    // not emitted.
    m_dataSet->reopen(sql);
    emit refreshed();
}

QVector<GridColumnDef> LogView::columns() const
{
    QVector<GridColumnDef> out;
    auto add = [&out](const char *field, const char *title, int width) {
        GridColumnDef c;
        c.field = QLatin1String(field);
        c.title = QString::fromUtf8(title);
        c.width = width;
        c.wordWrap = true;
        out.append(c);
    };
    add("RecordTime", "Дата время", 141);
    add("UserFIO", "Пользователь", 124);
    add("Message", "Событие", 400);
    add("MessKind", "Категория", 150);
    // MessKind is added last, so out.last() is its column.
    out.last().visible = m_categoryVisible;
    return out;
}
