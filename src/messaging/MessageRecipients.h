#pragma once

#include <QString>
#include <QStringList>

class DataSet;

// The users a message can go to: display names and, index for index, login names, in the order of
// the user query. The sender is listed too.
struct MessageRecipients
{
    QStringList RecipientNames;
    QStringList RecipientLogins;

    static QString statement() { return QStringLiteral("SELECT * from LevelList"); }

    // Reopens `levelList` with statement() and reads every row (throws SqlError).
    static MessageRecipients load(DataSet &levelList);
};
