/*
 * Runs the balance dynamics computation from the command line. parse reads a required period and
 * an optional branch code. plan checks the right and describes the run. run checks the right
 * again, resolves the branch to its prefix and drives BalanceDynamics, advancing the progress on
 * each step. A refusal from the computation and a database error during it both become a
 * BatchError of kind Rights or Failed.
 */
#include "DynamicsCommand.h"

#include "BatchArgs.h"
#include "BatchError.h"
#include "BatchProgress.h"
#include "BatchSession.h"
#include "analysis/BalanceDynamics.h"
#include "data/SqlError.h"

QString DynamicsCommand::usage() const
{
    return QStringLiteral("dynamics --from D --to D [--branch CODE]\n"
                          "    Рассчитать динамику остатков за период по всем филиалам или по одному.");
}

// Any option other than from, to and branch is refused, as is any positional word; from and to are
// required dates, branch is optional, and from equal to to gives a one-day period.
bool DynamicsCommand::parse(const BatchArgs &args, QString *error)
{
    const QStringList unknown = args.unknownOptions({QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("branch")});
    if (!unknown.isEmpty() || !args.positionals().isEmpty()) {
        *error = QStringLiteral("Лишний аргумент команды dynamics: %1.")
                     .arg(unknown.isEmpty() ? args.stray(0) : unknown.first());
        return false;
    }
    if (!args.date(QStringLiteral("from"), true, &from, error) || !args.date(QStringLiteral("to"), true, &to, error)
        || !args.single(QStringLiteral("branch"), false, &branch, error))
        return false;
    if (from > to) {
        *error = QStringLiteral("Начало периода позже его конца.");
        return false;
    }
    return true;
}

QString DynamicsCommand::plan(BatchSession &session)
{
    const Session &s = session.session();
    // plan checks the same right as run, so a planning pass refuses the same logins the real run
    // would.
    requireRight(s.rights.GraphQuery && s.AccessLevel >= 10);
    const int index = branchIndexOf(session, branch);
    // Only an index above 0 is named as a branch by its prefix; any other index is described as
    // all branches.
    return QStringLiteral("Будет рассчитана динамика остатков за период с %1 по %2 %3.")
        .arg(from.toString(QStringLiteral("dd.MM.yyyy")), to.toString(QStringLiteral("dd.MM.yyyy")),
             index > 0 ? QStringLiteral("по филиалу ") + s.PlantPrefixList.at(index) : QStringLiteral("по всем филиалам"));
}

void DynamicsCommand::run(BatchSession &session, BatchProgress &progress)
{
    const Session &s = session.session();
    // The window's action needs the right, and opens only from access level 10.
    requireRight(s.rights.GraphQuery && s.AccessLevel >= 10);
    // QList::value gives an empty prefix instead of failing when the index lies outside the list.
    const QString prefix = s.PlantPrefixList.value(branchIndexOf(session, branch));
    progress.begin(QStringLiteral("Расчет динамики остатков"));
    BalanceDynamics dynamics(session.connection(), s.UserName);
    // Each step the computation reports advances the batch progress, so a long period shows
    // movement while it runs.
    dynamics.setPump([&progress] { progress.step(); });
    try {
        // Done falls through to finish. Both refusals carry the computation's own refusal text:
        // access denial becomes a rights error and an overlong login a plain failure. The throw
        // leaves progress unfinished.
        switch (dynamics.compute(prefix, from, to)) {
        case BalanceDynamics::Result::Done: break;
        case BalanceDynamics::Result::AccessDenied: throw BatchError(BatchError::Rights, dynamics.refusalText());
        case BalanceDynamics::Result::LoginTooLong: throw BatchError(BatchError::Failed, dynamics.refusalText());
        }
    } catch (const SqlError &e) {
        throw BatchError(BatchError::Failed, QStringLiteral("Ошибка загрузки данных: ") + e.message());
    }
    progress.finish();
}
