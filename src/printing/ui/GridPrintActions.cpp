#include "GridPrintActions.h"

#include "PrintDBGridEh.h"
#include "TFormPreview.h"
#include "components/ui/DataGrid.h"
#include "shell/ui/TFormMain.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

namespace {

QString labelText(QWidget &root, const char *name)
{
    const QLabel *label = root.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

QString comboText(QWidget &root, const char *name)
{
    const QComboBox *combo = root.findChild<QComboBox *>(QString::fromLatin1(name));
    return combo ? combo->currentText() : QString();
}

void onTriggered(TFormMain &form, const char *action, std::function<void()> handler)
{
    if (QAction *a = form.action(QString::fromLatin1(action)))
        QObject::connect(a, &QAction::triggered, &form, [handler = std::move(handler)] { handler(); });
}

} // namespace

namespace GridPrintActions {

TFormPreview *FormPreview(TFormMain &form)
{
    return form.findChild<TFormPreview *>(QStringLiteral("FormPreview"), Qt::FindDirectChildrenOnly);
}

PrintDBGridEh *PrintDBGridEhBudMonth(TFormMain &form)
{
    return form.findChild<PrintDBGridEh *>(QStringLiteral("PrintDBGridEhBudMonth"), Qt::FindDirectChildrenOnly);
}

void install(TFormMain &form)
{
    if (FormPreview(form))
        return;
    TFormPreview *preview = new TFormPreview(&form);
    PrintDBGridEh *budMonth = TFormPreview::createBudMonthComponent(&form);
    TFormMain *f = &form;

    auto dayMacros = [f] {
        return PrintMacroList{{QStringLiteral("%[DataDate]"), f->session().CurrentDay.toString(QStringLiteral("dd.MM.yyyy"))}};
    };
    onTriggered(form, "ActionPrintOstatok", [f, preview, dayMacros] {
        preview->PrintDBGridEhStartSum->setMacros(dayMacros());
        preview->PrintDBGridEhStartSum->preview(f, QPageLayout::Landscape);
    });
    onTriggered(form, "ActionPrintMoneyMove", [f, preview, dayMacros] {
        preview->PrintDBGridEhMoneyMove->setMacros(dayMacros());
        preview->PrintDBGridEhMoneyMove->preview(f, std::nullopt);
    });
    onTriggered(form, "ActionPrintBankLines", [f, preview] {
        preview->PrintDBGridEhBankLines->setTitleText(labelText(*f, "LabelBankLinesCaption"));
        preview->PrintDBGridEhBankLines->preview(f, QPageLayout::Landscape);
    });
    onTriggered(form, "ActionPrintBalans", [f, preview] {
        preview->PrintDBGridEhBalansChange->setTitleText(labelText(*f, "LabelBankBalansDay") + QStringLiteral("\n\r") +
                                                         labelText(*f, "LabelBankBalansHolder"));
        preview->PrintDBGridEhBalansChange->preview(f, QPageLayout::Landscape);
    });
    onTriggered(form, "ActionPrintBudget", [f, preview] {
        const QString tail = QStringLiteral("\n\r") + labelText(*f, "LabelBudgetInterval") + QStringLiteral("\n\r") +
                             comboText(*f, "ComboBoxBudgetTarget") + QStringLiteral("\n\r");
        preview->PrintDBGridEhBudget->setTitleText(QStringLiteral("Расшифровка расходов по статьям затрат") + tail);
        preview->PrintDBGridEhBudgetPlus->setTitleText(QStringLiteral("Расшифровка доходов по статьям затрат") + tail);
        // The income grid prints when it is the window's active control.
        const DataGrid *focused = DataGrid::fromWidget(f->focusWidget());
        const bool income = focused && focused->objectName() == QLatin1String("DBGridEhBudgetPlus");
        (income ? preview->PrintDBGridEhBudgetPlus : preview->PrintDBGridEhBudget)->preview(f, QPageLayout::Portrait);
    });
    onTriggered(form, "ActionPrintCashReport", [f, preview] {
        preview->PrintDBGridEhCashReport->setMacros({{QStringLiteral("[TimeCaption]"), labelText(*f, "LabelCashCaption")},
                                                     {QStringLiteral("[StartSum]"), labelText(*f, "DBText1")},
                                                     {QStringLiteral("[FinishSum]"), labelText(*f, "DBText2")},
                                                     {QStringLiteral("[PlantCaption]"), comboText(*f, "ComboBoxCashTarget")}});
        const QComboBox *target = f->findChild<QComboBox *>(QStringLiteral("ComboBoxCashTarget"));
        const bool allUnits = target && target->currentIndex() == 0;
        preview->PrintDBGridEhCashReport->preview(f, allUnits ? QPageLayout::Landscape : QPageLayout::Portrait);
    });
    onTriggered(form, "ActionPrintBudMonth", [f, budMonth] {
        budMonth->setMacros({{QStringLiteral("[Month]"), comboText(*f, "ComboBoxBudMonthM")},
                             {QStringLiteral("[Year]"), comboText(*f, "ComboBoxBudMonthY")},
                             {QStringLiteral("[PlantName]"), comboText(*f, "ComboBoxBudMonth")}});
        budMonth->preview(f, QPageLayout::Landscape);
    });
    auto interval = [f] { return PrintMacroList{{QStringLiteral("[DateInterval]"), labelText(*f, "LabelSaleInterval")}}; };
    onTriggered(form, "ActionPrintSalesSvod", [f, preview, interval] {
        preview->PrintDBGridEhSalesSvod->setMacros(interval());
        preview->PrintDBGridEhSalesSvod->preview(f, QPageLayout::Landscape);
    });
    onTriggered(form, "ActionPrintSalesPlant", [f, preview, interval] {
        PrintMacroList macros = interval();
        macros.append(qMakePair(QStringLiteral("[PlantName]"), labelText(*f, "Label_hk_name")));
        preview->PrintDBGridEhSalesPlant->setMacros(macros);
        preview->PrintDBGridEhSalesPlant->preview(f, QPageLayout::Landscape);
    });
    onTriggered(form, "ActionPrintSalesMonth", [f, preview, interval] {
        preview->PrintDBGridEhSalesMonth->setMacros(interval());
        preview->PrintDBGridEhSalesMonth->preview(f, QPageLayout::Landscape);
    });
}

} // namespace GridPrintActions
