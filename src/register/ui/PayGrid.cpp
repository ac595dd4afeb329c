#include "PayGrid.h"

#include "components/ui/DataGrid.h"
#include "data/DataSet.h"
#include "register/PayRowDisplay.h"

PayGrid::PayGrid(Kind kind, DataGrid *grid, DataSet *dataSet)
    : QObject(grid), m_kind(kind), m_grid(grid), m_dataSet(dataSet)
{
    m_grid->setDataSet(dataSet);
    m_grid->setEnterMovesNext(true);
    m_grid->setTextColor(QColor(0, 0, 128));
    addColumns();

    m_grid->setFontColorHandler([this](int row, const QString &field) {
        const bool focused = row == m_grid->currentRow()
                             && field.compare(m_grid->currentField(), Qt::CaseInsensitive) == 0;
        const auto colour = PayRowDisplay::DBGridEh1DrawColumnCell(
            focused, m_dataSet->value(row, QStringLiteral("ApproveTime")), m_dataSet->value(row, QStringLiteral("Flags")));
        return QColor::fromRgba(PayRowDisplay::argb(colour));
    });

    connect(m_dataSet, &DataSet::cursorMoved, this, &PayGrid::updateHint);
    connect(m_dataSet, &DataSet::reset, this, &PayGrid::updateHint);
    updateHint();
}

void PayGrid::addColumns()
{
    const bool expenses = m_kind == Kind::Expenses;
    m_grid->addColumn({.field = QStringLiteral("NPP"), .title = QStringLiteral("№ п/п"), .width = 41, .readOnly = true});
    m_grid->addColumn({.field = QStringLiteral("KOMU"),
                       .title = expenses ? QStringLiteral("Поставщики и подрядчики") : QStringLiteral("Источник поступления"),
                       .width = 177,
                       .readOnly = true});
    m_grid->addColumn({.field = QStringLiteral("KindCode"),
                       .title = expenses ? QStringLiteral("Статья затрат") : QStringLiteral("Статья дохода"),
                       .width = 99});
    m_grid->addColumn({.field = QStringLiteral("SUBJECT"),
                       .title = QStringLiteral("За что"),
                       .width = 264,
                       .readOnly = true,
                       .footer = FooterKind::Text,
                       .footerText = QStringLiteral("Итого за день")});
    m_grid->addColumn({.field = QStringLiteral("PAY_SUM"),
                       .title = QStringLiteral("Сумма"),
                       .width = 142,
                       .displayFormat = moneyFormat(),
                       .readOnly = true,
                       .footer = FooterKind::Sum});
    m_grid->addColumn({.field = QStringLiteral("BANK"), .title = QStringLiteral("Банк"), .width = 109, .readOnly = true});
    // The status column is as wide as its longer text in the main window's bold font.
    QFont bold = m_grid->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int statusWidth = 0;
    for (const QString &text : flagTexts())
        statusWidth = qMax(statusWidth, metrics.horizontalAdvance(text) + 10);
    m_grid->addColumn({.field = QStringLiteral("Flags"),
                       .title = QStringLiteral("Статус"),
                       .width = statusWidth,
                       .pickList = PickList{flagTexts(), {0, 1}},
                       .widthInPixels = true});
    m_grid->addColumn({.field = QStringLiteral("LastWriter"), .title = QStringLiteral("Автор изменений"), .width = 100});
    m_grid->addColumn({.field = QStringLiteral("ApproveTime"),
                       .title = QStringLiteral("Время утверждения"),
                       .visible = false,
                       .readOnly = true});
}

void PayGrid::updateHint()
{
    m_grid->setHint(PayRowDisplay::ClientDataSetDayDataAfterScroll(*m_dataSet));
}
