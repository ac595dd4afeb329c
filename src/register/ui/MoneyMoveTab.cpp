/*
 * Lays out the day movement tab: a caption panel above a read-only grid on the MoneyMove view's
 * data set, plus one computed column flagging branches whose day changed after approval.
 * RefreshMoneyMove reloads the view for the session's current day, then refreshes the set of
 * changed branches that the column's value handler reads.
 */
#include "MoneyMoveTab.h"

#include "CaptionPanel.h"
#include "cashcheck/ApprovalPrint.h"
#include "data/DataSet.h"
#include "data/SqlError.h"
#include "components/ui/DataGrid.h"
#include "register/MoneyMove.h"
#include "shell/DaySelection.h"
#include "shell/TDataModuleMySQL.h"
#include "shell/ui/GridColumnDefs.h"
#include "shell/ui/TFormMain.h"

#include <QLabel>
#include <QVBoxLayout>

MoneyMoveTab::MoneyMoveTab(TFormMain &form, QWidget *parent)
    : QWidget(parent), m_form(form), m_view(new MoneyMove(&form.dataModule()->SQLConnection1(), this))
{
    setObjectName(QStringLiteral("MoneyMoveTabContent"));
    m_top = new CaptionPanel(QStringLiteral("LabelTab2Caption"), QStringLiteral("LabelCurDateDay"), this);
    m_grid = new DataGrid(QStringLiteral("DBGridEhMoneyMove"), this);
    m_grid->setReadOnly(true);
    m_grid->setDataSet(m_view->SQLClientDataSetPayIncome());
    QVector<GridColumnDef> columns = MoneyMove::columns(form.session().settings.StdPlantName);
    // Room for a branch's short name and for eight-digit sums under two-line titles.
    for (GridColumnDef &c : columns)
        c.width = c.field == QLatin1String("PlantName") ? 150 : 110;
    GridColumnDefs::setColumns(*m_grid, columns);
    // The mark of a branch whose day changed after it was approved (with cash checks only).
    GridColumn mark;
    mark.field = QStringLiteral("ApprovalMark");
    mark.title = QStringLiteral("Утверждение");
    mark.width = 190;
    mark.visible = false;
    mark.textColor = QColor(0xb0, 0, 0);
    m_grid->addColumn(mark);
    // ApprovalMark is not a field of the data set: the handler supplies it from m_changed by the
    // row's trimmed PlantPrefix and gives an empty variant for every other field.
    m_grid->model()->setValueHandler([this](int row, const QString &field) -> QVariant {
        if (field != QLatin1String("ApprovalMark"))
            return QVariant();
        const QString prefix = m_view->SQLClientDataSetPayIncome()->value(row, QStringLiteral("PlantPrefix")).toString();
        return m_changed.contains(prefix.trimmed()) ? QVariant(ApprovalPrint::changedCaption()) : QVariant();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_top);
    layout->addWidget(m_grid, 1);
}

QLabel *MoneyMoveTab::LabelTab2Caption() const
{
    return m_top->caption();
}

QLabel *MoneyMoveTab::LabelCurDateDay() const
{
    return m_top->day();
}

void MoneyMoveTab::RefreshMoneyMove()
{
    // Errors of the view reload propagate; only the approval lookup below is caught.
    m_view->RefreshMoneyMove(m_form.session().CurrentDay);
    try {
        m_changed = ApprovalPrint::changedBranches(m_form.dataModule()->SQLConnection1(), m_form.session().CurrentDay);
    } catch (const SqlError &) {
        m_changed.clear(); // the movement shows without the marks
    }
    // The mark column shows only when at least one branch changed.
    m_grid->setColumnVisible(QStringLiteral("ApprovalMark"), !m_changed.isEmpty());
}

void MoneyMoveTab::showDay(const QDate &day)
{
    m_top->day()->setText(DaySelection::dayCaption(day));
}
