/*
 * Creates the analysis windows of the main form once and opens them from its actions. The
 * constructor builds the query and start-check windows from the data module's connection and plant
 * list and parents them to the form. install builds the macro expert window and hands it to the
 * form. Each action runs its handler through ErrorDisplay::guard.
 */
#include "AnalysisWindows.h"

#include "TFormMacroExpert.h"
#include "TFormQueryParam.h"
#include "TFormStartCheck.h"
#include "analysis/BalanceDynamics.h"
#include "shell/MessageService.h"
#include "shell/ErrorDisplay.h"
#include "shell/ui/ModalRunner.h"
#include "shell/ui/TFormMain.h"

#include <QAction>

// Parented to the form, so this object lives as long as the form does.
AnalysisWindows::AnalysisWindows(TFormMain &form)
    : QObject(&form), m_form(form),
      m_query(new TFormQueryParam(form.dataModule()->SQLConnection1(), form.dataModule()->SQLClientDataSetPlantList(),
                                  &form)),
      m_startCheck(new TFormStartCheck(form.dataModule()->SQLConnection1(), form.session(),
                                       form.dataModule()->SQLClientDataSetPlantList(), &form))
{
}

AnalysisWindows *AnalysisWindows::install(TFormMain &form)
{
    // Without a data module there is no connection for the windows, so nothing is built and no
    // action is connected.
    if (!form.dataModule())
        return nullptr;
    auto *windows = new AnalysisWindows(form);
    windows->m_macroExpert = new TFormMacroExpert(form.dataModule()->SQLConnection1(), form.session());
    form.setMacroExpertWindow(windows->m_macroExpert);
    // The windows object is the connection's context, so the lambdas are disconnected when it is
    // destroyed.
    connect(form.action(QStringLiteral("ActionAdvQuery")), &QAction::triggered, windows,
            [windows] { ErrorDisplay::guard([windows] { windows->ActionAdvQueryExecute(); }); });
    connect(form.action(QStringLiteral("ActionOstCheck")), &QAction::triggered, windows,
            [windows] { ErrorDisplay::guard([windows] { windows->ActionOstCheckExecute(); }); });
    return windows;
}

void AnalysisWindows::ActionAdvQueryExecute()
{
    m_query->setWindowState(m_query->windowState() | Qt::WindowMaximized);
    ModalRunner::exec(*m_query);
}

void AnalysisWindows::ActionOstCheckExecute()
{
    // Levels below 10 get the no-access message, and the window is not opened.
    if (m_form.session().AccessLevel < 10) {
        Messages().error(BalanceDynamics::NoAccessText);
        return;
    }
    // Prepared anew before each opening, then shown maximized and modal.
    m_startCheck->prepare();
    m_startCheck->setWindowState(m_startCheck->windowState() | Qt::WindowMaximized);
    ModalRunner::exec(*m_startCheck);
}
