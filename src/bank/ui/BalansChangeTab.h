#pragma once

#include <QWidget>

class BalansChangeView;
class DataGrid;
class QComboBox;
class QLabel;

// The tab "&5 Изменения баланса": the day caption, the holder combo centred in the top panel
// (the main window's PanelBalansTopResize keeps it there), and the grid over BalansChangeView.
class BalansChangeTab : public QWidget
{
    Q_OBJECT
public:
    explicit BalansChangeTab(BalansChangeView &view, QWidget *parent = nullptr);

    BalansChangeView &view() const { return m_view; }
    QWidget *PanelBalansTop() const { return m_panel; }
    QLabel *LabelBankBalansDay() const { return m_day; }
    QLabel *LabelBankBalansHolder() const { return m_holder; }
    QComboBox *ComboBoxBankBalansHolder() const { return m_combo; }
    DataGrid *DBGridEhBalansChange() const { return m_grid; }

    // The holder chosen in the combo; the view reloads. Errors go to the caller.
    void ComboBoxBankBalansHolderChange();

private:
    void showCaptions();

    BalansChangeView &m_view;
    QWidget *m_panel;
    QLabel *m_day;
    QLabel *m_holder;
    QComboBox *m_combo;
    DataGrid *m_grid;
};
