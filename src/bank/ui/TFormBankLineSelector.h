#pragma once

#include "bank/BankLineSelection.h"

#include <QDialog>

class BankLineSelectorLists;
class BankLinesView;
class Connection;
class QComboBox;
class QDateEdit;
class QPushButton;

// "Выбор банковских выписок:": period, own holder, OKPO and account, counterparty OKPO.
class TFormBankLineSelector : public QDialog
{
    Q_OBJECT
public:
    explicit TFormBankLineSelector(Connection *connection, QWidget *parent = nullptr);

    // Refills the four combos from the database (errors go to the caller).
    void FillComboLists();

    void loadSelection(const BankLineSelection &selection);
    BankLineSelection selection() const;

    // ButSelectBankLinesClick and LabelBankLinesCaptionClick: fills the lists, shows the view's
    // state, and on OK stores the choice and reloads the view. Returns whether OK was chosen.
    static bool runFor(BankLinesView &view, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    BankLineSelectorLists *m_lists;
    QDateEdit *m_start;
    QDateEdit *m_end;
    QComboBox *m_holder;
    QComboBox *m_okpo;
    QComboBox *m_account;
    QComboBox *m_agentOkpo;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
