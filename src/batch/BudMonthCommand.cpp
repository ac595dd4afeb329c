/*
 * Carries out the budmonth command. parse accepts only year, month and an optional branch. plan
 * checks the budget right and resolves the branch into a one-line preview. run repeats those
 * checks, then computes the month with BudMonthCalc, advancing the progress on every statement it
 * executes. Database errors during the computation become a Failed BatchError; the progress is
 * finished only on success.
 */
#include "BudMonthCommand.h"

#include "BatchArgs.h"
#include "BatchError.h"
#include "BatchProgress.h"
#include "BatchSession.h"
#include "budget/BudMonthCalc.h"
#include "data/SqlError.h"

QString BudMonthCommand::usage() const
{
    return QStringLiteral("budmonth --year Y --month M [--branch CODE]\n"
                          "    Рассчитать платежный календарь за месяц: по всему предприятию или по филиалу\n"
                          "    (CODE - код филиала, AP - аппарат управления).");
}

bool BudMonthCommand::parse(const BatchArgs &args, QString *error)
{
    const QStringList unknown = args.unknownOptions({QStringLiteral("year"), QStringLiteral("month"), QStringLiteral("branch")});
    // Any unknown option or positional argument fails the parse. The message names the first
    // unknown option, or else the first stray positional.
    if (!unknown.isEmpty() || !args.positionals().isEmpty()) {
        *error = QStringLiteral("Лишний аргумент команды budmonth: %1.")
                     .arg(unknown.isEmpty() ? args.stray(0) : unknown.first());
        return false;
    }
    // The chain stops at the first failure, leaving that check's message in error. The year must
    // be 2005 to 9999 and the month 1 to 12; the branch is optional.
    return args.number(QStringLiteral("year"), 2005, 9999, &year, error)
           && args.number(QStringLiteral("month"), 1, 12, &month, error)
           && args.single(QStringLiteral("branch"), false, &branch, error);
}

QString BudMonthCommand::plan(BatchSession &session)
{
    requireRight(session.session().rights.BudgetTab);
    const int index = branchIndexOf(session, branch);
    // The month is zero-padded to two digits, so month 3 of a year prints as 03 followed by the
    // year.
    return QStringLiteral("Будет рассчитан платежный календарь за %1.%2 %3.")
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year)
        .arg(index > 0 ? QStringLiteral("по филиалу ") + session.session().PlantPrefixList.at(index)
                       : QStringLiteral("по всей компании"));
}

void BudMonthCommand::run(BatchSession &session, BatchProgress &progress)
{
    const Session &s = session.session();
    requireRight(s.rights.BudgetTab);
    const int index = branchIndexOf(session, branch);
    // BudMonthCalc expects a zero-based month, so month 3 is passed as 2, and the year as text.
    const auto choice = BudMonthCalc::ReadBudMonthChoice(s.PlantPrefixList, index, month - 1, QString::number(year));
    progress.begin(QStringLiteral("Расчет платежного календаря"));
    try {
        BudMonthCalc calc(session.connection(), s.UserName, s.settings.MainOKPO.toLongLong());
        calc.setStatementHook([&progress](const QString &) { progress.step(); });
        calc.CalcBudMonth(choice.P, choice.Y, choice.M);
    } catch (const SqlError &e) {
        throw BatchError(BatchError::Failed, QStringLiteral("Ошибка загрузки данных: ") + e.message());
    }
    progress.finish();
}
