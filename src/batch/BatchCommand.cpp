/*
 * Shared helpers that turn a refused right or an unknown branch code into the BatchError a command
 * throws, so each command ends with the same text and exit code.
 */
#include "BatchCommand.h"

#include "BatchError.h"
#include "BatchSession.h"

void BatchCommand::requireRight(bool allowed)
{
    if (!allowed)
        throw BatchError(BatchError::Rights, noAccessText());
}

int BatchCommand::branchIndexOf(const BatchSession &session, const QString &code)
{
    const int index = session.branchIndex(code);
    // Only -1 counts as unknown: branchIndex gives 0 for an empty code, so an empty code never
    // throws here.
    if (index < 0)
        throw BatchError(BatchError::Usage, QStringLiteral("Неизвестный код филиала: \"%1\".").arg(code));
    return index;
}
