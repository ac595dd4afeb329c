#pragma once

#include <QWidget>
#include <functional>

struct SalesGraphInputs;
class DataGrid;
class LinkLabel;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class SalesViews;
class TFormMain;

// The tab "Продажи": the summary per bread plant, the customers of one branch and the per-day view
// of nine branches, one at a time under the top strip with the interval label.
class SalesTab : public QWidget
{
    Q_OBJECT
public:
    explicit SalesTab(SalesViews &views, QWidget *parent = nullptr);

    // Makes the views and the tab, puts it into TabSheetSales, declares what it prints and
    // registers the day refresh.
    static SalesTab *install(TFormMain &form);

    SalesViews &views() const { return m_views; }
    QWidget *PanelSalesSvod() const { return m_svodPanel; }
    QWidget *PanelSaleslPlant() const { return m_plantPanel; }
    QWidget *PanelSalesMonth() const { return m_monthPanel; }
    LinkLabel *LabelSaleInterval() const { return m_interval; }
    LinkLabel *LabelGoSalesMonthMode() const { return m_goMonth; }
    QLabel *Label_hk_name() const { return m_plantName; }
    QLabel *LabelSalesTarget() const { return m_target; }
    DataGrid *DBGridEhSalesSvod() const { return m_svodGrid; }
    DataGrid *DBGridEhSalesPlant() const { return m_plantGrid; }
    DataGrid *DBGridEh3() const { return m_monthGrid; }
    QRadioButton *RadioButtonShipCount() const { return m_shipCount; }
    QRadioButton *RadioButtonShipSum() const { return m_shipSum; }
    QRadioButton *RadioButtonPaySum() const { return m_paySum; }
    QMenu *PopupMenuSvodSales() const { return m_svodMenu; }
    QMenu *PopupMenuPlantSales() const { return m_plantMenu; }

    // Binds the tool bar's print button to the print action of a mode (set by install).
    std::function<void(const QString &action)> bindPrintAction;
    // Opens the graph window (set by install; tests replace it).
    std::function<void(const SalesGraphInputs &)> openGraph;
    // The error beep of a failed recomputation.
    std::function<void()> beep;

    // Handlers.
    void ShowSalesMode();
    // Puts the print action of the current mode on the tool bar's print button.
    void bindModePrintAction();
    void UpdateSaleIntervalLabel();
    void LabelSaleIntervalClick();
    void DBGridEhSalesSvodCellClick(int row, const QString &field);
    void ButReturnToSvodSalesClick();
    void LabelGoSalesMonthModeClick();
    void ButReloadClick();
    void DBGridEhSalesSvodTitleClick(const QString &field);
    void DBGridEhSalesPlantTitleClick(const QString &field);
    void CmdShowSvodGraphClick();
    void CmdPlantSalesGraphClick();
    // The colour of a customer row (DBGridEhSalesPlantDrawColumnCell).
    QColor plantRowColor(int row) const;

    // True while a computation or load of the tab runs.
    bool computing() const { return m_computing; }

    // The interval confirmed in the dialog; recomputes with the wait window, beeps on failure.
    void applyInterval(const QDate &start, const QDate &stop);

private:
    void declarePrints(TFormMain &form);
    QWidget *buildTop();
    QWidget *buildSvod();
    QWidget *buildPlant();
    QWidget *buildMonth();
    void loadMonth();

    SalesViews &m_views;
    QWidget *m_top = nullptr;
    QWidget *m_svodPanel = nullptr;
    QWidget *m_plantPanel = nullptr;
    QWidget *m_monthPanel = nullptr;
    LinkLabel *m_interval = nullptr;
    LinkLabel *m_goMonth = nullptr;
    QLabel *m_plantName = nullptr;
    QLabel *m_target = nullptr;
    DataGrid *m_svodGrid = nullptr;
    DataGrid *m_plantGrid = nullptr;
    DataGrid *m_monthGrid = nullptr;
    QRadioButton *m_shipCount = nullptr;
    QRadioButton *m_shipSum = nullptr;
    QRadioButton *m_paySum = nullptr;
    QMenu *m_svodMenu = nullptr;
    QMenu *m_plantMenu = nullptr;
    QPushButton *m_reload = nullptr;
    // A computation runs (the wait window pumps events): a second click is ignored.
    bool m_computing = false;
};
