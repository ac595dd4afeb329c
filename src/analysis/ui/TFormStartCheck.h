#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class BalanceDynamics;
class Connection;
class DataGrid;
class DataSet;
class QChartView;
class QComboBox;
class QDateEdit;
class QMenu;
class QPushButton;
class QTabWidget;
struct Session;

// The balance dynamics window ("Динамика изменения остатков"): interval, branch, the computed
// table and its charts.
class TFormStartCheck : public QDialog
{
    Q_OBJECT
public:
    TFormStartCheck(Connection &connection, const Session &session, DataSet &plantList, QWidget *parent = nullptr);
    ~TFormStartCheck() override;

    // Resets the dates to the current month and refills the branch selector (every opening).
    void prepare();
    void FillPlantFilter();
    void ButCalcStartCheckClick();
    void Cmd3DLookClick();
    void CmdStdLookClick();
    void CmdPrinGraphClick();
    // Page turning of the chart that shows its rows page by page.
    void CmdNextPageClick();
    void CmdPriorPageClick();

    DataSet *ClientDataSetGraph() const { return m_graph; }
    DataGrid *DBGridEh1() const { return m_grid; }
    QChartView *chart(int index) const { return m_charts.value(index); }
    QStringList PlantFilterPrefixes() const { return m_prefixes; }
    QString CheckPlantPrefix() const { return m_checkPlantPrefix; }
    // The chart of the shown page, or nullptr on the data page.
    QChartView *activeChart() const;
    int lastStatementCount() const;

    // Closing waits for the end of a running computation: the window would be opened (and
    // reset) again from the main window while the computation still runs inside it.
    void done(int result) override;

private:
    void detach();
    void attach(const QString &title);

    Connection &m_connection;
    const Session &m_session;
    DataSet &m_plantList;
    std::unique_ptr<BalanceDynamics> m_dynamics;
    DataSet *m_graph;
    QStringList m_prefixes;
    QString m_checkPlantPrefix;
    bool m_computing = false;
    QPushButton *m_calc;
    QDateEdit *m_start;
    QDateEdit *m_stop;
    QComboBox *m_plantFilter;
    QTabWidget *m_pages;
    DataGrid *m_grid;
    QVector<QChartView *> m_charts;
    QMenu *m_popup;
};
