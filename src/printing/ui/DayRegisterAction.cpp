#include "DayRegisterAction.h"

#include "TPrintPreview.h"
#include "components/ui/DataGrid.h"
#include "data/Currency.h"
#include "data/DataSet.h"
#include "data/DayData.h"
#include "printing/DayRegister.h"
#include "printing/DayReport.h"
#include "shell/ui/TFormMain.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

namespace DayRegisterAction {

namespace {

template<class T>
T *control(TFormMain &form, const char *name)
{
    return form.findChild<T *>(QLatin1String(name));
}

QString caption(TFormMain &form, const char *name)
{
    auto *label = control<QLabel>(form, name);
    return label ? label->text() : QString();
}

DayRegister::Captions captionsOf(TFormMain &form)
{
    DayRegister::Captions c;
    if (auto *combo = control<QComboBox>(form, "ComboBoxPlantName"))
        c.branchName = combo->currentText();
    c.day = form.session().CurrentDay;
    if (auto *grid = control<DataGrid>(form, "DBGridEh2"))
        c.startTotal = grid->footerValue(QStringLiteral("START_SUM")).toDouble();
    // DBSumListDayData: the sum of the day's payments as loaded now (nothing when closed).
    if (DayData *day = form.dayData(); day && day->SQLClientDataSetDayData()->isOpen())
        c.payTotal = Currency::sum(*day->SQLClientDataSetDayData(), QStringLiteral("PAY_SUM")).toDouble();
    c.incomeSum = caption(form, "LabelIncomeSum");
    c.dayOstatok = caption(form, "LabelDayOstatok");
    return c;
}

} // namespace

void ActionPrintAdvDataExecute(TFormMain &form)
{
    auto *report = form.findChild<DayReport *>(QStringLiteral("FormDayReport"), Qt::FindDirectChildrenOnly);
    if (!report)
        report = new DayReport(&form);
    report->refill(DayRegister::fromDay(form.dayData(), captionsOf(form)));
    const QString title = report->title();
    QPointer<DayReport> kept(report);
    TPrintPreview::run(&form, title, title, QPageLayout::Portrait,
                       [kept](QPagedPaintDevice &device, const WorkProgress &progress) {
                           return kept && kept->print(device, progress);
                       },
                       0.8);
}

void install(TFormMain &form)
{
    if (QAction *action = form.action(QStringLiteral("ActionPrintAdvData")))
        QObject::connect(action, &QAction::triggered, &form, [&form] { ActionPrintAdvDataExecute(form); });
}

} // namespace DayRegisterAction
