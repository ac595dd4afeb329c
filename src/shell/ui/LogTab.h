#pragma once

#include <QWidget>

class DataGrid;
class LinkLabel;
class LogView;
class QComboBox;
class QLabel;
class TFormMain;

// The tab "&7 Журнал работы": the interval label, the branch and category filters, and the grid
// of WorkLog records over LogView.
class LogTab : public QWidget
{
    Q_OBJECT
public:
    // Needs the form's data module (the connection of the view).
    explicit LogTab(TFormMain &form, QWidget *parent = nullptr);

    // Makes the tab, puts it into TabSheetLog, registers its grid's layout and its refresh after
    // every day selection.
    static LogTab *install(TFormMain &form);

    LogView *view() const { return m_view; }
    LinkLabel *LabelLogInterval() const { return m_interval; }
    QComboBox *ComboBoxLogPlant() const { return m_plant; }
    QComboBox *ComboBoxLogKind() const { return m_kind; }
    QLabel *LabelLogKindLabel() const { return m_kindLabel; }
    DataGrid *DBGridEhLog() const { return m_grid; }

    // Reopens the grid's data set for the view state and shows the interval and the category
    // column; database errors go to the caller.
    void RefreshLogView();
    // Day selection: the view moves to CurrentDay (edits only, every branch) and reloads; the
    // combos keep their texts. Errors go to the caller.
    void SelectDay();

    void LabelLogIntervalClick();
    // Branch filter; reloads with the wait window when a day after 01.01.2000 is on show (before
    // that the filter is only stored), errors swallowed.
    void ComboBoxLogPlantChange();
    // Category filter ("Все" = every category); reloads with the wait window once the view has an
    // interval (before the first day the filter is only stored). Errors go to the caller.
    void ComboBoxLogKindChange();

private:
    void showViewState();
    // Runs RefreshLogView, with the wait window when asked. A reload asked for while one runs
    // (the wait window lets events through) is run once after it, never inside it; when the
    // reload fails, the one asked for meanwhile is dropped with it.
    void reload(bool withWait);

    TFormMain &m_form;
    LogView *m_view;
    LinkLabel *m_interval;
    QComboBox *m_plant;
    QLabel *m_kindLabel;
    QComboBox *m_kind;
    DataGrid *m_grid;
    bool m_loading = false;
    bool m_reloadAgain = false;
};
