/*
 * Builds the recipient list by reopening a data set with the LevelList query and reading each row
 * into a login and a display name built from the three name columns.
 */
#include "MessageRecipients.h"

#include "data/DataSet.h"
#include "shell/UserFio.h"

MessageRecipients MessageRecipients::load(DataSet &levelList)
{
    levelList.reopen(statement());
    MessageRecipients out;
    // Both lists get one entry per row in the same pass, so index i of names and logins is always
    // the same user.
    for (int row = 0; row < levelList.rowCount(); ++row) {
        out.RecipientLogins.append(levelList.value(row, QStringLiteral("UserName")).toString());
        out.RecipientNames.append(UserFio::build(levelList.value(row, QStringLiteral("RussFam")).toString(),
                                                 levelList.value(row, QStringLiteral("RussName")).toString(),
                                                 levelList.value(row, QStringLiteral("RussOtch")).toString()));
    }
    return out;
}
