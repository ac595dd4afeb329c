#include "MatchTables.h"

#include "Connection.h"
#include "SqlError.h"

bool MatchTables::detect(Connection &connection)
{
    try {
        // A login sees in information_schema only what it holds a privilege on, so a login
        // without the right finds no tables and no feature.
        const auto tables = connection.fetch(QStringLiteral(
            "select count(*) from information_schema.TABLES where TABLE_SCHEMA = DATABASE() "
            "and TABLE_NAME in ('StatementMatch', 'StatementReject', 'PayRequisites')"));
        const auto key = connection.fetch(QStringLiteral(
            "select count(*) from information_schema.COLUMNS where TABLE_SCHEMA = DATABASE() "
            "and TABLE_NAME = 'BankPayReg' and COLUMN_NAME = 'LineId'"));
        return !tables.rows.isEmpty() && tables.rows[0].value(0).toInt() == 3 && !key.rows.isEmpty()
               && key.rows[0].value(0).toInt() == 1;
    } catch (const SqlError &) {
        return false;
    }
}
