/*
 * Builds and previews the printed day register. Each window has one DayReport: it is found as a
 * direct child named FormDayReport, or made with the window as its parent. The report is refilled
 * from the Source a view gives and painted in the shared print preview. install only makes the
 * report early. onAction calls the source again at each trigger.
 */
#include "DayRegisterAction.h"

#include "TPrintPreview.h"
#include "printing/DayReport.h"
#include "shell/ui/TFormMain.h"

#include <QAction>
#include <QPointer>

namespace DayRegisterAction {

namespace {

DayReport &reportOf(QObject &window)
{
    if (auto *report = window.findChild<DayReport *>(QStringLiteral("FormDayReport"), Qt::FindDirectChildrenOnly))
        return *report;
    return *new DayReport(&window);
}

} // namespace

void install(TFormMain &form)
{
    reportOf(form);
}

void preview(QWidget &window, const Source &source)
{
    DayReport &report = reportOf(window);
    report.refill(DayRegister::fromDay(source.dayData, source.captions));
    const QString title = report.title();
    // The painter runs later, on every repaint of the preview. If the report has been deleted by
    // then, kept is null and painting returns false.
    QPointer<DayReport> kept(&report);
    TPrintPreview::run(&window, title, title, QPageLayout::Portrait,
                       [kept](QPagedPaintDevice &device, const WorkProgress &progress) {
                           return kept && kept->print(device, progress);
                       },
                       0.8);
}

void onAction(QAction *action, QWidget &window, std::function<Source()> source)
{
    if (!action)
        return;
    QWidget *w = &window;
    QObject::connect(action, &QAction::triggered, w, [w, source = std::move(source)] { preview(*w, source()); });
}

} // namespace DayRegisterAction
