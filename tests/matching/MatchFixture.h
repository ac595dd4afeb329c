/*
 * Fills a test database with one fixed matching scenario: two branches, eight approved payments
 * with their requisites and seven bank lines for a single day. scope() is the one-day window that
 * the matcher is given. load() first empties the register, matching and log tables and then
 * inserts, so it can run before each test. Payments, their requisites and matches meet on branch
 * prefix, date and NPP.
 */
#pragma once

#include "TestDb.h"
#include "matching/MatchSource.h"

#include <QDate>
#include <QStringList>

// Seven bank lines and eight approved payments of branch AA on Monday 05.06.2006, one case each:
// (1) amount, code and document equal; (2) two payees with the line's amount and no code;
// (3) 700 paid of 1000; (4) the document's number only in the purpose; (5) equal amount, other
// code; (6) a bank fee; (7) 300 + 200 of one payee against 500.
namespace MatchFixture {

// A function-local static, so all callers share one object built on first use; both dates are the
// same day and the third field is empty.
inline const MatchScope &scope()
{
    static const MatchScope s{QDate(2006, 6, 5), QDate(2006, 6, 5), QString()};
    return s;
}

// Builds one VALUES tuple in the column order of load's INSERT; sum goes to MinusSum with two
// decimals (700 gives 700.00). An empty okpo becomes NULL, but an empty doc stays an empty string.
// The text is inserted unescaped, so arguments must not contain single quotes.
inline QString line(const QString &date, double sum, const QString &doc, const QString &okpo, const QString &agent,
                    const QString &reason)
{
    return QString("(0, 'Банк', '%1', 11111, 300001, 26001, 'Филиал А', 0, %2, '%3', '%4', %5, 300002, 0, '%6')")
        .arg(date, QString::number(sum, 'f', 2), reason, doc, okpo.isEmpty() ? "NULL" : okpo, agent);
}

inline void load(const QString &database)
{
    // Account fields, PlusSum, AgentMFO and AgentAccount are the same fixed values in every line;
    // only the arguments of line() vary.
    const QString cols = "INSERT INTO BankPayReg (AccessLevel, BankName, PayDate, AccountOKPO, AccountMFO, AccountNum, "
                         "AccountHolder, PlusSum, MinusSum, Reason, DocNum, AgentOKPO, AgentMFO, AgentAccount, AgentName) VALUES ";
    // The deletes come first, so a reload leaves exactly this data whatever an earlier test wrote.
    TestDb::exec(database, {
        "DELETE FROM plantlist", "DELETE FROM daydata", "DELETE FROM BankPayReg", "DELETE FROM PayRequisites",
        "DELETE FROM StatementMatch", "DELETE FROM StatementReject", "DELETE FROM WorkLog",
        "INSERT INTO plantlist (SENDPREFIX, PLANT_NAME, ShortName, NPP, OFF_FLAG, OKPO) VALUES "
        "('AA', 'Филиал А', 'А', 1, 'False', 11111), ('BB', 'Филиал Б', 'Б', 2, 'False', 22222)",
        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, SUBJECT, PAY_SUM, BANK, Level1, Flags, ApproveTime) VALUES "
        "('AA', '2006-06-05', 1, 'ТОВ Альфа', 'Оплата за муку по счету 101', 1000, 'Банк', 2, 0, '2006-06-05 09:00:00'),"
        "('AA', '2006-06-05', 2, 'Бета', 'Оплата за упаковку', 2500, 'Банк', 2, 0, '2006-06-05 09:00:00'),"
        "('AA', '2006-06-05', 3, 'Гамма', 'Оплата за упаковку', 2500, 'Банк', 2, 0, '2006-06-05 09:00:00'),"
        "('AA', '2006-06-05', 4, 'Дельта', 'Оплата за ремонт', 1000, 'Банк', 2, 0, '2006-06-05 09:00:00'),"
        "('AA', '2006-06-05', 5, 'Эпсилон', 'Услуги связи', 850, 'Банк', 2, 0, '2006-06-05 09:00:00'),"
        "('AA', '2006-06-05', 6, 'Зета', 'Аренда склада', 3000, 'Банк', 2, 0, '2006-06-05 09:00:00'),"
        "('AA', '2006-06-05', 7, 'Эта', 'Оплата за соль', 300, 'Банк', 2, 0, '2006-06-05 09:00:00'),"
        "('AA', '2006-06-05', 8, 'Эта', 'Оплата за соль', 200, 'Банк', 2, 0, '2006-06-05 09:00:00')",
        "INSERT INTO PayRequisites (PlantPrefix, PAY_DATA, NPP, AgentOKPO, AgentAccount, DocNum) VALUES "
        "('AA', '2006-06-05', 1, 30000001, NULL, '101'), ('AA', '2006-06-05', 4, 30000004, NULL, '404'),"
        "('AA', '2006-06-05', 5, NULL, NULL, '555'), ('AA', '2006-06-05', 6, 30000006, NULL, '606'),"
        "('AA', '2006-06-05', 7, 30000007, NULL, NULL), ('AA', '2006-06-05', 8, 30000007, NULL, NULL)",
        cols + QStringList{
            line("2006-06-05", 1000, "101", "30000001", "ООО Альфа", "Оплата за муку по счету 101, без НДС"),
            line("2006-06-05", 2500, "", "", "Получатель", "Оплата за упаковку"),
            line("2006-06-05", 700, "404", "30000004", "Дельта", "Оплата за ремонт печи"),
            line("2006-06-05", 850, "9001", "30000005", "Телеком", "Оплата по счету 555 за услуги"),
            line("2006-06-05", 3000, "606", "39999999", "Другая Зета", "Аренда склада за июнь"),
            line("2006-06-05", 25, "77", "20000000", "Банк", "Комиссия банка за РКО"),
            line("2006-06-05", 500, "", "30000007", "Эта", "Оплата за соль"),
        }.join(','),
    });
}

} // namespace MatchFixture
