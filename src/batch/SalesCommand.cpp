/*
 * Runs the sales command. parse accepts just --from and --to, plan checks the right and describes
 * the period, and run checks the right again and computes the report. Because both plan and run
 * check the right, either one alone refuses a login without the sales report tab.
 */
#include "SalesCommand.h"

#include "BatchArgs.h"
#include "BatchError.h"
#include "BatchProgress.h"
#include "BatchSession.h"
#include "data/SqlError.h"
#include "sales/SalesReport.h"
#include "shell/DayViewState.h"

QString SalesCommand::usage() const
{
    return QStringLiteral("sales --from D --to D\n"
                          "    Рассчитать отчет о продажах и задолженности покупателей за период.");
}

bool SalesCommand::parse(const BatchArgs &args, QString *error)
{
    // Any option other than from and to, or any positional word, is rejected; the message names
    // the first unknown option, else the first stray word.
    const QStringList unknown = args.unknownOptions({QStringLiteral("from"), QStringLiteral("to")});
    if (!unknown.isEmpty() || !args.positionals().isEmpty()) {
        *error = QStringLiteral("Лишний аргумент команды sales: %1.")
                     .arg(unknown.isEmpty() ? args.stray(0) : unknown.first());
        return false;
    }
    // Stops at the first date that fails, so error describes that one.
    if (!args.date(QStringLiteral("from"), true, &from, error) || !args.date(QStringLiteral("to"), true, &to, error))
        return false;
    // A one-day period (from equal to to) is accepted; only a reversed one is refused.
    if (from > to) {
        *error = QStringLiteral("Начало периода позже его конца.");
        return false;
    }
    return true;
}

QString SalesCommand::plan(BatchSession &session)
{
    requireRight(session.session().rights.SalesReportTab);
    return QStringLiteral("Будет рассчитан отчет о продажах за период с %1 по %2.")
        .arg(from.toString(QStringLiteral("dd.MM.yyyy")), to.toString(QStringLiteral("dd.MM.yyyy")));
}

void SalesCommand::run(BatchSession &session, BatchProgress &progress)
{
    requireRight(session.session().rights.SalesReportTab);
    progress.begin(QStringLiteral("Расчет продаж"));
    // A fresh view state carries the interval; only the interval fields are set before the report
    // is built.
    DayViewState views;
    views.SalesIntervalStart = from;
    views.SalesIntervalStop = to;
    SalesReport report(&session.connection(), session.session(), views);
    try {
        // The day count runs inside the try, so its SQL errors are also turned into
        // BatchError::Failed, with the server's message appended.
        views.SalesDayCount = report.CountSalesDays(from, to);
        report.CalcSalesReport();
    } catch (const SqlError &e) {
        throw BatchError(BatchError::Failed, QStringLiteral("Ошибка загрузки данных: ") + e.message());
    }
    progress.finish();
}
