/*
 * Assembles the payment details page: header, cash check panel, expense and income grids in tabs,
 * and a bottom bar with branch tabs and the expected end-of-day balance. Edits in either grid are
 * held per row by a PayRowPoster and saved through PayRowSaver only when the row is posted: on the
 * navigator's save, a detail tab change or a main window tab being shown. Picking a branch or
 * toggling forbidden sums updates the main window's DaySelection and reloads the day behind a wait
 * window; DayData signals then refresh the sums and the cash panel.
 */
#include "PayDataTab.h"

#include "GridNavigator.h"
#include "PayDataHeader.h"
#include "PayGrid.h"
#include "PayRowPoster.h"
#include "cashcheck/ui/CashDayPanel.h"
#include "data/SqlError.h"
#include "shell/TDataModuleMySQL.h"
#include "components/ui/GridPositionKeeper.h"
#include "components/ui/ShownText.h"
#include "components/ui/DataGrid.h"
#include "components/ui/GridTableView.h"
#include "data/DataSet.h"
#include "data/DayData.h"
#include "data/PumpMessages.h"
#include "register/DayApproval.h"
#include "register/PayRowDisplay.h"
#include "register/PayRowSaver.h"
#include "shell/DaySelection.h"
#include "shell/ErrorDisplay.h"
#include "shell/ui/TFormMain.h"
#include "shell/ui/TFormWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace {

// The branch tabs at the bottom: 35 pixels each, wider only where the style needs more for a text.
class PlantTabBar : public QTabBar
{
public:
    explicit PlantTabBar(QWidget *parent) : QTabBar(parent)
    {
        setShape(QTabBar::RoundedSouth);
        setExpanding(false);
        setUsesScrollButtons(true);
    }

protected:
    // At least 35 pixels wide; the minimum hint below is the same value, so a tab is not squeezed
    // under its size hint.
    QSize tabSizeHint(int index) const override
    {
        const QSize own = QTabBar::tabSizeHint(index);
        return QSize(qMax(35, own.width()), own.height());
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
};

// Wraps content in a named, margin-free page that has no parent until addTab takes it.
QWidget *page(const QString &name, QWidget *content)
{
    auto *w = new QWidget;
    w->setObjectName(name);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return w;
}

} // namespace

PayDataTab::PayDataTab(TFormMain &form, DayData &dayData, PayRowSaver &saver, DayApproval &approval, QWidget *parent)
    : QWidget(parent), m_form(form), m_dayData(dayData), m_saver(saver), m_approval(approval)
{
    setObjectName(QStringLiteral("PayDataTabContent"));
    m_details = new QTabWidget(this);
    m_details->setObjectName(QStringLiteral("PageControlDetails"));
    // The DataGrid has no parent here; it gets one when page() puts it into a tab page.
    m_expenses = new PayGrid(PayGrid::Kind::Expenses, new DataGrid(QStringLiteral("DBGridEh1")),
                             dayData.ClientDataSetDayData());
    m_income = new PayGrid(PayGrid::Kind::Income, new DataGrid(QStringLiteral("DBGridEhDayIncome")),
                           dayData.ClientDataSetDayIncome());
    m_details->addTab(page(QStringLiteral("TabSheetDetailMinus"), m_expenses->grid()), QStringLiteral("Расходы"));
    m_details->addTab(page(QStringLiteral("TabSheetDetailPlus"), m_income->grid()), QStringLiteral("Поступления"));
    // Index 1 is the income tab added just above.
    m_details->setTabVisible(1, false); // shown with PlusDataTab

    m_header = new PayDataHeader(m_expenses->grid(), dayData.SQLClientDataSetOstatok(), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_cash = new CashDayPanel(this);
    // The callbacks read m_cash each time they run, so the balance column shows the cash panel's
    // latest figures; this needs m_cash created first, as it is just above.
    m_expenses->addBalanceColumn([this](int npp) { return m_cash->balanceAfter(npp); },
                                 [this](int npp) { return m_cash->belowLimit(npp); });
    layout->addWidget(m_header);
    layout->addWidget(m_cash);
    layout->addWidget(m_details, 1);
    layout->addWidget(buildBottom());

    // Both posters must exist before the connects below refer to them.
    m_expensesPoster = wireGrid(m_expenses);
    m_incomePoster = wireGrid(m_income);
    // Choosing the other grid, another tab or the navigator's save ends the edit of a row.
    connect(m_details, &QTabWidget::currentChanged, this, &PayDataTab::postPendingRows);
    connect(&m_form, &TFormMain::tabShown, this, &PayDataTab::postPendingRows);
    connect(DBNavigator1(), &GridNavigator::posted, m_expensesPoster, &PayRowPoster::post);
    // Read-only until the rights of a login allow editing.
    DBGridEh1()->setReadOnly(true);
    DBGridEhDayIncome()->setReadOnly(true);
    applyRights();

    // Wraps a handler so it runs inside ErrorDisplay::guard when the signal fires.
    const auto guarded = [this](void (PayDataTab::*handler)()) {
        return [this, handler] { ErrorDisplay::guard([&] { (this->*handler)(); }); };
    };
    // Filling the selectors at login sends no signal; only the user's choice does.
    connect(ComboBoxPlantName(), &QComboBox::activated, this, guarded(&PayDataTab::ComboBoxPlantNameChange));
    connect(m_plantTabs, &QTabBar::currentChanged, this, guarded(&PayDataTab::TabControlPlantSelectChange));
    connect(CheckBoxShowDisabledSum(), &QCheckBox::clicked, this, guarded(&PayDataTab::CheckBoxShowDisabledSumClick));
    connect(ButApprove(), &QPushButton::clicked, this, guarded(&PayDataTab::ButApproveClick));
    // DayData drives the sum labels and the cash panel; showSums runs once now so the labels start
    // from DayData's current text.
    connect(&m_dayData, &DayData::sumsChanged, this, &PayDataTab::showSums);
    connect(&m_dayData, &DayData::dayLoaded, this, &PayDataTab::refreshCash);
    showSums();
}

QWidget *PayDataTab::buildBottom()
{
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("PanelPayDataBottom"));
    // The branch tabs take all spare width; the balance label keeps at least 140 pixels.
    m_plantTabs = new PlantTabBar(bottom);
    m_plantTabs->setObjectName(QStringLiteral("TabControlPlantSelect"));
    auto *caption = new QLabel(QStringLiteral("Ожидаемый остаток на конец дня:"), bottom);
    m_dayOstatok = ShownText::plain(new QLabel(QStringLiteral("0.00"), bottom));
    m_dayOstatok->setObjectName(QStringLiteral("LabelDayOstatok"));
    QFont sumFont = m_dayOstatok->font();
    sumFont.setPointSize(sumFont.pointSize() + 2);
    m_dayOstatok->setFont(sumFont);
    m_dayOstatok->setMinimumWidth(140);
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(4, 0, 8, 2);
    row->addWidget(m_plantTabs, 1, Qt::AlignTop);
    row->addSpacing(12);
    row->addWidget(caption, 0, Qt::AlignVCenter);
    row->addWidget(m_dayOstatok, 0, Qt::AlignVCenter);
    return bottom;
}

PayRowPoster *PayDataTab::wireGrid(PayGrid *grid)
{
    // The poster saves a row through savePayRow, which picks the provider by the grid's kind.
    auto *poster = new PayRowPoster(grid, [this, grid](int row) { return savePayRow(grid, row); });
    // The edit stays in the row until the row is posted as a whole.
    grid->grid()->setBeforePost([grid, poster](int row, const QString &, const QVariant &) {
        const DataSet *rows = grid->dataSet();
        // A write to a closed set or to a row outside it is refused; otherwise the row is only
        // marked edited and the value is accepted.
        if (!rows->isOpen() || row < 0 || row >= rows->rowCount())
            return false;
        poster->edited(row);
        return true;
    });
    // Reloads after a save (and every other reload) keep the cursor on the same payment.
    new GridPositionKeeper(grid->grid(), {QStringLiteral("PlantPrefix"), QStringLiteral("PAY_DATA"), QStringLiteral("NPP")});
    // A title click in either grid sorts through DBGridEh1TitleClick under ErrorDisplay::guard.
    connect(grid->grid(), &DataGrid::titleClicked, this,
            [this](const QString &field) { ErrorDisplay::guard([&] { DBGridEh1TitleClick(field); }); });
    return poster;
}

void PayDataTab::postPendingRows()
{
    // Expenses post before income inside one guard, so if the expense post throws, the income post
    // is skipped this time.
    ErrorDisplay::guard([this] {
        m_expensesPoster->post();
        m_incomePoster->post();
    });
}

QComboBox *PayDataTab::ComboBoxPlantName() const
{
    return m_header->ComboBoxPlantName;
}

QCheckBox *PayDataTab::CheckBoxShowDisabledSum() const
{
    return m_header->CheckBoxShowDisabledSum;
}

QPushButton *PayDataTab::ButApprove() const
{
    return m_header->ButApprove;
}

QLabel *PayDataTab::LabelCurrentDay() const
{
    return m_header->LabelCurrentDay;
}

QLabel *PayDataTab::LabelIncomeSum() const
{
    return m_header->LabelIncomeSum;
}

GridNavigator *PayDataTab::DBNavigator1() const
{
    return m_header->DBNavigator1;
}

DataGrid *PayDataTab::DBGridEh2() const
{
    return m_header->DBGridEh2;
}

DataGrid *PayDataTab::DBGridEh1() const
{
    return m_expenses->grid();
}

DataGrid *PayDataTab::DBGridEhDayIncome() const
{
    return m_income->grid();
}

void PayDataTab::reloadWithWait()
{
    // A load already running takes the request over when it ends; its wait window stays up.
    std::optional<TFormWait::Scope> wait;
    // The scope lives until this function returns, so the wait window covers the whole
    // reloadQuietly call.
    if (!m_dayData.isLoading())
        wait.emplace();
    m_form.daySelection().reloadQuietly();
}

void PayDataTab::ComboBoxPlantNameChange()
{
    // Runs before the branch is checked, so the approve button follows the combo even when
    // choosePlant refuses the choice.
    m_form.UpdateApproveButton();
    DaySelection selection = m_form.daySelection();
    // When choosePlant returns false, actions and data stay as they are.
    if (!selection.choosePlant(ComboBoxPlantName()->currentIndex()))
        return;
    m_form.updateActions();
    // No reload without a data module or when the selection does not allow it.
    if (m_form.dataModule() && selection.reloadAllowed())
        reloadWithWait();
}

void PayDataTab::TabControlPlantSelectChange()
{
    // The tab index is used as the combo index, so the tabs and the combo must list branches in
    // the same order.
    ComboBoxPlantName()->setCurrentIndex(m_plantTabs->currentIndex());
    PumpMessages();
    // setCurrentIndex does not emit activated, so the change handler is called directly.
    ComboBoxPlantNameChange();
}

void PayDataTab::CheckBoxShowDisabledSumClick()
{
    DaySelection selection = m_form.daySelection();
    selection.setShowForbidden(CheckBoxShowDisabledSum()->isChecked());
    if (m_form.dataModule() && selection.reloadAllowed())
        reloadWithWait();
}

void PayDataTab::ButApproveClick()
{
    // Approves the loaded day data for the branch named in the combo.
    m_approval.ButApproveClick(*m_dayData.ClientDataSetDayData(), ComboBoxPlantName()->currentText());
}

void PayDataTab::DBGridEh1TitleClick(const QString &field)
{
    DataSet *sql = m_dayData.SQLClientDataSetDayData();
    // Before the first day there is nothing to sort; a load under way sets its own order.
    if (field.isEmpty() || sql->commandText().isEmpty() || m_dayData.isLoading())
        return;
    PayRowDisplay::DBGridEh1TitleClick(*sql, m_dayData.ClientDataSetDayData(), field);
}

bool PayDataTab::savePayRow(PayGrid *grid, int row)
{
    // Expenses save against the day data provider, income against the day income provider.
    const DataSet *provider = grid->kind() == PayGrid::Kind::Expenses ? m_dayData.SQLClientDataSetDayData()
                                                                       : m_dayData.SQLClientDataSetDayIncome();
    return m_saver.ClientDataSetDayDataBeforePost(*grid->dataSet(), row, provider);
}

void PayDataTab::jumpToBranch(BranchJump::Source source, const DataSet &rows, int row, const QString &field)
{
    QStringList items;
    for (int i = 0; i < ComboBoxPlantName()->count(); ++i)
        items << ComboBoxPlantName()->itemText(i);
    const auto target = BranchJump::target(source, rows, row, field, items, m_form.session().PlantPrefixList);
    // Without a target the page and the combo stay as they are.
    if (!target)
        return;
    // Shows the payment page when the main window has it, then picks the branch as a user choice
    // would, calling the handler because setCurrentIndex emits no activated.
    if (QWidget *sheet = m_form.tabSheet(QStringLiteral("TabSheetPayData")))
        m_form.PageControl1()->setCurrentWidget(sheet);
    ComboBoxPlantName()->setCurrentIndex(target->comboIndex);
    PumpMessages();
    ComboBoxPlantNameChange();
}

void PayDataTab::showDay(const QDate &day)
{
    LabelCurrentDay()->setText(DaySelection::dayCaption(day));
}

void PayDataTab::branchListsFilled()
{
    QStringList names;
    for (int i = 0; i < ComboBoxPlantName()->count(); ++i)
        names << ComboBoxPlantName()->itemText(i);
    // The saver gets the branch names in combo order; then the combo panel is resized and the
    // approve button updated.
    m_saver.setPlantNames(names);
    m_form.PanelComboBoxResize();
    m_form.UpdateApproveButton();
}

void PayDataTab::applyRights()
{
    // The grids follow the main window's rights table; the navigator's save button follows them.
    DBNavigator1()->button(GridNavigator::Post)->setEnabled(m_form.session().rights.EditPayData);
}

void PayDataTab::showSums()
{
    // Both texts come formatted from DayData.
    LabelIncomeSum()->setText(m_dayData.incomeSumText());
    m_dayOstatok->setText(m_dayData.dayOstatokText());
}

void PayDataTab::refreshCash()
{
    const Session &session = m_form.session();
    // Without a data module the panel is cleared instead of refreshed.
    if (m_form.dataModule()) {
        try {
            m_cash->refresh(m_form.dataModule()->SQLConnection1(), session.CurrentDay, session.CurrentPlantPrefix);
        } catch (const SqlError &) {
            // The check's figures are an addition to the day: the day shows without them.
        }
    } else {
        m_cash->clear();
    }
    // The balance column shows only while the cash panel is active; the repaint is needed because
    // its values come from m_cash rather than the data set, so no data change redraws them.
    DBGridEh1()->setColumnVisible(PayGrid::balanceField(), m_cash->active());
    DBGridEh1()->view()->viewport()->update();
}
