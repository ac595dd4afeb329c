#pragma once

#include "analysis/CashFlowAnalysis.h"

#include <QDate>
#include <QStringList>
#include <QWidget>

class Connection;
class LinkLabel;
class QCheckBox;
class QChartView;
class QLabel;
class QListWidget;
class QMenu;
class QPieSeries;
class QPushButton;
class QTabWidget;
class PieLegend;
class TFormExpertSource;
class TLevelGraph;
struct Session;

// The cash-flow analysis window ("Макроэкономический анализ"), an MDI child of the main window:
// the movement graph of a counterparty choice, the branches' income as graphs and as a pie.
class TFormMacroExpert : public QWidget
{
    Q_OBJECT
public:
    TFormMacroExpert(Connection &connection, const Session &session, QWidget *parent = nullptr);

    QDate IntervalStart() const { return m_intervalStart; }
    QDate IntervalStop() const { return m_intervalStop; }
    void setInterval(const QDate &start, const QDate &stop);
    QString SourceFilter() const { return m_sourceFilter; }
    QStringList BranchOkpoList() const { return m_branchOkpoList; }
    TLevelGraph *LevelGraph1() const { return m_graph; }
    TLevelGraph *LevelGraphIncome() const { return m_incomeGraph; }
    QChartView *DBChartIncome() const { return m_pieView; }
    QPieSeries *Series1() const { return m_pie; }
    PieLegend *IncomeLegend() const { return m_legend; }
    TFormExpertSource *FormExpertSource() const { return m_source; }
    CashFlowAnalysis &analysis() { return m_analysis; }

    void ReloadAnalysis();
    void LabelIntervalClick();
    void LabelInfoClick();
    void ButGraphSelectAllClick();
    void ButGraphSelectNoneClick();
    void CmdTypeChartClick();
    // Item colours follow the ticks.
    void CheckListBoxGraphListDrawItems();

    // Shown when the chosen interval cannot be drawn (a single day, or 105 days and more).
    static inline const QString RefusedIntervalText = QStringLiteral(
        "Интервал не может быть показан: последний день должен быть позже первого, а весь интервал - короче 105 дней.");

    // Interval set-up of a level graph; false (and nothing changed) when refused.
    static bool SetupGraphInterval(TLevelGraph &graph, const QDate &start, const QDate &stop, double cursor);

private:
    void LoadBranchList();
    void BuildIncomeChart();
    void BuildIncomeGraph();
    QVector<bool> tickedItems() const;
    void setStartControlsEnabled(bool on);
    void beep();

    Connection &m_connection;
    const Session &m_session;
    CashFlowAnalysis m_analysis;
    QDate m_intervalStart;
    QDate m_intervalStop;
    QDate m_shownStart; // the interval the label, graphs and pie show
    QDate m_shownStop;
    QString m_sourceFilter;
    QStringList m_branchOkpoList;
    bool m_loading = false; // a reload runs (ComputationGuard)
    TFormExpertSource *m_source;
    LinkLabel *m_labelInterval;
    QPushButton *m_reload;
    LinkLabel *m_labelInfo;
    QCheckBox *m_income;
    QCheckBox *m_expens;
    QCheckBox *m_delta;
    QCheckBox *m_integral;
    QTabWidget *m_pages;
    TLevelGraph *m_graph;
    TLevelGraph *m_incomeGraph;
    QLabel *m_incomeInfo;
    QListWidget *m_graphList;
    QChartView *m_pieView;
    QPieSeries *m_pie;
    PieLegend *m_legend;
    QMenu *m_popup;
};
