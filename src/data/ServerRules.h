#pragma once

#include "Connection.h"

#include <QString>

// Where the administrator applied the server's grants, a login reads its messages and the bank
// lines through definer views that keep the row rules (only its own messages, only accounts up
// to its access level). The login finds out once; without the views the tables are read as ever.
namespace ServerRules {

inline const char *InboxView = "user_inbox";
inline const char *BankLinesView = "bank_lines";

inline QString messages(const Connection &connection)
{
    return connection.serverRules() ? QString::fromLatin1(InboxView) : QStringLiteral("Messages");
}

inline QString bankLines(const Connection &connection)
{
    return connection.serverRules() ? QString::fromLatin1(BankLinesView) : QStringLiteral("BankPayReg");
}

// Whether the database has the views (run once after connecting).
bool detect(Connection &connection);

} // namespace ServerRules
