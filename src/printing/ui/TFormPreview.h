#pragma once

#include "PrintDBGridEh.h"

#include <QObject>

class QWidget;

// The print components of the main window, kept under the names the views give them (see
// PrintableView). Components whose names match a slot below also fill that slot; the slots stay
// nullptr until a view has added its component.
class TFormPreview : public QObject
{
    Q_OBJECT
    Q_PROPERTY(PrintDBGridEh *PrintDBGridEhStartSum MEMBER PrintDBGridEhStartSum)
    Q_PROPERTY(PrintDBGridEh *PrintDBGridEhMoneyMove MEMBER PrintDBGridEhMoneyMove)
    Q_PROPERTY(PrintDBGridEh *PrintDBGridEhBankLines MEMBER PrintDBGridEhBankLines)
    Q_PROPERTY(PrintDBGridEh *PrintDBGridEhBalansChange MEMBER PrintDBGridEhBalansChange)
    Q_PROPERTY(PrintDBGridEh *PrintDBGridEhBudget MEMBER PrintDBGridEhBudget)
    Q_PROPERTY(PrintDBGridEh *PrintDBGridEhBudgetPlus MEMBER PrintDBGridEhBudgetPlus)
    Q_PROPERTY(PrintDBGridEh *PrintDBGridEhCashReport MEMBER PrintDBGridEhCashReport)
    Q_PROPERTY(PrintDBGridEh *PrintDBGridEhBudMonth MEMBER PrintDBGridEhBudMonth)
    Q_PROPERTY(PrintDBGridEh *PrintDBGridEhSalesSvod MEMBER PrintDBGridEhSalesSvod)
    Q_PROPERTY(PrintDBGridEh *PrintDBGridEhSalesPlant MEMBER PrintDBGridEhSalesPlant)
    Q_PROPERTY(PrintDBGridEh *PrintDBGridEhSalesMonth MEMBER PrintDBGridEhSalesMonth)
public:
    explicit TFormPreview(QObject *parent = nullptr);

    // The components of `window` (a direct child named "FormPreview"), made on first use.
    static TFormPreview *find(QObject &window);
    static TFormPreview &of(QObject &window);

    // Fills the slot named like `component`, if there is one (whoever owns the component).
    void add(PrintDBGridEh *component);

    PrintDBGridEh *PrintDBGridEhStartSum = nullptr;
    PrintDBGridEh *PrintDBGridEhMoneyMove = nullptr;
    PrintDBGridEh *PrintDBGridEhBankLines = nullptr;
    PrintDBGridEh *PrintDBGridEhBalansChange = nullptr;
    PrintDBGridEh *PrintDBGridEhBudget = nullptr;
    PrintDBGridEh *PrintDBGridEhBudgetPlus = nullptr;
    PrintDBGridEh *PrintDBGridEhCashReport = nullptr;
    PrintDBGridEh *PrintDBGridEhBudMonth = nullptr; // owned by the main window
    PrintDBGridEh *PrintDBGridEhSalesSvod = nullptr;
    PrintDBGridEh *PrintDBGridEhSalesPlant = nullptr;
    PrintDBGridEh *PrintDBGridEhSalesMonth = nullptr;
};
