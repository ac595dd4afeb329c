/*
 * Binds one payment grid to its data set, builds its columns from PayRowDisplay's definitions and
 * gives every cell its font colour through one handler. The optional balance column comes later
 * through addBalanceColumn, which stores the below-limit test that the colour handler reads and
 * installs a value handler that computes the balance by the row's NPP. The grid's hint follows the
 * data set's cursor and resets.
 */
#include "PayGrid.h"

#include "components/ui/DataGrid.h"
#include "data/DataSet.h"
#include "register/PayRowDisplay.h"
#include "shell/ui/GridColumnDefs.h"

PayGrid::PayGrid(Kind kind, DataGrid *grid, DataSet *dataSet)
    : QObject(grid), m_kind(kind), m_grid(grid), m_dataSet(dataSet)
{
    m_grid->setDataSet(dataSet);
    m_grid->setEnterMovesNext(true);
    m_grid->setTextColor(QColor(0, 0, 128));
    addColumns();

    // The balance cell turns red only when a below-limit test was given and the row has an NPP;
    // every other cell takes its colour from the focus state, ApproveTime and Flags.
    m_grid->setFontColorHandler([this](int row, const QString &field) {
        if (m_below && field == balanceField()) {
            const QVariant npp = m_dataSet->value(row, QStringLiteral("NPP"));
            if (!npp.isNull() && m_below(npp.toInt()))
                return QColor(Qt::red);
        }
        // A cell counts as focused only on the current row and column, with the field names
        // compared case-insensitively.
        const bool focused = row == m_grid->currentRow()
                             && field.compare(m_grid->currentField(), Qt::CaseInsensitive) == 0;
        const auto colour = PayRowDisplay::DBGridEh1DrawColumnCell(
            focused, m_dataSet->value(row, QStringLiteral("ApproveTime")), m_dataSet->value(row, QStringLiteral("Flags")));
        return QColor::fromRgba(PayRowDisplay::argb(colour));
    });

    // The hint is refreshed after each cursor move and each reset, and once right away so that an
    // already open data set shows one too.
    connect(m_dataSet, &DataSet::cursorMoved, this, &PayGrid::updateHint);
    connect(m_dataSet, &DataSet::reset, this, &PayGrid::updateHint);
    updateHint();
}

void PayGrid::addColumns()
{
    // The status column is as wide as its longer text in the main window's bold font.
    QFont bold = m_grid->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int statusWidth = 0;
    // Each text gets 10 px of padding, so texts 60 and 85 px wide give a column 95 px wide.
    for (const QString &text : flagTexts())
        statusWidth = qMax(statusWidth, metrics.horizontalAdvance(text) + 10);
    for (const GridColumnDef &def : PayRowDisplay::gridColumns(m_kind == Kind::Expenses)) {
        GridColumn column = GridColumnDefs::toColumn(def);
        if (def.field == QLatin1String("Flags"))
            column.width = statusWidth;
        m_grid->addColumn(column);
    }
}

void PayGrid::addBalanceColumn(Balance balance, Below below)
{
    GridColumn column;
    column.field = balanceField();
    column.title = QStringLiteral("Остаток после платежа");
    column.width = 110;
    column.displayFormat = moneyFormat();
    column.readOnly = true;
    column.visible = false;
    m_grid->addColumn(column);
    m_below = std::move(below);
    // Any other field, a row without NPP, or a balance that returns nothing gives an invalid
    // QVariant, so that cell stays empty.
    m_grid->model()->setValueHandler([this, balance = std::move(balance)](int row, const QString &field) -> QVariant {
        if (field != balanceField())
            return QVariant();
        const QVariant npp = m_dataSet->value(row, QStringLiteral("NPP"));
        if (npp.isNull())
            return QVariant();
        const std::optional<double> value = balance(npp.toInt());
        return value ? QVariant(*value) : QVariant();
    });
}

void PayGrid::updateHint()
{
    m_grid->setHint(PayRowDisplay::ClientDataSetDayDataAfterScroll(*m_dataSet));
}
