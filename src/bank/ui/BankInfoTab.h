#pragma once

#include <QWidget>

class BankLinesView;
class DataGrid;
class LinkLabel;
class QPushButton;

// The tab "&4 Банковксие выписки": the caption line that opens the selector, the buttons
// "Выбор данных" and "Обновить", and the grid of statement lines over BankLinesView.
class BankInfoTab : public QWidget
{
    Q_OBJECT
public:
    explicit BankInfoTab(BankLinesView &view, QWidget *parent = nullptr);

    BankLinesView &view() const { return m_view; }
    LinkLabel *LabelBankLinesCaption() const { return m_caption; }
    QPushButton *ButSelectBankLines() const { return m_select; }
    QPushButton *ButBankReload() const { return m_reload; }
    DataGrid *DBGridEhBankPayRep() const { return m_grid; }

    // Handlers; database errors go to the caller.
    void ButBankReloadClick();
    // The selector dialog; on OK the view takes the choice and reloads.
    void ButSelectBankLinesClick();
    void LabelBankLinesCaptionClick() { ButSelectBankLinesClick(); }
    // Orders by the clicked column (ascending) and reloads.
    void DBGridEhBankPayRepTitleClick(const QString &field);

private:
    BankLinesView &m_view;
    LinkLabel *m_caption;
    QPushButton *m_select;
    QPushButton *m_reload;
    DataGrid *m_grid;
};
