#pragma once

#include <QObject>

class PrintDBGridEh;

// The owner of the grid print components (the payment calendar's belongs to the main window).
// Each carries its grid, options, margins, templates and page footer.
class TFormPreview : public QObject
{
    Q_OBJECT
public:
    explicit TFormPreview(QObject *parent = nullptr);

    PrintDBGridEh *PrintDBGridEhStartSum;
    PrintDBGridEh *PrintDBGridEhMoneyMove;
    PrintDBGridEh *PrintDBGridEhBankLines;
    PrintDBGridEh *PrintDBGridEhBalansChange;
    PrintDBGridEh *PrintDBGridEhBudget;
    PrintDBGridEh *PrintDBGridEhBudgetPlus;
    PrintDBGridEh *PrintDBGridEhCashReport;
    PrintDBGridEh *PrintDBGridEhSalesSvod;
    PrintDBGridEh *PrintDBGridEhSalesPlant;
    PrintDBGridEh *PrintDBGridEhSalesMonth;

    // The payment calendar's component, owned by `mainWindow`.
    static PrintDBGridEh *createBudMonthComponent(QObject *mainWindow);
};
