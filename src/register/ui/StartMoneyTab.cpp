/*
 * Shows the start-of-day balance pivot in a read-only grid under a caption panel.
 * BuildStartMoneyPivot picks the grid's font from the screen width, has the pivot size its columns
 * with that font's metrics, and then chooses one or two text lines per row. When the pivot reports
 * a new layout, applyLayout replaces the grid's columns and frozen count. showDay only changes the
 * day caption.
 */
#include "StartMoneyTab.h"

#include "CaptionPanel.h"
#include "components/ui/DataGrid.h"
#include "data/DataSet.h"
#include "register/StartMoneyPivot.h"
#include "shell/DaySelection.h"
#include "shell/TDataModuleMySQL.h"
#include "shell/ui/GridColumnDefs.h"
#include "shell/ui/TFormMain.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

StartMoneyTab::StartMoneyTab(TFormMain &form, QWidget *parent)
    : QWidget(parent), m_form(form), m_pivot(new StartMoneyPivot(&form.dataModule()->SQLConnection1(), this))
{
    setObjectName(QStringLiteral("StartMoneyTabContent"));
    m_top = new CaptionPanel(QStringLiteral("LabelTab1Caption"), QStringLiteral("LabelCurDateStart"), this);
    m_grid = new DataGrid(QStringLiteral("DBGridEhStartMoney"), this);
    m_grid->setReadOnly(true);
    m_grid->setDataSet(m_pivot->SQLClientDataSetStartMoney());
    // Each build starts from this font, so a screen that is no longer narrow drops the Arial 8 set
    // earlier.
    m_designFont = m_grid->font();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_top);
    layout->addWidget(m_grid, 1);

    connect(m_pivot, &StartMoneyPivot::layoutChanged, this, &StartMoneyTab::applyLayout);
}

QLabel *StartMoneyTab::LabelTab1Caption() const
{
    return m_top->caption();
}

QLabel *StartMoneyTab::LabelCurDateStart() const
{
    return m_top->day();
}

// An injected width function wins; otherwise the widget's own screen, then the primary screen, and
// 0 when there is none.
int StartMoneyTab::screenWidth() const
{
    if (m_screenWidth)
        return m_screenWidth();
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

void StartMoneyTab::BuildStartMoneyPivot()
{
    const int width = screenWidth();
    // The widths are measured in the font the grid will show, Arial 8 on a narrow screen.
    QFont font = m_designFont;
    if (StartMoneyPivot::isNarrow(width)) {
        // Arial, or a narrow face of its size where Arial is not installed.
        font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                          QStringLiteral("DejaVu Sans Condensed")});
        font.setPointSize(8);
    }
    m_grid->setFont(font);
    // The metrics come from the grid's font after setFont, so the measured widths match the font
    // the grid will actually draw with.
    const QFontMetrics metrics(m_grid->font());
    m_pivot->BuildStartMoneyPivot(
        m_form.session().CurrentDay, width, [&metrics](const QString &text) { return metrics.horizontalAdvance(text); },
        m_form.session().settings.StdPlantName);
    fitRowLines(metrics);
}

void StartMoneyTab::fitRowLines(const QFontMetrics &metrics)
{
    // A second text line only when a branch name does not fit its (word-wrapped) column.
    const DataSet *rows = m_pivot->SQLClientDataSetStartMoney();
    // The room is the first column's width less 8 px, so 120 px gives 112. The loop stops at the
    // first name wider than that; with no columns the room is 0, and any name that is not blank
    // needs two lines.
    const int room = m_grid->columnCount() > 0 ? m_grid->columnWidth(m_grid->columnAt(0).field) - 8 : 0;
    bool wide = false;
    for (int r = 0; r < rows->rowCount() && !wide; ++r)
        wide = metrics.horizontalAdvance(rows->value(r, QStringLiteral("PlantName")).toString().trimmed()) > room;
    m_grid->setRowLines(wide ? 2 : 1);
}

void StartMoneyTab::applyLayout()
{
    const StartMoneyPivot::Layout &layout = m_pivot->layout();
    // The frozen count is cleared before the columns are replaced and set again afterwards, so the
    // old count is never applied to the new column set.
    m_grid->setFrozenCols(0);
    GridColumnDefs::setColumns(*m_grid, layout.columns);
    m_grid->setFrozenCols(layout.frozenColumns);
}

void StartMoneyTab::showDay(const QDate &day)
{
    m_top->day()->setText(DaySelection::dayCaption(day));
}
