/*
 * A modal window computes balance dynamics for a date interval and one branch, or for all
 * branches, then shows the computed rows in a grid and three charts. The branch selector's items
 * are kept index-aligned with m_prefixes, whose entry 0 is an empty prefix for "all branches". A
 * computation first detaches the grid and charts (detach), replaces m_dynamics with a fresh
 * BalanceDynamics, runs compute, and only on success rebinds everything to ClientDataSetGraph
 * (attach). The m_computing flag blocks a second run, a reset through prepare, and closing the
 * window until the run ends. A context menu on the tab bar and on two of the charts acts on the
 * chart of the current tab.
 */
#include "TFormStartCheck.h"

#include "ChartPrint.h"
#include "DynamicsCharts.h"
#include "analysis/BalanceDynamics.h"
#include "components/ui/DataGrid.h"
#include "data/ComputationGuard.h"
#include "data/DataSet.h"
#include "data/PumpMessages.h"
#include "shell/ErrorDisplay.h"
#include "shell/MessageService.h"
#include "shell/Session.h"

#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Display format shared by all money columns in the grid.
const QString Amount = QStringLiteral("### ### ### ###");
// Background colour of the two difference columns, Delta and WorkRez.
const QColor MoneyGreen(0xC0, 0xDC, 0xC0);
// Points of the balance chart on one page.
constexpr int BalancePointsPerPage = 90;
} // namespace

TFormStartCheck::TFormStartCheck(Connection &connection, const Session &session, DataSet &plantList, QWidget *parent)
    : QDialog(parent), m_connection(connection), m_session(session), m_plantList(plantList),
      m_graph(new DataSet(&connection, QStringLiteral("ClientDataSetGraph"), this))
{
    setObjectName(QStringLiteral("FormStartCheck"));
    setWindowTitle(QStringLiteral("Динамика изменения остатков"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    m_start = new QDateEdit(this);
    m_start->setObjectName(QStringLiteral("DateTimePickerStart"));
    m_stop = new QDateEdit(this);
    m_stop->setObjectName(QStringLiteral("DateTimePickerStop"));
    for (QDateEdit *edit : {m_start, m_stop}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    m_plantFilter = new QComboBox(this);
    m_plantFilter->setObjectName(QStringLiteral("ComboBoxPlantFilter"));
    m_plantFilter->setMaxVisibleItems(16);
    m_plantFilter->setMinimumContentsLength(30);
    m_calc = new QPushButton(QStringLiteral("Обновить таблицу и графики"), this);
    m_calc->setObjectName(QStringLiteral("ButCalcStartCheck"));
    m_calc->setToolTip(QStringLiteral("Рассчитать суммы"));
    m_calc->setDefault(true);
    auto *closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton->setObjectName(QStringLiteral("BitBtn1"));

    auto *top = new QHBoxLayout();
    top->addWidget(new QLabel(QStringLiteral("Начало периода:"), this));
    top->addWidget(m_start);
    top->addWidget(new QLabel(QStringLiteral("Конец периода:"), this));
    top->addWidget(m_stop);
    top->addWidget(new QLabel(QStringLiteral("Филиал:"), this));
    top->addWidget(m_plantFilter, 1);
    top->addWidget(m_calc);
    top->addWidget(closeButton);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    auto *dataPage = new QWidget();
    dataPage->setObjectName(QStringLiteral("TabSheet1"));
    m_grid = new DataGrid(QStringLiteral("DBGridEh1"), dataPage);
    m_grid->setReadOnly(true);
    m_grid->setDataSet(m_graph);
    m_grid->addColumn({.field = QStringLiteral("CheckDate"), .title = QStringLiteral("Дата"), .width = 80});
    m_grid->addColumn({.field = QStringLiteral("FaktStart"), .title = QStringLiteral("Остаток|Фактический"),
                       .width = 110, .displayFormat = Amount});
    m_grid->addColumn({.field = QStringLiteral("CalcStart"), .title = QStringLiteral("Остаток|Расчетный"),
                       .width = 110, .displayFormat = Amount});
    m_grid->addColumn({.field = QStringLiteral("Delta"), .title = QStringLiteral("Остаток|Разница"), .width = 110,
                       .displayFormat = Amount, .background = MoneyGreen, .footer = FooterKind::Sum});
    m_grid->addColumn({.field = QStringLiteral("IncomeSum"), .title = QStringLiteral("Ожидаемый доход"), .width = 110,
                       .displayFormat = Amount, .footer = FooterKind::Sum});
    m_grid->addColumn({.field = QStringLiteral("TotalMinus"), .title = QStringLiteral("Ожидаемый расход"),
                       .width = 110, .displayFormat = Amount, .footer = FooterKind::Sum});
    m_grid->addColumn({.field = QStringLiteral("WorkRez"), .title = QStringLiteral("Разница"), .width = 110,
                       .displayFormat = Amount, .background = MoneyGreen, .footer = FooterKind::Sum});
    auto *dataBox = new QVBoxLayout(dataPage);
    dataBox->setContentsMargins(0, 0, 0, 0);
    dataBox->addWidget(m_grid);
    m_pages->addTab(dataPage, QStringLiteral("Данные"));

    // Each entry becomes one chart tab. Only the balance chart passes BalancePointsPerPage to
    // DynamicsCharts::make; the other two pass 0.
    const struct {
        const char *sheet;
        const char *caption;
        const char *chart;
        int pointsPerPage;
        QVector<DynamicsCharts::Line> lines;
    } pages[] = {
        {"TabSheet2", "График изменения остатков", "DBChart1", BalancePointsPerPage,
         {{QStringLiteral("Ожидаемый остаток"), QStringLiteral("CalcStart"), QStringLiteral("red")},
          {QStringLiteral("Фактический остаток"), QStringLiteral("FaktStart"), QStringLiteral("lime")}}},
        {"TabSheet3", "График разницы остатков", "DBChart2", 0,
         {{QStringLiteral("Ошибка остатков"), QStringLiteral("Delta"), QStringLiteral("red")}}},
        {"TabSheet4", "Доходы и расходы", "DBChart3", 0,
         {{QStringLiteral("Ожидаемые расходы"), QStringLiteral("TotalMinus"), QStringLiteral("red")},
          {QStringLiteral("Ожидаемые доходы"), QStringLiteral("IncomeSum"), QStringLiteral("green")}}},
    };
    for (const auto &p : pages) {
        auto *page = new QWidget();
        page->setObjectName(QString::fromLatin1(p.sheet));
        QChartView *view = DynamicsCharts::make(QString::fromLatin1(p.chart), p.lines, page, p.pointsPerPage);
        auto *box = new QVBoxLayout(page);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(view);
        m_pages->addTab(page, QString::fromUtf8(p.caption));
        // Chart i sits on tab i + 1, a mapping that activeChart relies on.
        m_charts.append(view);
    }
    // Tab 2, the balance-difference chart, is hidden; its chart is still built and refreshed.
    m_pages->setTabVisible(2, false);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    const struct {
        const char *name;
        const char *caption;
        void (TFormStartCheck::*handler)();
    } commands[] = {{"Cmd3DLook", "Объемный вид", &TFormStartCheck::Cmd3DLookClick},
                    {"CmdStdLook", "Обычный вид", &TFormStartCheck::CmdStdLookClick},
                    {"CmdPrinGraph", "Печать", &TFormStartCheck::CmdPrinGraphClick},
                    {"CmdNextPage", "Следующая страница", &TFormStartCheck::CmdNextPageClick},
                    {"CmdPriorPage", "Предыдущая страница", &TFormStartCheck::CmdPriorPageClick}};
    for (const auto &c : commands) {
        QAction *action = m_popup->addAction(QString::fromUtf8(c.caption));
        action->setObjectName(QString::fromLatin1(c.name));
        const auto handler = c.handler;
        // Each menu command runs inside ErrorDisplay::guard, like the calculate button.
        connect(action, &QAction::triggered, this, [this, handler] { ErrorDisplay::guard([&] { (this->*handler)(); }); });
    }
    // The menu opens from the tab bar and the first two charts. For the third chart it is reached
    // through the tab bar, and every command acts on activeChart rather than on the widget that
    // was clicked.
    QList<QWidget *> popupOwners{m_pages->tabBar(), m_charts.at(0), m_charts.at(1)};
    for (QWidget *owner : popupOwners) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(owner, &QWidget::customContextMenuRequested, this,
                [this, owner](const QPoint &at) { m_popup->popup(owner->mapToGlobal(at)); });
    }

    auto *box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(m_pages, 1);

    connect(m_calc, &QPushButton::clicked, this, [this] { ErrorDisplay::guard([this] { ButCalcStartCheckClick(); }); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 650);
}

TFormStartCheck::~TFormStartCheck() = default;

// Ignored while a computation runs, so reopening the window cannot reset it midway.
void TFormStartCheck::prepare()
{
    if (m_computing)
        return;
    const QDate today = QDate::currentDate();
    m_stop->setDate(today);
    m_start->setDate(QDate(today.year(), today.month(), 1));
    // Refilling resets the selector to entry 0 (all branches), so the attach below is titled with
    // that entry.
    FillPlantFilter();
    // The login's rows of the last computation show until the next one replaces them.
    m_dynamics = std::make_unique<BalanceDynamics>(m_connection, m_session.UserName);
    attach(m_plantFilter->currentText());
}

// Rebuilds the selector and m_prefixes in step. With two branches, for example, the items are the
// all-branches text plus both names, and m_prefixes is ["", prefix1, prefix2].
void TFormStartCheck::FillPlantFilter()
{
    m_plantFilter->clear();
    m_prefixes.clear();
    m_plantFilter->addItem(m_session.settings.AllPlantsStr);
    m_prefixes.append(QString());
    for (int row = 0; row < m_plantList.rowCount(); ++row) {
        m_plantFilter->addItem(m_plantList.value(row, QStringLiteral("PLANT_NAME")).toString());
        m_prefixes.append(m_plantList.value(row, QStringLiteral("SENDPREFIX")).toString());
    }
    m_plantFilter->setCurrentIndex(0);
}

// Closes the dataset, disables the grid and empties every chart. It runs before each computation
// so nothing is shown from a result being replaced.
void TFormStartCheck::detach()
{
    m_graph->close();
    m_grid->setEnabled(false);
    for (QChartView *view : m_charts)
        DynamicsCharts::clear(*view);
    PumpMessages();
}

// Reopens the graph dataset from m_dynamics, recomputes the grid footer sums and redraws every
// chart under the given title. m_dynamics must already be set, either by prepare or by a
// computation.
void TFormStartCheck::attach(const QString &title)
{
    m_grid->setEnabled(true);
    m_dynamics->openGraph(*m_graph);
    m_grid->recalcFooters();
    for (QChartView *view : m_charts)
        DynamicsCharts::refresh(*view, *m_graph, title);
}

// Computes the dynamics for the selected branch and interval, then shows them. On refusal, an
// error message appears and the grid stays disabled and empty.
void TFormStartCheck::ButCalcStartCheckClick()
{
    // The computation lets events run: a second click (or Enter on the default button) that
    // comes in meanwhile is ignored instead of starting a second run inside the first.
    if (m_computing)
        return;
    ComputationGuard guard(m_computing);
    m_calc->setEnabled(false);
    const auto enable = qScopeGuard([this] { m_calc->setEnabled(true); });
    // The grid and charts are emptied before the index check, so an invalid selection also leaves
    // them cleared.
    detach();
    const int index = m_plantFilter->currentIndex();
    if (index < 0 || index >= m_prefixes.size())
        return;
    // An empty prefix (entry 0) stands for all branches.
    m_checkPlantPrefix = m_prefixes.at(index);
    // The selector may change while the computation runs; the titles name what was computed.
    const QString title = m_plantFilter->currentText();
    // The previous BalanceDynamics is destroyed here; a fresh one computes for the session's user,
    // with PumpMessages passed in as its pump.
    m_dynamics = std::make_unique<BalanceDynamics>(m_connection, m_session.UserName);
    m_dynamics->setPump(PumpMessages);
    if (m_dynamics->compute(m_checkPlantPrefix, m_start->date(), m_stop->date()) != BalanceDynamics::Result::Done) {
        Messages().error(m_dynamics->refusalText());
        return;
    }
    attach(title);
}

// Close and reject both pass through done, so neither has any effect while m_computing is set.
void TFormStartCheck::done(int result)
{
    if (m_computing)
        return;
    QDialog::done(result);
}

// Tab 0 (the data grid) gives nullptr; tabs 1 to 3 give charts 0 to 2, and value() returns nullptr
// for any index outside m_charts.
QChartView *TFormStartCheck::activeChart() const
{
    const int page = m_pages->currentIndex();
    return page >= 1 ? m_charts.value(page - 1) : nullptr;
}

// Returns 0 until prepare or a computation has created m_dynamics.
int TFormStartCheck::lastStatementCount() const
{
    return m_dynamics ? m_dynamics->statementCount() : 0;
}

void TFormStartCheck::Cmd3DLookClick()
{
    if (QChartView *view = activeChart())
        DynamicsCharts::set3D(*view, true);
}

void TFormStartCheck::CmdStdLookClick()
{
    if (QChartView *view = activeChart())
        DynamicsCharts::set3D(*view, false);
}

// Asks for the page after the current one; the range check is left to DynamicsCharts::setPage.
void TFormStartCheck::CmdNextPageClick()
{
    if (QChartView *view = activeChart())
        DynamicsCharts::setPage(*view, DynamicsCharts::page(*view) + 1);
}

void TFormStartCheck::CmdPriorPageClick()
{
    if (QChartView *view = activeChart())
        DynamicsCharts::setPage(*view, DynamicsCharts::page(*view) - 1);
}

// Prints the current tab's chart through a print dialog; on the data tab nothing happens.
void TFormStartCheck::CmdPrinGraphClick()
{
    if (QChartView *view = activeChart())
        ChartPrint::printWithDialog(*view);
}
