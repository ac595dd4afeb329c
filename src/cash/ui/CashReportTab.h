#pragma once

#include <QWidget>

class CashReport;
class DataGrid;
class LinkLabel;
class QComboBox;
class QLabel;
class TFormMain;

// The tab "&8 Отчет по кассе": caption (opens the interval dialog), branch combo, start balance,
// the orders grid with its sort marks, and the end balance.
class CashReportTab : public QWidget
{
    Q_OBJECT
public:
    explicit CashReportTab(CashReport &report, QWidget *parent = nullptr);

    // Makes the report and the tab, puts it into TabSheetCashReport, declares what it prints and
    // registers the day refresh.
    static CashReportTab *install(TFormMain &form);

    CashReport &report() const { return m_report; }
    LinkLabel *LabelCashCaption() const { return m_caption; }
    QComboBox *ComboBoxCashTarget() const { return m_combo; }
    QLabel *DBText1() const { return m_startText; }
    QLabel *DBText2() const { return m_finishText; }
    DataGrid *DBGridEhCashReport() const { return m_grid; }

    // Handlers; errors go to the caller.
    void ComboBoxCashTargetChange();
    void LabelCashCaptionClick();
    void DBGridEhCashReportTitleClick(const QString &field);

private:
    void showReport();
    void declarePrint(TFormMain &form);

    CashReport &m_report;
    LinkLabel *m_caption;
    QComboBox *m_combo;
    QLabel *m_startText;
    QLabel *m_finishText;
    DataGrid *m_grid;
};
