/*
 * Works out which privileges on the database each account's LevelList row calls for, compares them
 * with what the server holds, and turns the difference into GRANT and REVOKE statements. check
 * reads the server through ServerGrants, builds one wanted set per UserName with wanted, and
 * compares the two sets for each account. apply calls check, so it always starts from the server's
 * state at that moment. It also creates the map's views and triggers when the database lacks them.
 */
#include "GrantSync.h"

#include "GrantMap.h"
#include "data/Connection.h"
#include "data/SqlText.h"

#include <algorithm>
#include <iterator>

namespace {

// Right columns match regardless of case. A missing column, a NULL or a value that reads as 0
// leaves the right off.
bool rightOn(const QMap<QString, QVariant> &row, const QString &right)
{
    for (auto it = row.begin(); it != row.end(); ++it)
        if (it.key().compare(right, Qt::CaseInsensitive) == 0)
            return !it.value().isNull() && it.value().toLongLong() != 0;
    return false;
}

} // namespace

GrantSync::GrantSync(Connection &admin, const QString &database) : m_connection(admin), m_database(database) {}

Privileges GrantSync::wanted(const QMap<QString, QVariant> &row, const QStringList &objects)
{
    const QStringList views = GrantMap::views();
    Privileges out;
    // A rule with an empty right applies to every row. A rule on an object the database lacks is
    // skipped, unless that object is one of the map's views.
    for (const GrantRule &rule : GrantMap::rules()) {
        if (!rule.right.isEmpty() && !rightOn(row, rule.right))
            continue;
        // The server grants nothing on a table that does not exist; the views are made by apply.
        if (!rule.object.isEmpty() && !objects.contains(rule.object.toLower())
            && !views.contains(rule.object, Qt::CaseInsensitive))
            continue;
        // A rule without columns gives one table- or database-level privilege. A rule with columns
        // gives one privilege per column and no table-wide one: UPDATE on daydata with columns
        // flags and note gives UPDATE (flags) and UPDATE (note).
        if (rule.columns.isEmpty())
            out.insert(ServerGrants::normalized(rule.privilege, rule.object, QString()));
        for (const QString &column : rule.columns)
            out.insert(ServerGrants::normalized(rule.privilege, rule.object, column));
    }
    return out;
}

GrantSync::Report GrantSync::check()
{
    ServerGrants server(m_connection, m_database);
    Report report;
    const QStringList objects = server.objects();
    for (const QString &view : GrantMap::views())
        if (!objects.contains(view.toLower()))
            report.missingViews.append(view);
    const QStringList triggers = server.triggers();
    for (const QString &trigger : GrantMap::triggers())
        if (!triggers.contains(trigger))
            report.missingTriggers.append(trigger);

    // Each LevelList row becomes a column-name map so wanted can look rights up by name. Rows are
    // keyed by UserName, so a later row with the same name replaces an earlier one.
    const auto levels = m_connection.fetch(QStringLiteral("SELECT * FROM ") + SqlIdent(m_database)
                                           + QStringLiteral(".LevelList"));
    QMap<QString, Privileges> byName;
    for (const auto &values : levels.rows) {
        QMap<QString, QVariant> row;
        for (int i = 0; i < levels.fields.size(); ++i)
            row.insert(levels.fields.at(i), values.value(i));
        byName.insert(row.value(QStringLiteral("UserName")).toString(), wanted(row, objects));
    }

    const Account self = server.currentAccount();
    const auto accounts = server.accountsByName();
    // The empty user name gathers the anonymous accounts, one per host. They are reported here and
    // get no statement.
    for (const Account &account : accounts.value(QString()))
        report.anonymous.append(account.host);
    std::set<Account> seen;
    // seen makes each account compared once, so an account reached by name in the first loop is
    // skipped when accountsWithPrivileges lists it again. The connection's own account and
    // mariadb.sys are never compared, so apply never revokes from the administrator running it.
    auto compare = [&](const Account &account, const Privileges &want, bool named) {
        if (!seen.insert(account).second || (account.user == self.user && account.host == self.host)
            || account.user == QLatin1String("mariadb.sys"))
            return;
        Difference difference{account, {}, {}, {}};
        const Privileges have = server.privileges(account);
        // set_difference needs both ranges sorted alike. Both are std::set ordered by
        // Privilege::operator<, which compares only the lower-case fields, so a name spelled
        // differently on the server and in the map still matches.
        std::set_difference(want.begin(), want.end(), have.begin(), have.end(),
                            std::inserter(difference.missing, difference.missing.end()));
        std::set_difference(have.begin(), have.end(), want.begin(), want.end(),
                            std::inserter(difference.excess, difference.excess.end()));
        if (named)
            difference.global = server.globalPrivileges(account);
        if (!difference.missing.empty() || !difference.excess.empty() || !difference.global.isEmpty())
            report.logins.append(difference);
    };
    // First pass: every host of a LevelList user name is compared with that row. Second pass: an
    // account not met yet gets its row's set, or an empty one, so everything it holds counts as
    // excess.
    for (auto it = byName.begin(); it != byName.end(); ++it)
        for (const Account &account : accounts.value(it.key()))
            compare(account, it.value(), true);
    for (const Account &account : server.accountsWithPrivileges())
        compare(account, byName.contains(account.user) ? byName.value(account.user) : Privileges{}, false);
    return report;
}

QStringList GrantSync::Report::lines() const
{
    QStringList out;
    for (const QString &view : missingViews)
        out.append(QStringLiteral("нет представления ") + view);
    for (const QString &trigger : missingTriggers)
        out.append(QStringLiteral("нет триггера ") + trigger);
    for (const QString &host : anonymous)
        out.append(QStringLiteral("анонимная учетная запись ''@") + host
                   + QStringLiteral(": с ней клиент называет себя любым именем; удалите ее (DROP USER)"));
    for (const Difference &login : logins) {
        const QString who = login.account.text() + QStringLiteral(": ");
        for (const Privilege &privilege : login.missing)
            out.append(who + QStringLiteral("не хватает ") + privilege.text());
        for (const Privilege &privilege : login.excess)
            out.append(who + QStringLiteral("сверх прав ") + privilege.text());
        if (!login.global.isEmpty())
            out.append(who + QStringLiteral("права на все базы (") + login.global.join(QStringLiteral(", "))
                       + QStringLiteral("): их снимает администратор сам"));
    }
    return out;
}

// "SELECT (`col`) ON `db`.`table`", as GRANT and REVOKE name a privilege.
QString GrantSync::target(const Privilege &privilege) const
{
    // Object and column are named as spelled where they were read, not by the lower-case keys. An
    // empty object becomes the whole database, db.*.
    const QString column = privilege.column.isEmpty() ? QString()
                                                      : QStringLiteral(" (") + SqlIdent(privilege.columnSpelled) + QLatin1Char(')');
    return privilege.privilege + column + QStringLiteral(" ON ") + SqlIdent(m_database) + QLatin1Char('.')
           + (privilege.object.isEmpty() ? QStringLiteral("*") : SqlIdent(privilege.objectSpelled));
}

QString GrantSync::grantText(const Privilege &privilege, const Account &account) const
{
    return QStringLiteral("GRANT ") + target(privilege) + QStringLiteral(" TO ") + account.sql();
}

QString GrantSync::revokeText(const Privilege &privilege, const Account &account) const
{
    return QStringLiteral("REVOKE ") + target(privilege) + QStringLiteral(" FROM ") + account.sql();
}

QStringList GrantSync::apply()
{
    QStringList statements;
    const Report report = check();
    // The views first: the grants name them.
    for (const QString &view : report.missingViews)
        statements.append(GrantMap::viewStatement(view, m_database));
    for (const QString &trigger : report.missingTriggers)
        statements.append(GrantMap::triggerStatement(trigger, m_database));
    for (const Difference &login : report.logins) {
        for (const Privilege &privilege : login.excess)
            statements.append(revokeText(privilege, login.account));
        for (const Privilege &privilege : login.missing)
            statements.append(grantText(privilege, login.account));
    }
    // The statements run only once all are built, in the order listed. The same list is returned.
    // Anonymous accounts and global privileges give no statement.
    for (const QString &statement : statements)
        m_connection.execute(statement);
    return statements;
}
