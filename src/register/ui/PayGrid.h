#pragma once

#include "register/PayRowDisplay.h"

#include <QObject>
#include <functional>
#include <optional>

class DataGrid;
class DataSet;

// One payment grid of the page "&3 Подробности" (DBGridEh1 over the expenses, DBGridEhDayIncome
// over the incomes): its columns and titles, the font colours of its rows, and the cost item hint
// of the current row. Editing, sorting and saving are wired by the page.
class PayGrid : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Expenses, Income };

    PayGrid(Kind kind, DataGrid *grid, DataSet *dataSet);

    DataGrid *grid() const { return m_grid; }
    DataSet *dataSet() const { return m_dataSet; }
    Kind kind() const { return m_kind; }

    static QString moneyFormat() { return PayRowDisplay::moneyFormat(); }
    // Texts and stored values of the status drop-down.
    static QStringList flagTexts() { return PayRowDisplay::flagTexts(); }

    // The column "Остаток после платежа" (field BalanceAfter): the bank's balance after each
    // allowed payment, red below the bank's limit; both looked up by the row's NPP.
    using Balance = std::function<std::optional<double>(int npp)>;
    using Below = std::function<bool(int npp)>;
    void addBalanceColumn(Balance balance, Below below);
    static QString balanceField() { return QStringLiteral("BalanceAfter"); }

private:
    void addColumns();
    // ClientDataSetDayDataAfterScroll: the cost item's path as the grid's hint.
    void updateHint();

    Kind m_kind;
    DataGrid *m_grid;
    DataSet *m_dataSet;
    Below m_below;
};
