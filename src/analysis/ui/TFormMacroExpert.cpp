/*
 * Builds and drives the cash-flow analysis window: a movement graph for the chosen counterparties,
 * plus a graph and a pie of income per branch. ReloadAnalysis is the one path that fetches from
 * CashFlowAnalysis and rebuilds the views in order: movement, the branch list until one load
 * succeeds, pie, income graph. The interval and source labels open dialogs whose accepted results
 * end in that reload. m_loading keeps reloads from nesting while events are pumped. m_shownStart
 * and m_shownStop let a refused interval roll back.
 */
#include "TFormMacroExpert.h"

#include "ChartPrint.h"
#include "PieLegend.h"
#include "TFormExpertSource.h"
#include "analysis/ExpertSource.h"
#include "components/LevelTime.h"
#include "components/NamedColors.h"
#include "components/ui/ColorConvert.h"
#include "components/ui/ShownText.h"
#include "components/ui/TLevelGraph.h"
#include "data/ComputationGuard.h"
#include "data/FormatFloat.h"
#include "data/PumpMessages.h"
#include "data/SqlText.h"
#include "shell/ErrorDisplay.h"
#include "shell/MessageService.h"
#include "shell/Session.h"
#include "shell/ui/LinkLabel.h"
#include "shell/ui/ModalRunner.h"
#include "shell/ui/TFormBudgetInterval.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPieSeries>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Every interval bound and every point goes through this midnight conversion, so one day maps to
// one graph time everywhere.
TDateTime dayTime(const QDate &day)
{
    return ToTDateTime(day.startOfDay());
}

// Look shared by both level graphs: three graphs, one-day buckets of 86400 seconds and a fixed Y
// number format. SetupGraphInterval and the build methods later replace the pens, counts and X
// steps.
void designGraph(TLevelGraph &graph)
{
    graph.setGraphTop(15);
    graph.setGraphLeft(100);
    graph.setGraphSubWidth(25);
    graph.setGraphSubHeight(25);
    graph.setGraphCount(3);
    graph.setBackColor(clWhite);
    graph.setGraphBackColor(clSilver);
    graph.setShowBorder(true);
    graph.setEnablePresentArray(true);
    graph.setAutoYMin(true);
    graph.setAutoYScale(true);
    graph.setShowScaleX(true);
    graph.setShowScaleY(true);
    graph.setAutoYScaleFormat(false);
    graph.setScaleYFormat(QStringLiteral("### ### ##0"));
    graph.setScaleXFormat(QStringLiteral("dd.mm"));
    graph.setBestNetLineCount(4);
    graph.setSecondStep(86400);
    graph.setDataStep(1);
    graph.setXLabelStep(2);
    graph.setArraySize(2000);
    graph.setAutoRecalcScaleK(true);
    QFont font = graph.YScaleFont();
    font.setBold(true);
    graph.setYScaleFont(font);
    graph.setYScaleFontColor(clNavy);
}

QCheckBox *checkBox(const QString &name, const QString &text, bool on, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(on);
    return box;
}
} // namespace

// The source dialog is created once and parented here, so its branch list and ticks persist
// between openings.
TFormMacroExpert::TFormMacroExpert(Connection &connection, const Session &session, QWidget *parent)
    : QWidget(parent), m_connection(connection), m_session(session),
      m_analysis(connection, session.UserName, session.settings.MainOKPO),
      m_sourceFilter(ExpertSource::allCounterpartiesFilter(session.settings.MainOKPO)),
      m_source(new TFormExpertSource(connection, session.settings.MainOKPO, this))
{
    setObjectName(QStringLiteral("FormMacroExpert"));
    setWindowTitle(QStringLiteral("Макроэкономический анализ"));
    // FormCreate
    m_intervalStop = QDate::currentDate();
    // The default interval runs from the first of the current month to today and also counts as
    // shown. On the first of a month start equals stop, a single day, which ReloadAnalysis
    // refuses.
    m_intervalStart = QDate(m_intervalStop.year(), m_intervalStop.month(), 1);
    m_shownStart = m_intervalStart;
    m_shownStop = m_intervalStop;

    m_labelInterval = new LinkLabel(QStringLiteral("LabelInterval"), this);
    m_labelInterval->setText(QStringLiteral("Выберите интервал просмотра"));
    m_reload = new QPushButton(QStringLiteral("Обновить данные"), this);
    m_reload->setObjectName(QStringLiteral("ButReload"));
    auto *top = new QHBoxLayout();
    top->addWidget(m_labelInterval, 1);
    top->addWidget(m_reload);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));

    auto *movePage = new QWidget();
    movePage->setObjectName(QStringLiteral("TabSheetMovement"));
    m_labelInfo = new LinkLabel(QStringLiteral("LabelInfo"), movePage);
    m_labelInfo->setTextFormat(Qt::PlainText);
    m_labelInfo->setText(QStringLiteral("Движение денежных средств (все контрагенты)"));
    m_income = checkBox(QStringLiteral("CheckBoxIncome"), QStringLiteral("Приход"), true, movePage);
    m_expens = checkBox(QStringLiteral("CheckBoxExpens"), QStringLiteral("Расход"), true, movePage);
    m_delta = checkBox(QStringLiteral("CheckBoxDelta"), QStringLiteral("Разница"), true, movePage);
    m_integral = checkBox(QStringLiteral("CheckBoxIntegralMode"), QStringLiteral("Нарастающим итогом"), false, movePage);
    m_graph = new TLevelGraph(movePage);
    m_graph->setObjectName(QStringLiteral("LevelGraph1"));
    designGraph(*m_graph);
    m_graph->setMaxYLabel(true);
    auto *moveTop = new QHBoxLayout();
    moveTop->addWidget(m_labelInfo, 1);
    for (QCheckBox *box : {m_income, m_expens, m_delta, m_integral})
        moveTop->addWidget(box);
    auto *moveBox = new QVBoxLayout(movePage);
    moveBox->addLayout(moveTop);
    moveBox->addWidget(m_graph, 1);
    m_pages->addTab(movePage, QStringLiteral("Движение денежных средств"));

    auto *incomePage = new QWidget();
    incomePage->setObjectName(QStringLiteral("TabSheetIncomeGraph"));
    m_incomeInfo = new QLabel(incomePage);
    m_incomeInfo->setObjectName(QStringLiteral("LabelIncomeGraphInfo"));
    m_incomeGraph = new TLevelGraph(incomePage);
    m_incomeGraph->setObjectName(QStringLiteral("LevelGraphIncome"));
    designGraph(*m_incomeGraph);
    m_graphList = new QListWidget(incomePage);
    m_graphList->setObjectName(QStringLiteral("CheckListBoxGraphList"));
    // Items run in columns top to bottom and wrap, so the list grows sideways within its 110-pixel
    // height.
    m_graphList->setFlow(QListView::TopToBottom);
    m_graphList->setWrapping(true);
    m_graphList->setResizeMode(QListView::Adjust);
    m_graphList->setMaximumHeight(110);
    auto *selectAll = new QPushButton(QStringLiteral("Выбрать всех"), incomePage);
    selectAll->setObjectName(QStringLiteral("ButGraphSelectAll"));
    auto *selectNone = new QPushButton(QStringLiteral("Сброс"), incomePage);
    selectNone->setObjectName(QStringLiteral("ButGraphSelectNone"));
    auto *listButtons = new QVBoxLayout();
    listButtons->addWidget(selectAll);
    listButtons->addWidget(selectNone);
    listButtons->addStretch(1);
    auto *listRow = new QHBoxLayout();
    listRow->addWidget(m_graphList, 1);
    listRow->addLayout(listButtons);
    auto *incomeBox = new QVBoxLayout(incomePage);
    incomeBox->addWidget(m_incomeInfo);
    incomeBox->addWidget(m_incomeGraph, 1);
    incomeBox->addLayout(listRow);
    m_pages->addTab(incomePage, QStringLiteral("Поступления от филиалов (график)"));

    auto *piePage = new QWidget();
    piePage->setObjectName(QStringLiteral("TabSheetIncomeChart"));
    m_pie = new QPieSeries();
    m_pie->setObjectName(QStringLiteral("Series1"));
    auto *chart = new QChart();
    chart->addSeries(m_pie);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // PieLegend hides the chart's own legend, draws wrapped entries in its place and is deleted
    // with the chart.
    m_legend = new PieLegend(*chart);
    m_pieView = new QChartView(chart, piePage);
    m_pieView->setObjectName(QStringLiteral("DBChartIncome"));
    m_pieView->setRenderHint(QPainter::Antialiasing);
    auto *pieBox = new QVBoxLayout(piePage);
    pieBox->addWidget(m_pieView);
    m_pages->addTab(piePage, QStringLiteral("Поступления от филиалов (диаграмма)"));

    m_popup = new QMenu(this);
    QAction *print = m_popup->addAction(QStringLiteral("Напечатать диаграмму"));
    print->setObjectName(QStringLiteral("CmdTypeChart"));
    m_pieView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pieView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(m_pieView->mapToGlobal(at)); });

    auto *box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(m_pages, 1);

    // Wraps a member handler so an error it raises goes through ErrorDisplay::guard instead of
    // leaving the signal.
    const auto guarded = [this](void (TFormMacroExpert::*handler)()) {
        return [this, handler] { ErrorDisplay::guard([&] { (this->*handler)(); }); };
    };
    connect(m_reload, &QPushButton::clicked, this, guarded(&TFormMacroExpert::ReloadAnalysis));
    for (QCheckBox *check : {m_income, m_expens, m_delta, m_integral})
        connect(check, &QCheckBox::clicked, this, guarded(&TFormMacroExpert::ReloadAnalysis));
    connect(m_labelInterval, &LinkLabel::clicked, this, guarded(&TFormMacroExpert::LabelIntervalClick));
    connect(m_labelInfo, &LinkLabel::clicked, this, guarded(&TFormMacroExpert::LabelInfoClick));
    connect(selectAll, &QPushButton::clicked, this, guarded(&TFormMacroExpert::ButGraphSelectAllClick));
    connect(selectNone, &QPushButton::clicked, this, guarded(&TFormMacroExpert::ButGraphSelectNoneClick));
    // itemChanged fires for every tick change, the select buttons' too, and only recolours the
    // list.
    connect(m_graphList, &QListWidget::itemChanged, this, guarded(&TFormMacroExpert::CheckListBoxGraphListDrawItems));
    connect(print, &QAction::triggered, this, guarded(&TFormMacroExpert::CmdTypeChartClick));
}

void TFormMacroExpert::setInterval(const QDate &start, const QDate &stop)
{
    m_intervalStart = start;
    m_intervalStop = stop;
}

void TFormMacroExpert::setStartControlsEnabled(bool on)
{
    for (QWidget *control : std::initializer_list<QWidget *>{m_reload, m_income, m_expens, m_delta, m_integral})
        control->setEnabled(on);
}

void TFormMacroExpert::beep()
{
    QApplication::beep();
}

bool TFormMacroExpert::SetupGraphInterval(TLevelGraph &graph, const QDate &start, const QDate &stop, double cursor)
{
    const TDateTime s = dayTime(start);
    const TDateTime e = dayTime(stop);
    const GraphIntervalSetup setup = GraphIntervalSetup::compute(s, e);
    // The graph is touched only after compute accepts the interval. The label step is turned from
    // seconds into days before CalcRegion and ResetData prepare the new region.
    if (!setup.ok)
        return false;
    graph.setNewStartTime(s);
    graph.setNewStopTime(e);
    graph.setNewCursorTime(cursor);
    graph.setSecondStep(setup.bucketSeconds);
    graph.setXLabelStep(setup.labelSeconds / 86400.0);
    graph.setScaleXFormat(setup.format);
    graph.setNewIntervalAccepted(true);
    graph.CalcRegion();
    graph.ResetData();
    return true;
}

void TFormMacroExpert::LabelIntervalClick()
{
    // Events pumped during a reload can deliver this click; it is ignored then.
    if (m_loading)
        return;
    TFormBudgetInterval *dialog = TFormBudgetInterval::instance();
    // The shared interval dialog is reused when one exists; otherwise a dialog owned here lives
    // until this method returns.
    std::unique_ptr<TFormBudgetInterval> own;
    if (!dialog) {
        own = std::make_unique<TFormBudgetInterval>(this);
        dialog = own.get();
    }
    dialog->setInterval(m_intervalStart, m_intervalStop);
    dialog->setWindowTitle(QStringLiteral("Интервал движения денежных средств"));
    if (ModalRunner::exec(*dialog) != QDialog::Accepted)
        return;
    m_intervalStart = dialog->startDate();
    m_intervalStop = dialog->stopDate();
    // An interval the graphs cannot show is rolled back inside ReloadAnalysis, not here.
    ReloadAnalysis();
}

void TFormMacroExpert::LabelInfoClick()
{
    if (m_loading)
        return;
    // Because m_source keeps its state, the previous choice shows again; a cancel leaves the
    // filter and the label unchanged.
    if (ModalRunner::exec(*m_source) != QDialog::Accepted)
        return;
    m_sourceFilter = m_source->SourceFilter();
    m_labelInfo->setText(QStringLiteral("Движение денежных средств (") + m_source->SourceDescription()
                         + QStringLiteral(")"));
    ReloadAnalysis();
}

void TFormMacroExpert::ReloadAnalysis()
{
    // Pending events run during a reload; a click that asks for another one is skipped.
    if (m_loading)
        return;
    // An interval the graphs cannot show is refused before anything changes: the label, the
    // graphs and the pie stay on the interval they show.
    if (!GraphIntervalSetup::compute(dayTime(m_intervalStart), dayTime(m_intervalStop)).ok) {
        m_intervalStart = m_shownStart;
        m_intervalStop = m_shownStop;
        Messages().error(RefusedIntervalText);
        return;
    }
    // From here m_loading stays set and the start controls stay disabled until the method leaves,
    // by return or by exception.
    const ComputationGuard guard(m_loading);
    setStartControlsEnabled(false);
    const auto enable = qScopeGuard([this] { setStartControlsEnabled(true); });
    // The shown interval moves only after the check passed, so a later refusal rolls back to this
    // one.
    m_shownStart = m_intervalStart;
    m_shownStop = m_intervalStop;
    m_analysis.setUser(m_session.UserName, m_session.settings.MainOKPO);

    m_labelInterval->setText(QStringLiteral("за интервал с ") + ShowDate(m_intervalStart) + QStringLiteral(" по ")
                             + ShowDate(m_intervalStop));
    const TColor colors[] = {clGreen, clRed, clNavy};
    for (int i = 0; i < 3; ++i)
        m_graph->setGraphPen(i, SolidPen(colors[i], 2));
    m_graph->setAutoYMax(true);
    // The cursor sits halfway: an interval from the 1st to the 11th puts it at midnight of the
    // 6th.
    const double middle = (dayTime(m_intervalStart) + dayTime(m_intervalStop)) / 2;
    // The result is ignored because the same interval already passed compute above.
    SetupGraphInterval(*m_graph, m_intervalStart, m_intervalStop, middle);

    // Graph 0 takes income (kredit), 1 expense (debit) and 2 the difference, matching the green,
    // red and navy pens; an unticked box leaves its graph empty.
    const auto days = m_analysis.movement(m_sourceFilter, m_intervalStart, m_intervalStop, m_integral->isChecked());
    for (const auto &d : days) {
        const TDateTime t = dayTime(d.day);
        if (m_income->isChecked())
            m_graph->AddPoint(0, t, d.kredit);
        if (m_expens->isChecked())
            m_graph->AddPoint(1, t, d.debit);
        if (m_delta->isChecked())
            m_graph->AddPoint(2, t, d.delta);
    }
    m_graph->CalcRegion();
    PumpMessages();
    m_graph->UpdateChanges();

    // Until a branch load succeeds, it is tried again on every reload.
    if (m_branchOkpoList.isEmpty())
        LoadBranchList();
    BuildIncomeChart();
    BuildIncomeGraph();
}

void TFormMacroExpert::LoadBranchList()
{
    const auto branches = m_analysis.loadBranchList();
    if (!branches)
        return;
    // Index 0 is a placeholder matching the first list item, so for k from 1
    // m_branchOkpoList.at(k) is the code of list item k.
    m_branchOkpoList = QStringList{QStringLiteral("X")};
    // Signals stay blocked while items are added, so colours are set once at the end rather than
    // per item.
    const QSignalBlocker block(m_graphList);
    m_graphList->clear();
    auto *all = new QListWidgetItem(QStringLiteral("Все филиалы"), m_graphList);
    all->setFlags(all->flags() | Qt::ItemIsUserCheckable);
    all->setCheckState(Qt::Unchecked);
    for (const auto &branch : *branches) {
        m_branchOkpoList.append(branch.okpo);
        auto *item = new QListWidgetItem(branch.shortName, m_graphList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    CheckListBoxGraphListDrawItems();
}

void TFormMacroExpert::BuildIncomeChart()
{
    // mid(1) drops the placeholder, so only branch codes reach the query.
    const QStringList okpos = m_branchOkpoList.mid(1);
    const auto slices = m_analysis.incomeChart(okpos, m_intervalStart, m_intervalStop);
    if (m_analysis.dropFailed())
        beep();
    m_pie->clear();
    double total = 0;
    for (const auto &s : slices)
        total += s.incSum;
    // Values descending, the biggest slice exploded.
    auto sorted = slices;
    // stable_sort keeps equal sums in query order. Sums 300 and 100 give labels of 75% and 25%; a
    // zero total gives 0% everywhere.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.incSum > b.incSum; });
    for (const auto &s : sorted) {
        QPieSlice *slice = m_pie->append(s.plantName, s.incSum);
        const double percent = total > 0 ? s.incSum * 100.0 / total : 0;
        slice->setLabel(ShownText::chartText(s.plantName + QStringLiteral(" ")
                                             + FormatFloat(QStringLiteral("##0"), percent) + QStringLiteral("%")));
        slice->setLabelVisible(true);
    }
    if (!m_pie->slices().isEmpty()) {
        m_pie->slices().first()->setExploded(true);
        // The factor 0.02 moves the slice out by 2% of the pie's radius.
        m_pie->slices().first()->setExplodeDistanceFactor(0.02);
    }
    // The legend shows each value (" ## ### ###") before the branch's name, every entry whole.
    QVector<PieLegend::Entry> entries;
    // Slice i and sorted item i are the same entry, so each legend mark takes the colour the
    // series gave its slice.
    for (int i = 0; i < sorted.size() && i < m_pie->count(); ++i) {
        const QString value = FormatFloat(QStringLiteral(" ## ### ###"), sorted.at(i).incSum).trimmed();
        // A sum that the format renders as nothing leaves only the branch name.
        entries.append({value.isEmpty() ? sorted.at(i).plantName : value + QStringLiteral(" ") + sorted.at(i).plantName,
                        m_pie->slices().at(i)->brush().color()});
    }
    m_legend->setEntries(entries);
    m_pieView->chart()->setTitle(ShownText::chartText(CashFlowAnalysis::chartTitle(m_intervalStart, m_intervalStop, total)));
}

QVector<bool> TFormMacroExpert::tickedItems() const
{
    QVector<bool> ticked;
    for (int i = 0; i < m_graphList->count(); ++i)
        ticked.append(m_graphList->item(i)->checkState() == Qt::Checked);
    return ticked;
}

void TFormMacroExpert::BuildIncomeGraph()
{
    const QVector<bool> ticked = tickedItems();
    const int m = IncomeGraphPlan::graphCount(ticked);
    // With no graph to draw, the income graph and its label keep the previous reload's content.
    if (m < 1)
        return;
    // Counts above TLevelGraph::MaxGraphs are cut here, and branches mapped beyond it get no
    // points below.
    m_incomeGraph->setGraphCount(qMin(m, TLevelGraph::MaxGraphs));
    for (int i = 0; i < m && i < TLevelGraph::MaxGraphs; ++i)
        m_incomeGraph->setGraphPen(i, SolidPen(IncomeGraphPlan::color(i), 2));
    m_incomeGraph->ResetData();
    m_incomeInfo->setText(QStringLiteral("Поступления средств от филиаловза период с ") + ShowDate(m_intervalStart)
                          + QStringLiteral(" по ") + ShowDate(m_intervalStop));
    m_incomeGraph->setAutoYMax(true);
    const double middle = (dayTime(m_intervalStart) + dayTime(m_intervalStop)) / 2;
    SetupGraphInterval(*m_incomeGraph, m_intervalStart, m_intervalStop, middle);

    const auto days = m_analysis.incomeGraph(m_intervalStart, m_intervalStop);
    if (m_analysis.dropFailed())
        beep();
    for (const auto &d : days) {
        const TDateTime t = dayTime(d.day);
        // k starts at 1 to skip the placeholder. A branch without a graph, or without a value for
        // the day, adds no point.
        for (int k = 1; k < m_branchOkpoList.size(); ++k) {
            const int g = IncomeGraphPlan::graphOf(ticked, k);
            if (g < 0 || g >= TLevelGraph::MaxGraphs)
                continue;
            const auto found = d.byOkpo.constFind(m_branchOkpoList.at(k));
            if (found != d.byOkpo.constEnd())
                m_incomeGraph->AddPoint(g, t, found.value());
        }
        // The daily total goes to graph 0 only when the first, all-branches item is ticked.
        if (!ticked.isEmpty() && ticked.first())
            m_incomeGraph->AddPoint(0, t, d.total);
    }
    m_incomeGraph->CalcRegion();
    PumpMessages();
    m_incomeGraph->UpdateChanges();
}

void TFormMacroExpert::CheckListBoxGraphListDrawItems()
{
    const QVector<bool> ticked = tickedItems();
    // setForeground emits itemChanged, which is connected back here; the blocker stops that
    // recursion.
    const QSignalBlocker block(m_graphList);
    for (int k = 0; k < m_graphList->count(); ++k) {
        const int g = IncomeGraphPlan::graphOf(ticked, k);
        m_graphList->item(k)->setForeground(g < 0 ? QColor(Qt::black) : ToQColor(IncomeGraphPlan::color(g)));
    }
}

void TFormMacroExpert::ButGraphSelectAllClick()
{
    // Each setCheckState emits itemChanged and so recolours the list; the income graph itself
    // changes only on the next reload.
    for (int i = 0; i < m_graphList->count(); ++i)
        m_graphList->item(i)->setCheckState(Qt::Checked);
}

void TFormMacroExpert::ButGraphSelectNoneClick()
{
    for (int i = 0; i < m_graphList->count(); ++i)
        m_graphList->item(i)->setCheckState(Qt::Unchecked);
}

void TFormMacroExpert::CmdTypeChartClick()
{
    ChartPrint::printWithDialog(*m_pieView);
}
