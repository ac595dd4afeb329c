/*
 * Reads the server's privilege tables in the mysql schema and information_schema through an
 * administrator connection, and turns what it finds into Account and Privilege values. Every
 * privilege passes through normalized, so names read from the server and names from the map
 * compare in the same case while keeping their spelling for statements. Privilege words come out
 * as GRANT spells them, whatever table they came from, so a single comparison covers database,
 * table and column grants.
 */
#include "ServerGrants.h"

#include "data/Connection.h"
#include "data/SqlText.h"

namespace {

// The privilege columns of mysql.db and mysql.user, and the privileges they stand for.
const QVector<QPair<const char *, const char *>> &privilegeColumns()
{
    // Each pair maps a 'Y'/'N' column to its GRANT word. A column absent from the server's table
    // is not found by flagged and is skipped.
    static const QVector<QPair<const char *, const char *>> columns{
        {"Select_priv", "SELECT"}, {"Insert_priv", "INSERT"}, {"Update_priv", "UPDATE"},
        {"Delete_priv", "DELETE"}, {"Create_priv", "CREATE"}, {"Drop_priv", "DROP"},
        {"Grant_priv", "GRANT OPTION"}, {"References_priv", "REFERENCES"}, {"Index_priv", "INDEX"},
        {"Alter_priv", "ALTER"}, {"Create_tmp_table_priv", "CREATE TEMPORARY TABLES"},
        {"Lock_tables_priv", "LOCK TABLES"}, {"Create_view_priv", "CREATE VIEW"},
        {"Show_view_priv", "SHOW VIEW"}, {"Create_routine_priv", "CREATE ROUTINE"},
        {"Alter_routine_priv", "ALTER ROUTINE"}, {"Execute_priv", "EXECUTE"}, {"Event_priv", "EVENT"},
        {"Trigger_priv", "TRIGGER"}, {"Delete_history_priv", "DELETE HISTORY"}};
    return columns;
}

// A member of the SET columns of mysql.tables_priv and mysql.columns_priv, as GRANT spells it.
QString setMember(const QString &member)
{
    // Only two SET members differ from the GRANT spelling. The others match once trimmed and
    // upper-cased: " Select" gives SELECT.
    const QString upper = member.trimmed().toUpper();
    if (upper == QLatin1String("GRANT"))
        return QStringLiteral("GRANT OPTION");
    if (upper == QLatin1String("DELETE VERSIONING ROWS"))
        return QStringLiteral("DELETE HISTORY");
    return upper;
}

QString text(const QVariant &value)
{
    return value.toString();
}

// The privileges whose column of mysql.db or mysql.user holds 'Y' in `row`.
QStringList flagged(const Connection::Result &result, const QVector<QVariant> &row)
{
    QStringList out;
    for (const auto &[column, privilege] : privilegeColumns()) {
        // Columns are looked up by name in the result's fields, so the column order of SELECT *
        // does not matter.
        const int index = result.fields.indexOf(QString::fromLatin1(column));
        if (index >= 0 && text(row.value(index)) == QLatin1String("Y"))
            out.append(QString::fromLatin1(privilege));
    }
    return out;
}

// The first column of every row.
QStringList firstColumn(const Connection::Result &result)
{
    QStringList out;
    for (const auto &row : result.rows)
        out.append(text(row.value(0)));
    return out;
}

} // namespace

QString Privilege::text() const
{
    QString out = privilege;
    if (!column.isEmpty())
        out += QStringLiteral(" (") + column + QLatin1Char(')');
    return out + QStringLiteral(" ON ") + (object.isEmpty() ? QStringLiteral("*") : object);
}

QString Account::sql() const
{
    return SqlQuote(user) + QLatin1Char('@') + SqlQuote(host);
}

QString Account::text() const
{
    return user + QLatin1Char('@') + host;
}

ServerGrants::ServerGrants(Connection &connection, const QString &database)
    : m_connection(connection), m_database(database)
{
}

// ("select", "DayData", "Flags") gives SELECT with object daydata and column flags, spelled
// DayData and Flags. operator< compares the lower-case pair.
Privilege ServerGrants::normalized(const QString &privilege, const QString &object, const QString &column)
{
    return Privilege{privilege.toUpper(), object.toLower(), column.toLower(), object, column};
}

QMap<QString, QList<Account>> ServerGrants::accountsByName()
{
    QMap<QString, QList<Account>> out;
    // Roles sit in mysql.user as well; is_role = 'N' leaves them out. Accounts that share a user
    // name across hosts share one list.
    const auto rows = m_connection.fetch(QStringLiteral("SELECT User, Host FROM mysql.user WHERE is_role = 'N'"));
    for (const auto &row : rows.rows)
        out[text(row.value(0))].append(Account{text(row.value(0)), text(row.value(1))});
    return out;
}

QList<Account> ServerGrants::accountsWithPrivileges()
{
    const QString db = SqlQuote(m_database);
    // UNION drops duplicate rows, so an account with grants at several levels is listed once. The
    // database name matches regardless of case.
    const auto rows = m_connection.fetch(
        QStringLiteral("SELECT User, Host FROM mysql.db WHERE LOWER(Db) = LOWER(%1) "
                       "UNION SELECT User, Host FROM mysql.tables_priv WHERE LOWER(Db) = LOWER(%1) "
                       "UNION SELECT User, Host FROM mysql.columns_priv WHERE LOWER(Db) = LOWER(%1)")
            .arg(db));
    QList<Account> out;
    for (const auto &row : rows.rows)
        out.append(Account{text(row.value(0)), text(row.value(1))});
    return out;
}

Privileges ServerGrants::privileges(const Account &account)
{
    Privileges out;
    // BINARY makes user and host match byte for byte, so 'Admin' and 'admin' stay separate
    // accounts. The database name matches regardless of case.
    const QString where = QStringLiteral(" WHERE User = BINARY %1 AND Host = BINARY %2 AND LOWER(Db) = LOWER(%3)")
                              .arg(SqlQuote(account.user), SqlQuote(account.host), SqlQuote(m_database));
    const auto db = m_connection.fetch(QStringLiteral("SELECT * FROM mysql.db") + where);
    // Database-level privileges get an empty object, one per column flagged 'Y'.
    for (const auto &row : db.rows)
        for (const QString &privilege : flagged(db, row))
            out.insert(normalized(privilege, QString(), QString()));
    const auto tables = m_connection.fetch(QStringLiteral("SELECT Table_name, Table_priv FROM mysql.tables_priv") + where);
    for (const auto &row : tables.rows)
        for (const QString &member : text(row.value(1)).split(QLatin1Char(','), Qt::SkipEmptyParts))
            out.insert(normalized(setMember(member), text(row.value(0)), QString()));
    const auto columns = m_connection.fetch(
        QStringLiteral("SELECT Table_name, Column_name, Column_priv FROM mysql.columns_priv") + where);
    for (const auto &row : columns.rows)
        for (const QString &member : text(row.value(2)).split(QLatin1Char(','), Qt::SkipEmptyParts))
            out.insert(normalized(setMember(member), text(row.value(0)), text(row.value(1))));
    return out;
}

QStringList ServerGrants::globalPrivileges(const Account &account)
{
    // mysql.user holds the *.* privileges, so flagging its row gives what the account may do on
    // every database.
    const auto rows = m_connection.fetch(QStringLiteral("SELECT * FROM mysql.user WHERE User = BINARY %1 AND Host = BINARY %2")
                                             .arg(SqlQuote(account.user), SqlQuote(account.host)));
    QStringList out;
    for (const auto &row : rows.rows)
        out += flagged(rows, row);
    return out;
}

Account ServerGrants::currentAccount()
{
    const auto rows = m_connection.fetch(QStringLiteral("SELECT CURRENT_USER()"));
    const QString current = rows.rows.isEmpty() ? QString() : text(rows.rows[0].value(0));
    // CURRENT_USER() answers user@host. Splitting at the last '@' keeps a user name that itself
    // contains '@' whole.
    const int at = current.lastIndexOf(QLatin1Char('@'));
    return Account{current.left(at), current.mid(at + 1)};
}

QStringList ServerGrants::objects()
{
    // The query itself lower-cases the names, the form that check and wanted compare against.
    return firstColumn(m_connection.fetch(
        QStringLiteral("SELECT LOWER(TABLE_NAME) FROM information_schema.TABLES WHERE LOWER(TABLE_SCHEMA) = LOWER(%1)")
            .arg(SqlQuote(m_database))));
}

QStringList ServerGrants::triggers()
{
    return firstColumn(m_connection.fetch(
        QStringLiteral("SELECT LOWER(TRIGGER_NAME) FROM information_schema.TRIGGERS WHERE LOWER(TRIGGER_SCHEMA) = LOWER(%1)")
            .arg(SqlQuote(m_database))));
}
