#include "ServerRules.h"

#include "SqlError.h"

bool ServerRules::detect(Connection &connection)
{
    bool on = false;
    try {
        // A login sees in information_schema only what it holds a privilege on: every login of an
        // enforced database may read its inbox view.
        const auto result = connection.fetch(
            QStringLiteral("select count(*) from information_schema.TABLES where TABLE_SCHEMA = DATABASE() "
                           "and TABLE_NAME = '") + QLatin1String(InboxView) + QLatin1Char('\''));
        on = !result.rows.isEmpty() && result.rows[0].value(0).toInt() > 0;
    } catch (const SqlError &) {
        on = false;
    }
    connection.setServerRules(on);
    return on;
}
