#pragma once

#include "TestDb.h"
#include "data/SqlText.h"
#include "shell/WorkstationClock.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

// A register database with branches, account holders and access records, the MySQL accounts of
// its users, and a local configuration that points the login at the test server.
namespace LoginFixture {

inline const char *password() { return "Pw-7$x"; }

// Login names carry a tag of their test file, so that test files running at once never share
// an account.
inline QString &tag()
{
    static QString t = QStringLiteral("x");
    return t;
}
inline QString allRights() { return "qt" + tag() + "_all"; }
inline QString noRights() { return "qt" + tag() + "_none"; }
inline QString unknown() { return "qt" + tag() + "_unknown"; } // an account without a LevelList row
inline QString apostrophe() { return "qt" + tag() + "_o'neil"; }
inline QString editable() { return "qt" + tag() + "_edit"; } // no rights until a test sets one
// A name that holds the names of other connection parameters.
inline QString paramNames() { return "qt" + tag() + "_PortPassword"; }

inline QStringList rightColumns()
{
    return {"StartMoneyTab", "MoneyMoveTab", "PayDataTab", "BankDataTab", "BankBalansTab", "BudgetTab",
            "LogTab", "GraphQuery", "LocatePay", "EditPayData", "VisaFlag", "ServiceFlag", "CashReportTab",
            "SalesReportTab", "ApproveRight", "PlusDataTab"};
}

inline QString levelRow(const QString &user, int level, int right, const QString &fam, const QString &name,
                        const QString &otch)
{
    QStringList values{SqlQuote(user), QString::number(level)};
    for (int i = 0; i < rightColumns().size(); ++i)
        values << QString::number(right);
    return QStringLiteral("INSERT INTO LevelList (UserName, AccessLevel, %1, RussFam, RussName, RussOtch) VALUES (%2, %3, %4, %5)")
        .arg(rightColumns().join(", "), values.join(", "), SqlQuote(fam), SqlQuote(name), SqlQuote(otch));
}

// Creates `database` with the fixture rows and (re)creates the accounts (named with `fileTag`)
// with the privileges their rights give on the server.
inline void create(const QString &database, const QString &fileTag)
{
    tag() = fileTag;
    TestDb::createFresh(database);
    QStringList sql{
        "INSERT INTO plantlist (SENDPREFIX, PLANT_NAME, OFF_FLAG, OKPO) VALUES "
        "('AL', 'Алмазный', 'False', 111), ('BR', 'Головной', 'False', 305012), ('CH', 'Чайка', 'False', NULL), "
        "('DD', 'Закрытый', 'True', 444), ('EE', 'Ель''ский', 'False', 555)",
        "INSERT INTO AccountList (AccountHolder, AccountOKPO, AccountNum) VALUES "
        "('Б-Холдер', 2, 40702810000000000002), ('А-Холдер', 1, 40702810000000000001), "
        "('А-Холдер', 1, 40702810000000000003)",
        levelRow(allRights(), 10, 1, "Иванов", "Петр", "Сидорович"),
        levelRow(noRights(), 0, 0, "Петров", "П", ""),
        levelRow(apostrophe(), 1, 1, "О'Нил", "Джон", "Иванович"),
        levelRow(editable(), 1, 0, "Сидоров", "Иван", "Ильич"),
        levelRow(paramNames(), 2, 0, "Портнов", "Павел", "Петрович"),
    };
    TestDb::exec(database, sql);
    TestDb::createAccounts({allRights(), noRights(), unknown(), apostrophe(), editable(), paramNames()},
                           QString::fromLatin1(password()));
    TestDb::applyGrants(database);
    // The account without an access record gets nothing from the grants; it is given the
    // privileges by hand, as an administrator who never applies them would.
    QStringList unknownGrants;
    for (const char *host : {"127.0.0.1", "localhost"})
        unknownGrants << "GRANT SELECT, INSERT, UPDATE, DELETE ON " + SqlIdent(database) + ".* TO " + SqlQuote(unknown())
                             + "@" + SqlQuote(QString::fromLatin1(host));
    TestDb::exec(QString(), unknownGrants);
}

// The local configuration of the login: the test server's host and port.
inline void writeLocalIni(const QString &path, const QString &defaultUser = QString())
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray text = "[main]\r\nCorpName=ОАО \"Колобра\"\r\n[MySQL]\r\nCompName=" + TestDb::host().toUtf8()
                      + "\r\nPort=" + QByteArray::number(TestDb::port()) + "\r\nVersion=5\r\n";
    if (!defaultUser.isEmpty())
        text += "DefaultUserName=" + defaultUser.toUtf8() + "\r\n";
    f.write(text);
}

class FakeClock : public WorkstationClock
{
public:
    bool accept = true;
    QDateTime last;
    bool setLocalTime(const QDateTime &moment) override
    {
        last = moment;
        return accept;
    }
};

} // namespace LoginFixture
