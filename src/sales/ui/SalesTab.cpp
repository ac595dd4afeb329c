/*
 * Builds the sales tab: a top strip with the interval link and the link to the per-day view, then
 * three panels (summary, one branch's customers, per-day), and ShowSalesMode keeps only the panel
 * matching SalesViews::SalesViewMode visible. The mode, the sorting and the data sets live in the
 * shared SalesViews. The tab reads and sets them, asks the views or their report to load, then
 * recalculates grid footers. install wires the tab into the main form: print actions, the tool bar
 * print button, the graph window and the day-selection refresh. Each widget click runs inside
 * ErrorDisplay::guard, and applyInterval, the summary cell click and the per-day reload check
 * m_computing first, so a click while the wait window is up is dropped.
 */
#include "SalesTab.h"

#include "TFormSalesGraph.h"
#include "components/ui/DataGrid.h"
#include "data/DataSet.h"
#include "printing/ui/PrintDBGridEh.h"
#include "printing/ui/PrintableView.h"
#include "sales/SalesReport.h"
#include "sales/SalesViews.h"
#include "shell/DayViewState.h"
#include "shell/ErrorDisplay.h"
#include "shell/TDataModuleMySQL.h"
#include "shell/ui/GridColumnDefs.h"
#include "shell/ui/LinkLabel.h"
#include "shell/ui/ModalRunner.h"
#include "shell/ui/TFormBudgetInterval.h"
#include "shell/ui/TFormMain.h"
#include "shell/ui/TFormWait.h"
#include "data/ComputationGuard.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Navy is both the footer colour of every grid and the colour of a customer row whose debt level
// is Normal.
const QColor Navy(0x00, 0x00, 0x80);
const QColor Orange(255, 153, 0);

// PlainText makes the label show its text literally, so a branch name taken from the data set is
// never read as rich text.
QLabel *plainLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Setup shared by all three grids: read-only, yellow and navy footer colours, one text line per
// row.
DataGrid *makeGrid(const QString &name, QWidget *parent)
{
    auto *grid = new DataGrid(name, parent);
    grid->setReadOnly(true);
    grid->setFooterColors(QColor(Qt::yellow), Navy);
    grid->setRowLines(1);
    return grid;
}

// An empty widget carrying an object name; the callers give it a layout.
QWidget *panel(const QString &name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    return w;
}

} // namespace

// beep is a replaceable function that applyInterval calls when a recomputation throws; here it
// defaults to the system beep.
SalesTab::SalesTab(SalesViews &views, QWidget *parent) : QWidget(parent), m_views(views)
{
    setObjectName(QStringLiteral("SalesTabContent"));
    beep = [] { QApplication::beep(); };
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(buildTop());
    // The three panels share stretch 1, but only one is visible at a time, so the visible one
    // takes the whole height.
    box->addWidget(buildSvod(), 1);
    box->addWidget(buildPlant(), 1);
    box->addWidget(buildMonth(), 1);
    // The interval label is rewritten whenever the views emit intervalLabelChanged, and also
    // directly after a branch click.
    connect(&m_views, &SalesViews::intervalLabelChanged, this, &SalesTab::UpdateSaleIntervalLabel);
    // Applies the mode the views already hold. bindPrintAction is still empty at this point, so no
    // print button is bound until install sets it.
    ShowSalesMode();
}

QWidget *SalesTab::buildTop()
{
    m_top = panel(QStringLiteral("PanelSaleTop"), this);
    auto *row = new QHBoxLayout(m_top);
    row->setContentsMargins(6, 6, 6, 6);
    QFont f = font();
    f.setPixelSize(16);
    f.setBold(true);
    auto *caption = plainLabel(QStringLiteral("LabelSaleCaption"), QStringLiteral("Объемы отгрузки и оплаты "), m_top);
    caption->setFont(f);
    // The prompt text stays until UpdateSaleIntervalLabel replaces it with the views'
    // intervalLabel().
    m_interval = new LinkLabel(QStringLiteral("LabelSaleInterval"), m_top);
    m_interval->setTextFormat(Qt::PlainText);
    m_interval->setText(QStringLiteral("выберите интервал отчета"));
    m_interval->setToolTip(QStringLiteral("Нажмите левой кнопкой мыши для выбора другого периода"));
    QFont lf = m_interval->font();
    lf.setPixelSize(16);
    lf.setBold(true);
    m_interval->setFont(lf);
    m_goMonth = new LinkLabel(QStringLiteral("LabelGoSalesMonthMode"), m_top);
    m_goMonth->setText(QStringLiteral("расшифровка за каждый день"));
    m_goMonth->setToolTip(QStringLiteral("Отчет об объемах отгрузки за каждый день по всем филиалам"));
    row->addWidget(caption);
    row->addWidget(m_interval);
    row->addStretch(1);
    row->addWidget(m_goMonth);

    // The interval link opens the interval dialog, and the second link switches to the per-day
    // view and loads it.
    connect(m_interval, &LinkLabel::clicked, this, [this] { ErrorDisplay::guard([this] { LabelSaleIntervalClick(); }); });
    connect(m_goMonth, &LinkLabel::clicked, this, [this] { ErrorDisplay::guard([this] { LabelGoSalesMonthModeClick(); }); });
    return m_top;
}

QWidget *SalesTab::buildSvod()
{
    m_svodPanel = panel(QStringLiteral("PanelSalesSvod"), this);
    auto *box = new QVBoxLayout(m_svodPanel);
    box->setContentsMargins(0, 0, 0, 0);
    m_svodGrid = makeGrid(QStringLiteral("DBGridEhSalesSvod"), m_svodPanel);
    // The summary grid shows the views' summary data set directly. Sorting it goes through
    // svodTitleClick followed by LoadSalesSvod.
    m_svodGrid->setDataSet(m_views.SQLClientDataSetSalesSvod());
    QFont link(QStringLiteral("Times New Roman"));
    link.setStyleHint(QFont::Serif);
    link.setBold(true);
    link.setUnderline(true);
    for (const GridColumnDef &def : SalesViews::svodColumns()) {
        GridColumn column = GridColumnDefs::toColumn(def);
        // The branch column is drawn blue, bold and underlined in a serif font so that it reads as
        // a link, because a click on it opens that branch's customers in
        // DBGridEhSalesSvodCellClick.
        if (def.field == QLatin1String("Филиал")) {
            column.textColor = QColor(0, 0, 0xFF);
            column.font = link;
        }
        m_svodGrid->addColumn(column);
    }
    m_svodGrid->setFrozenCols(1);
    box->addWidget(m_svodGrid);

    m_svodMenu = new QMenu(m_svodGrid);
    m_svodMenu->setObjectName(QStringLiteral("PopupMenuSvodSales"));
    QAction *graph = m_svodMenu->addAction(QStringLiteral("Графики отгрузки и оплаты"));
    graph->setObjectName(QStringLiteral("CmdShowSvodGraph"));
    // The pie chart item is added but hidden, so the popup shows only the graph command.
    m_svodMenu->addAction(QStringLiteral("Круговая диаграмма"))->setVisible(false);
    m_svodGrid->setPopupMenu(m_svodMenu);

    connect(graph, &QAction::triggered, this, [this] { ErrorDisplay::guard([this] { CmdShowSvodGraphClick(); }); });
    // row and field are captured by value, because the guarded lambda runs after the signal's
    // arguments may be gone.
    connect(m_svodGrid, &DataGrid::cellClicked, this, [this](int row, const QString &field) {
        ErrorDisplay::guard([this, row, field] { DBGridEhSalesSvodCellClick(row, field); });
    });
    connect(m_svodGrid, &DataGrid::titleClicked, this,
            [this](const QString &field) { ErrorDisplay::guard([this, field] { DBGridEhSalesSvodTitleClick(field); }); });
    return m_svodPanel;
}

QWidget *SalesTab::buildPlant()
{
    m_plantPanel = panel(QStringLiteral("PanelSaleslPlant"), this);
    auto *box = new QVBoxLayout(m_plantPanel);
    box->setContentsMargins(0, 0, 0, 0);
    auto *head = panel(QStringLiteral("Panel11"), m_plantPanel);
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(6, 2, 6, 2);
    m_plantName = plainLabel(QStringLiteral("Label_hk_name"), QString(), head);
    QFont f = m_plantName->font();
    f.setPixelSize(16);
    f.setBold(true);
    m_plantName->setFont(f);
    auto *back = new QPushButton(QStringLiteral("Вернуться к сводному отчету"), head);
    back->setObjectName(QStringLiteral("ButReturnToSvodSales"));
    row->addWidget(m_plantName);
    row->addStretch(1);
    row->addWidget(back);
    box->addWidget(head);

    m_plantGrid = makeGrid(QStringLiteral("DBGridEhSalesPlant"), m_plantPanel);
    // The grid is bound to ClientDataSetSalesPlant, not to the query data set. ShowSalesMode
    // closes both of them when the tab returns to the summary.
    m_plantGrid->setDataSet(m_views.ClientDataSetSalesPlant());
    for (const GridColumnDef &def : SalesViews::plantColumns())
        m_plantGrid->addColumn(GridColumnDefs::toColumn(def));
    m_plantGrid->setFrozenCols(1);
    m_plantGrid->setSelectionEnabled(false);
    // The field argument is ignored, so every cell of a customer row gets the same colour from
    // plantRowColor.
    m_plantGrid->setFontColorHandler([this](int row, const QString &) { return plantRowColor(row); });
    GridColumnDefs::hintFullText(*m_plantGrid, {QStringLiteral("CustomerName")});
    box->addWidget(m_plantGrid, 1);

    m_plantMenu = new QMenu(m_plantGrid);
    m_plantMenu->setObjectName(QStringLiteral("PopupMenuPlantSales"));
    QAction *graph = m_plantMenu->addAction(QStringLiteral("Графики отгрузки и оплаты"));
    graph->setObjectName(QStringLiteral("CmdPlantSalesGraph"));
    m_plantMenu->addAction(QStringLiteral("Круговая диаграмма"))->setVisible(false);
    m_plantGrid->setPopupMenu(m_plantMenu);

    connect(graph, &QAction::triggered, this, [this] { ErrorDisplay::guard([this] { CmdPlantSalesGraphClick(); }); });
    connect(back, &QPushButton::clicked, this, [this] { ErrorDisplay::guard([this] { ButReturnToSvodSalesClick(); }); });
    connect(m_plantGrid, &DataGrid::titleClicked, this,
            [this](const QString &field) { ErrorDisplay::guard([this, field] { DBGridEhSalesPlantTitleClick(field); }); });
    return m_plantPanel;
}

QWidget *SalesTab::buildMonth()
{
    m_monthPanel = panel(QStringLiteral("PanelSalesMonth"), this);
    auto *box = new QVBoxLayout(m_monthPanel);
    box->setContentsMargins(0, 0, 0, 0);
    // The placeholder stays until loadMonth or applyInterval writes the report's caption.
    m_target = plainLabel(QStringLiteral("LabelSalesTarget"), QStringLiteral("Вес отгрузки в тоннах период не выбран"),
                          m_monthPanel);
    m_target->setAlignment(Qt::AlignCenter);
    QFont f = m_target->font();
    f.setPixelSize(16);
    f.setBold(true);
    m_target->setFont(f);
    box->addWidget(m_target);

    auto *bar = panel(QStringLiteral("Panel12"), m_monthPanel);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 2, 6, 2);
    auto *back = new QPushButton(QStringLiteral("Вернуться к сводному отчету"), bar);
    back->setObjectName(QStringLiteral("BitBtn1"));
    auto *reload = new QPushButton(QStringLiteral("Обновить"), bar);
    reload->setObjectName(QStringLiteral("ButReload"));
    // The reload button is kept so that ButReloadClick can disable it while a load runs.
    m_reload = reload;
    m_shipCount = new QRadioButton(QStringLiteral("Вес отгрузки"), bar);
    m_shipCount->setObjectName(QStringLiteral("RadioButtonShipCount"));
    m_shipSum = new QRadioButton(QStringLiteral("Сумма отгрузки"), bar);
    m_shipSum->setObjectName(QStringLiteral("RadioButtonShipSum"));
    m_paySum = new QRadioButton(QStringLiteral("Сумма оплаты"), bar);
    m_paySum->setObjectName(QStringLiteral("RadioButtonPaySum"));
    // Weight is checked at the start, which matches the ShipCount default in loadMonth.
    m_shipCount->setChecked(true);
    // The group keeps the three measures mutually exclusive, and loadMonth reads whichever one is
    // checked.
    auto *group = new QButtonGroup(bar);
    for (QRadioButton *b : {m_shipCount, m_shipSum, m_paySum})
        group->addButton(b);
    row->addWidget(back);
    row->addWidget(reload);
    row->addSpacing(20);
    row->addWidget(m_shipCount);
    row->addWidget(m_shipSum);
    row->addWidget(m_paySum);
    row->addStretch(1);
    box->addWidget(bar);

    m_monthGrid = makeGrid(QStringLiteral("DBGridEh3"), m_monthPanel);
    // The per-day grid is bound to the report's own data set, which LoadSalesMonth fills.
    m_monthGrid->setDataSet(m_views.report().SQLClientDataSetSalesMonth());
    for (const GridColumnDef &def : SalesViews::monthColumns()) {
        GridColumn column = GridColumnDefs::toColumn(def);
        // PAY_DATE is centred and Total keeps a normal title, while every other column gets a
        // vertical title.
        if (def.field == QLatin1String("PAY_DATE"))
            column.alignment = Qt::AlignHCenter;
        else if (def.field != QLatin1String("Total"))
            column.verticalTitle = true;
        m_monthGrid->addColumn(column);
    }
    box->addWidget(m_monthGrid, 1);

    connect(back, &QPushButton::clicked, this, [this] { ErrorDisplay::guard([this] { ButReturnToSvodSalesClick(); }); });
    connect(reload, &QPushButton::clicked, this, [this] { ErrorDisplay::guard([this] { ButReloadClick(); }); });
    // Clicking a measure reloads at once, so the grid always shows the measure that is checked.
    for (QRadioButton *b : {m_shipCount, m_shipSum, m_paySum})
        connect(b, &QRadioButton::clicked, this, [this] { ErrorDisplay::guard([this] { ButReloadClick(); }); });
    return m_monthPanel;
}

SalesTab *SalesTab::install(TFormMain &form)
{
    // Without a data module no views or tab are made and null is returned, so callers must check
    // the result.
    if (!form.dataModule())
        return nullptr;
    // The views are parented to the form, so they live as long as the form does.
    auto *views = new SalesViews(&form.dataModule()->SQLConnection1(), form.session(), form.dayViews(), &form);
    auto *tab = new SalesTab(*views);
    form.installTabContent(QStringLiteral("TabSheetSales"), tab);
    for (DataGrid *grid : {tab->m_svodGrid, tab->m_plantGrid, tab->m_monthGrid})
        GridColumnDefs::keepWidths(form.gridLayouts(), grid);
    // The print button follows the mode while the tab is on show; a day selection made on another
    // tab leaves that tab's print action on the button.
    tab->bindPrintAction = [&form](const QString &name) {
        if (form.PageControl1()->currentWidget() != form.tabSheet(QStringLiteral("TabSheetSales")))
            return;
        if (QAction *action = form.action(name))
            form.ToolButton2()->setDefaultAction(action);
    };
    // Showing the sales tab rebinds the print button to the current mode's action, which covers a
    // mode change made while another tab was on show.
    QObject::connect(&form, &TFormMain::tabShown, tab, [tab](const QString &name) {
        if (name == QLatin1String("TabSheetSales"))
            tab->bindModePrintAction();
    });
    // The graph dialog lives on the stack and is destroyed once the modal run returns, so every
    // menu click builds a fresh window.
    tab->openGraph = [&form](const SalesGraphInputs &inputs) {
        TFormSalesGraph graph(&form.dataModule()->SQLConnection1(), inputs, &form);
        graph.setWindowState(Qt::WindowMaximized);
        ModalRunner::exec(graph);
    };
    // The day selection has set the interval to the month up to the day: count its sales days and
    // re-arrange the panels; the report is computed only when the user confirms an interval.
    form.dayRefreshers().add(DaySelection::Refresh::SalesMode, [views, tab] {
        views->countDays();
        tab->ShowSalesMode();
    });
    tab->declarePrints(form);
    return tab;
}

void SalesTab::declarePrints(TFormMain &form)
{
    struct Report {
        const char *component;
        DataGrid *grid;
        const char *heading;
        const char *action;
        bool branch; // the customers' branch goes into the heading
    };
    // The rows follow the mode order: summary, customers, per-day.
    const Report reports[] = {
        {"PrintDBGridEhSalesSvod", m_svodGrid, "Сводный отчет по продажам ОАО \"КОЛОБРА\"", "ActionPrintSalesSvod", false},
        {"PrintDBGridEhSalesPlant", m_plantGrid, "Отчет по клиентам филиала [PlantName]", "ActionPrintSalesPlant", true},
        {"PrintDBGridEhSalesMonth", m_monthGrid, "Очет по продажам за каждый день", "ActionPrintSalesMonth", false},
    };
    for (const Report &r : reports) {
        PrintDBGridEh *c = PrintableView::component(form, QString::fromLatin1(r.component), r.grid, 1);
        c->options().fitToPageWidth = true;
        // The heading and the [DateInterval] macro form the print title, and the macros are filled
        // in by the lambda below each time a print runs.
        c->setTitleTemplate(PrintableView::titleHtml(
            {{QString::fromUtf8(r.heading), 18}, {QStringLiteral("[DateInterval]"), 18}}));
        const bool branch = r.branch;
        // The lambda reads the label texts when the action fires, so a print shows the interval
        // and branch on screen at that moment, not those at declaration.
        PrintableView::onAction(form.action(QString::fromLatin1(r.action)), form, [this, c, branch] {
            PrintMacroList macros{{QStringLiteral("[DateInterval]"), m_interval->text()}};
            if (branch)
                macros.append(qMakePair(QStringLiteral("[PlantName]"), m_plantName->text()));
            return PrintableView::Print{c, macros, {}, QPageLayout::Landscape};
        });
    }
}

void SalesTab::ShowSalesMode()
{
    const int mode = m_views.SalesViewMode;
    m_svodPanel->setVisible(mode == SalesViews::Svod);
    m_plantPanel->setVisible(mode == SalesViews::Plant);
    m_monthPanel->setVisible(mode == SalesViews::Month);
    // Going back to the summary closes both customer data sets, so no rows of the previous branch
    // remain. The next branch click loads them again through LoadSalesPlant.
    if (mode == SalesViews::Svod) {
        m_views.ClientDataSetSalesPlant()->close();
        m_views.SQLDataSetSalesPlant()->close();
    }
    bindModePrintAction();
}

void SalesTab::bindModePrintAction()
{
    // The array index equals the Mode value: mode 1 (Plant), for example, binds
    // "ActionPrintSalesPlant". The range check and the empty-function check skip binding for an
    // unknown mode or before install.
    static const char *actions[] = {"ActionPrintSalesSvod", "ActionPrintSalesPlant", "ActionPrintSalesMonth"};
    const int mode = m_views.SalesViewMode;
    if (bindPrintAction && mode >= 0 && mode <= 2)
        bindPrintAction(QLatin1String(actions[mode]));
}

void SalesTab::UpdateSaleIntervalLabel()
{
    m_interval->setText(m_views.intervalLabel());
}

void SalesTab::LabelSaleIntervalClick()
{
    // An existing shared dialog is reused; otherwise a temporary one is created and freed by the
    // unique_ptr when the function returns.
    TFormBudgetInterval *dialog = TFormBudgetInterval::instance();
    std::unique_ptr<TFormBudgetInterval> own;
    if (!dialog) {
        own = std::make_unique<TFormBudgetInterval>(window());
        dialog = own.get();
    }
    dialog->setInterval(m_views.state().SalesIntervalStart, m_views.state().SalesIntervalStop);
    dialog->setWindowTitle(QStringLiteral("Интервал просмотра данных по продажам"));
    // A cancelled dialog leaves the interval, the report and the views untouched.
    if (ModalRunner::exec(*dialog) != QDialog::Accepted)
        return;
    applyInterval(dialog->startDate(), dialog->stopDate());
}

void SalesTab::applyInterval(const QDate &start, const QDate &stop)
{
    // The wait window pumps events, so a second confirm could arrive while the first computation
    // is still running. It is dropped here.
    if (m_computing)
        return;
    const ComputationGuard busy(m_computing);
    // setInterval runs outside the try, so its errors reach the caller's ErrorDisplay::guard,
    // while failures of recompute only beep.
    m_views.setInterval(start, stop);
    TFormWait::Scope wait;
    try {
        m_views.recompute();
        // The per-day caption is refreshed only when that view is visible. Otherwise loadMonth
        // writes it when the view is next opened.
        if (m_views.SalesViewMode == SalesViews::Month)
            m_target->setText(m_views.report().salesTargetCaption());
        m_plantGrid->recalcFooters();
        m_monthGrid->recalcFooters();
    } catch (...) {
        if (beep)
            beep();
    }
}

void SalesTab::DBGridEhSalesSvodCellClick(int row, const QString &field)
{
    // Only clicks on the branch column of a real row count, and none while another computation
    // runs.
    if (field != QStringLiteral("Филиал") || row < 0 || m_computing)
        return;
    const ComputationGuard busy(m_computing);
    const DataSet *svod = m_views.SQLClientDataSetSalesSvod();
    // The branch name is written before the prefix is checked, so a row with an empty SENDPREFIX
    // changes the label but leaves the summary on show.
    m_plantName->setText(svod->value(row, QStringLiteral("Филиал")).toString());
    m_views.SalesPlantPrefix = svod->value(row, QStringLiteral("SENDPREFIX")).toString();
    if (m_views.SalesPlantPrefix.isEmpty())
        return;
    // The mode switches before loading, so the customer panel appears even if the load then fails
    // quietly.
    m_views.SalesViewMode = SalesViews::Plant;
    ShowSalesMode();
    TFormWait::Scope wait;
    try {
        UpdateSaleIntervalLabel();
        m_views.LoadSalesPlant();
        m_plantGrid->recalcFooters();
    } catch (...) {
        // Opening the customer view fails quietly.
    }
}

void SalesTab::ButReturnToSvodSalesClick()
{
    m_views.SalesViewMode = SalesViews::Svod;
    ShowSalesMode();
}

void SalesTab::LabelGoSalesMonthModeClick()
{
    m_views.SalesViewMode = SalesViews::Month;
    ShowSalesMode();
    // Entering the per-day view loads it at once with the checked measure.
    ButReloadClick();
}

void SalesTab::loadMonth()
{
    // The measure follows the checked radio button and falls back to ShipCount when neither of the
    // other two is checked.
    SalesReport::Measure measure = SalesReport::ShipCount;
    if (m_shipSum->isChecked())
        measure = SalesReport::ShipSum;
    else if (m_paySum->isChecked())
        measure = SalesReport::PaySum;
    m_views.report().setMeasure(measure);
    // The caption is set before the load, so a failed load still leaves the caption of the new
    // measure.
    m_target->setText(m_views.report().monthCaption());
    m_views.report().LoadSalesMonth();
    m_monthGrid->recalcFooters();
}

void SalesTab::ButReloadClick()
{
    if (m_computing)
        return;
    const ComputationGuard busy(m_computing);
    m_reload->setEnabled(false);
    // The scope guard re-enables the reload button on every exit, including when loadMonth throws.
    const auto enable = qScopeGuard([this] { m_reload->setEnabled(true); });
    TFormWait::Scope wait;
    try {
        loadMonth();
    } catch (...) {
        // The per-day view's reload fails quietly.
    }
}

void SalesTab::DBGridEhSalesSvodTitleClick(const QString &field)
{
    // svodTitleClick returns false for an empty field, and then nothing is reloaded.
    if (m_views.svodTitleClick(field))
        m_views.LoadSalesSvod();
}

void SalesTab::DBGridEhSalesPlantTitleClick(const QString &field)
{
    if (!m_views.plantTitleClick(field))
        return;
    m_views.LoadSalesPlant();
    m_plantGrid->recalcFooters();
}

QColor SalesTab::plantRowColor(int row) const
{
    const DataSet *ds = m_views.ClientDataSetSalesPlant();
    // The row's OutDebet and AvShipSum give the debt level: Orange and Red get their own colours,
    // and Normal falls through to Navy.
    switch (SalesViews::debtLevel(ds->value(row, QStringLiteral("OutDebet")), ds->value(row, QStringLiteral("AvShipSum")))) {
    case SalesViews::DebtLevel::Orange: return Orange;
    case SalesViews::DebtLevel::Red: return QColor(Qt::red);
    case SalesViews::DebtLevel::Normal: break;
    }
    return Navy;
}

void SalesTab::CmdShowSvodGraphClick()
{
    // No graph opens before install sets openGraph, nor while the summary is closed or empty,
    // since the graph inputs come from its current row.
    if (openGraph && m_views.SQLClientDataSetSalesSvod()->isOpen() && !m_views.SQLClientDataSetSalesSvod()->isEmpty())
        openGraph(m_views.svodGraphInputs());
}

void SalesTab::CmdPlantSalesGraphClick()
{
    // The customer graph follows the same rule, using the customer data set.
    if (openGraph && m_views.ClientDataSetSalesPlant()->isOpen() && !m_views.ClientDataSetSalesPlant()->isEmpty())
        openGraph(m_views.plantGraphInputs());
}
