/*
 * Adds the action "Сверка с выписками" to the main form's Анализ menu, creating the menu when it
 * is missing. The action opens one matching window that is reused. The file also adds an
 * execution-state column to the day's payment grid. install connects the action and the form's
 * rightsApplied signal; update then shows or hides the action and the column from MatchRight and
 * MatchTables, and closes the window when the right is gone.
 */
#include "MatchWindows.h"

#include "TFormStatementMatch.h"
#include "components/ui/DataGrid.h"
#include "data/DayData.h"
#include "matching/PaymentExecution.h"
#include "shell/ErrorDisplay.h"
#include "shell/MessageService.h"
#include "shell/TDataModuleMySQL.h"
#include "shell/ui/TFormMain.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

MatchWindows::MatchWindows(TFormMain &form) : QObject(&form), m_form(form), m_action(new QAction(&form))
{
    m_action->setObjectName(QStringLiteral("ActionStatementMatch"));
    m_action->setText(QStringLiteral("Сверка с выписками"));
    m_action->setStatusTip(QStringLiteral("Какие утвержденные платежи исполнены банком и какие платежи банка никто не утверждал"));
    QMenu *menu = nullptr;
    // The menu is found by its text with the accelerator ampersands removed.
    for (QAction *top : form.menuBar()->actions())
        if (top->menu() && top->text().remove(QLatin1Char('&')) == QLatin1String("Анализ"))
            menu = top->menu();
    if (!menu)
        menu = form.menuBar()->addMenu(QStringLiteral("Анализ"));
    menu->addSeparator();
    menu->addAction(m_action);
}

MatchWindows *MatchWindows::install(TFormMain &form)
{
    // Without a data module nothing is installed and the caller gets null.
    if (!form.dataModule())
        return nullptr;
    auto *windows = new MatchWindows(form);
    connect(windows->m_action, &QAction::triggered, windows,
            [windows] { ErrorDisplay::guard([windows] { windows->ActionStatementMatchExecute(); }); });
    connect(&form, &TFormMain::rightsApplied, windows, [windows] { windows->update(); });
    // Each approved payment of the details page shows whether the bank executed it.
    if (DayData *day = form.dayData()) {
        const Session *session = &form.session();
        PaymentExecution::attach(*day->ClientDataSetDayData(), form.dataModule()->SQLConnection1(),
                                 [session] { return session->rights.MatchRight && session->MatchTables; });
        if (DataGrid *grid = form.findChild<DataGrid *>(QStringLiteral("DBGridEh1"))) {
            GridColumn column;
            column.field = QLatin1String(PaymentExecution::Field);
            column.title = QStringLiteral("Исполнение");
            column.width = 110;
            column.readOnly = true;
            grid->addColumn(column);
        }
    }
    windows->update();
    return windows;
}

TFormStatementMatch *MatchWindows::window() const { return m_window; }

void MatchWindows::update()
{
    const Session &s = m_form.session();
    m_action->setVisible(s.rights.MatchRight);
    m_action->setEnabled(s.rights.MatchRight && s.MatchTables);
    // When the tables are missing, the tooltip and the status tip tell why the action is disabled.
    m_action->setToolTip(s.MatchTables ? m_action->text() : noTablesText());
    m_action->setStatusTip(m_action->toolTip());
    if (DataGrid *grid = m_form.findChild<DataGrid *>(QStringLiteral("DBGridEh1")))
        grid->setColumnVisible(QLatin1String(PaymentExecution::Field), s.rights.MatchRight && s.MatchTables);
    if (!s.rights.MatchRight && m_window)
        m_window->close();
}

void MatchWindows::ActionStatementMatchExecute()
{
    const Session &s = m_form.session();
    if (!s.rights.MatchRight)
        return;
    if (!s.MatchTables) {
        Messages().error(noTablesText());
        return;
    }
    // The window is created on first use and kept. Every call shows it and resets its scope to the
    // session's current day and branch, or to today when no day is set.
    if (!m_window)
        m_window = new TFormStatementMatch(m_form.dataModule()->SQLConnection1(), s,
                                           &m_form.dataModule()->SQLClientDataSetPlantList(), &m_form);
    m_window->show();
    m_window->raise();
    const QDate day = s.CurrentDay.isValid() ? s.CurrentDay : QDate::currentDate();
    m_window->setScope(day, day, s.CurrentPlantPrefix);
}
