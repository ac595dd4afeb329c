/*
 * Turns a BankLinesState into the SQL and caption of the statement lines grid, and reloads the
 * grid's DataSet from them. Filters add exact conditions, the period is inclusive on both ends,
 * and the order column is accepted only when the grid layout has it. A reload also refreshes the
 * linked BalansChangeView when one is set. Clicking a column title changes the order field and
 * reloads.
 */
#include "BankLinesView.h"

#include "BalansChangeView.h"
#include "data/DataSet.h"
#include "data/ServerRules.h"
#include "data/SqlText.h"

#include <QRegularExpression>

namespace {

// Codes are DECIMAL columns. A quoted number compares exactly; any other text would be turned
// into a number by the server ('abc' = 0), so it is compared with the code's text instead and
// matches nothing it does not spell.
QString codeCondition(const QString &column, const QString &value)
{
    // Example: " 42 " takes the numeric comparison with the value quoted as is; "42a" is compared
    // as text with CONCAT of the column.
    static const QRegularExpression digits(QStringLiteral("^\\s*\\d+\\s*$"));
    if (digits.match(value).hasMatch())
        return QStringLiteral(" and ") + column + QStringLiteral(" = ") + SqlQuote(value);
    return QStringLiteral(" and CONCAT(") + column + QStringLiteral(") = ") + SqlQuote(value);
}

QString quoted(const QString &value)
{
    return QLatin1Char('"') + value + QLatin1Char('"');
}

} // namespace

BankLinesView::BankLinesView(Connection *connection, QObject *parent, const QDate &today)
    : QObject(parent), m_state(BankLinesState::initial(today)),
      m_dataSet(new DataSet(connection, QStringLiteral("SQLClientDataSetBankPayReg"), this))
{
}

QString BankLinesView::statementText(const BankLinesState &state, const QString &table)
{
    // Only AccessLevel up to 10; both period bounds are whole days and both are included.
    QString sql = QStringLiteral("select * from ") + table + QStringLiteral(" where AccessLevel <= 10 ");
    sql += QStringLiteral(" and PayDate >= ") + SqlDateLiteral(state.BankPeriodStart)
           + QStringLiteral(" and PayDate <= ") + SqlDateLiteral(state.BankPeriodEnd);
    // The holder is compared as quoted text; the codes go through codeCondition.
    if (!state.BankHolderFilter.isEmpty())
        sql += QStringLiteral(" and AccountHolder = ") + SqlQuote(state.BankHolderFilter);
    if (!state.BankOkpoFilter.isEmpty())
        sql += codeCondition(QStringLiteral("AccountOKPO"), state.BankOkpoFilter);
    if (!state.BankAccountFilter.isEmpty())
        sql += codeCondition(QStringLiteral("AccountNum"), state.BankAccountFilter);
    if (!state.BankAgentOkpoFilter.isEmpty())
        sql += codeCondition(QStringLiteral("AgentOKPO"), state.BankAgentOkpoFilter);
    // Only 2600 accounts are shown, as in the balance-change view.
    sql += QStringLiteral(" AND CONCAT(AccountNum) LIKE '2600%'");
    // The order field is a column name put into the text: only a field of the grid is taken.
    const BankGridLayout layout = gridLayout();
    // The match ignores case but the layout's spelling is written, so "paydate" orders by PayDate.
    const GridColumnDef *order = layout.column(state.BankOrderField);
    sql += QStringLiteral(" order by ") + (order ? order->field : QStringLiteral("PayDate"));
    return sql;
}

QString BankLinesView::captionText(const BankLinesState &state)
{
    QString caption = QStringLiteral("Данные за период с ") + ShowDate(state.BankPeriodStart)
                      + QStringLiteral(" по ") + ShowDate(state.BankPeriodEnd);
    if (!state.BankHolderFilter.isEmpty())
        caption += QStringLiteral(" по филиалу ") + quoted(state.BankHolderFilter);
    if (!state.BankOkpoFilter.isEmpty())
        caption += QStringLiteral(" по ОКПО ") + quoted(state.BankOkpoFilter);
    if (!state.BankAccountFilter.isEmpty())
        caption += QStringLiteral(" по № счета ") + quoted(state.BankAccountFilter);
    if (!state.BankAgentOkpoFilter.isEmpty())
        caption += QStringLiteral(" по ОКПО контрагента ") + quoted(state.BankAgentOkpoFilter);
    return caption;
}

void BankLinesView::ButBankReloadClick()
{
    m_dataSet->close();
    // The table name is asked for on each reload from the server rules of the data set's
    // connection.
    const QString sql = statementText(m_state, ServerRules::bankLines(*m_dataSet->connection()));
    m_caption = captionText(m_state);
    // The caption is announced before opening, so a failing query still leaves the new caption.
    emit captionChanged(m_caption);
    m_dataSet->setCommandText(sql);
    m_dataSet->open();
    // The balance view reruns its own statement; it is built only if it never was.
    if (m_balans)
        m_balans->refresh();
}

void BankLinesView::DBGridEhBankPayRepTitleClick(const QString &field)
{
    const BankGridLayout layout = gridLayout();
    const GridColumnDef *column = layout.column(field);
    // A title whose field is not in the layout changes nothing and does not reload.
    if (!column)
        return;
    // The layout's spelling is stored, not the clicked text.
    m_state.BankOrderField = column->field;
    ButBankReloadClick();
}

BankGridLayout BankLinesView::gridLayout()
{
    using F = GridColumnDef::Footer;
    auto column = [](const char *field, const QString &title, int width, bool visible = true) {
        GridColumnDef c;
        c.field = QLatin1String(field);
        c.title = title;
        c.width = width;
        c.visible = visible;
        return c;
    };
    const QString money = QStringLiteral("### ### ### ##0.00");
    const QString ours = QStringLiteral("Реквизиты нашего счета|");
    const QString agent = QStringLiteral("Реквизиты контрагента|");
    BankGridLayout layout;
    layout.frozenColumns = 1;
    layout.rowLines = 3;
    layout.columns = {
        column("PayDate", QStringLiteral("Дата платежа"), 85),
        column("BankName", QStringLiteral("Банк"), 63),
        column("AccountOKPO", ours + QStringLiteral("ОКПО"), 72, false),
        column("AccountMFO", ours + QStringLiteral("МФО"), 0, false),
        column("AccountNum", ours + QStringLiteral("№ счета"), 101),
        column("AccountHolder", ours + QStringLiteral("Филиал"), 183),
        column("PlusSum", QStringLiteral("Кредит"), 110),
        column("MinusSum", QStringLiteral("Дебит"), 110),
        column("Reason", QStringLiteral("Назначение"), 340),
        column("DocNum", QStringLiteral("№ документа"), 90),
        column("AgentOKPO", agent + QStringLiteral("ОКПО"), 79, false),
        column("AgentMFO", agent + QStringLiteral("МФО"), 71, false),
        column("AgentAccount", agent + QStringLiteral("№ счета"), 80),
        column("AgentName", agent + QStringLiteral("Наименование"), 178),
    };
    // Indexes follow the list above: 0 is PayDate, 6 and 7 are PlusSum and MinusSum, and 5, 8 and
    // 13 are AccountHolder, Reason and AgentName, so reordering the columns means updating them.
    layout.columns[0].footer = F::StaticText;
    layout.columns[0].footerText = QStringLiteral("Итого:");
    for (int i : {6, 7}) {
        layout.columns[i].displayFormat = money;
        layout.columns[i].footer = F::Sum;
    }
    // The three text lines of a row are for the long texts.
    for (int i : {5, 8, 13})
        layout.columns[i].wordWrap = true;
    return layout;
}
