#pragma once

#include "cashcheck/CashLimitEdits.h"

#include <QDialog>

class Connection;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QPushButton;
class QTableWidget;
class TFormMain;
struct Session;

// "Лимиты остатков по банкам": the rows of cash_limits in a table, the fields of the chosen one
// below it, and buttons to add, change and delete a row. Names from the database are shown as
// written.
class TFormCashLimits : public QDialog
{
    Q_OBJECT
public:
    TFormCashLimits(Connection &connection, const Session &session, QWidget *parent = nullptr);

    QTableWidget *GridLimits() const { return m_grid; }
    QComboBox *ComboBranch() const { return m_branch; }
    QComboBox *ComboBank() const { return m_bank; }
    QDoubleSpinBox *EditMinBalance() const { return m_minimum; }
    QDoubleSpinBox *EditWarnMargin() const { return m_margin; }
    QComboBox *ComboLevel() const { return m_level; }
    QDateEdit *EditValidFrom() const { return m_validFrom; }
    QPushButton *ButAdd() const { return m_add; }
    QPushButton *ButChange() const { return m_change; }
    QPushButton *ButDelete() const { return m_delete; }

    // Reads the branches, the banks and the limits (SqlError to the caller).
    void load();
    void ButAddClick();
    void ButChangeClick();
    void ButDeleteClick();

    static QString caption() { return QStringLiteral("Лимиты остатков по банкам"); }
    static QString allBranchesText() { return QStringLiteral("все филиалы"); }

private:
    CashLimit edited() const;
    void showRow(int row);
    void reloadRows(int keepId);
    // Shows why a change was not stored; true when it was.
    bool report(CashLimitEdits::Result result, const CashLimit &limit);

    CashLimitEdits m_edits;
    QList<CashLimitEdits::Row> m_rows;
    QTableWidget *m_grid;
    QComboBox *m_branch;
    QComboBox *m_bank;
    QDoubleSpinBox *m_minimum;
    QDoubleSpinBox *m_margin;
    QComboBox *m_level;
    QDateEdit *m_validFrom;
    QPushButton *m_add;
    QPushButton *m_change;
    QPushButton *m_delete;
};

namespace CashLimitsAction {
// Connects ActionCashLimits and finds at every login whether the database keeps the limits.
void install(TFormMain &form);
// Opens the dialog for the form's session; refused without LimitsRight.
void ActionCashLimitsExecute(TFormMain &form);
} // namespace CashLimitsAction
