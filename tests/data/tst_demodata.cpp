/*
 * Checks the demo database named by TestDb::demoDatabase and DemoGenerator, which writes that
 * database as an SQL script. Most checks run a count query through the shared connection m_c. The
 * count is expected to be zero when no row may break a rule, or positive when a case must occur at
 * least once. Together they cover units and their OKPO codes, mirrored transfers between units,
 * expected-income rows, the cost item tree, bank balances, account numbers, and users and their
 * rights. Further tests check cash-limit states on chosen days and regenerate the script to
 * confirm it repeats for a given seed and holds only data statements.
 */
#include "TestDb.h"
#include "cashcheck/CashCheckStore.h"
#include "data/Connection.h"
#include "demogen/DemoGenerator.h"

#include <QtTest>

// The demo database test.sh loads, and the generator that writes it.
class TestDemoData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rowsBelongToKnownUnits_data();
    void rowsBelongToKnownUnits();
    void transfersShowOnBothStatements();
    void everyRegisterDayHasIncomeRow();
    void headCompanyCarriesMainOkpo();
    void costItemsFitTheTree_data();
    void costItemsFitTheTree();
    void balancesFollowStatementLines();
    void headRegisterLeavesBankMoneyToStatements();
    void codesAndAccountsAsUsed();
    void usersAndRights();
    void sameSeedGivesSameScript();
    void cashLimitsMakeAFewDaysAmberOrRed_data();
    void cashLimitsMakeAFewDaysAmberOrRed();

private:
    qint64 count(const QString &sql);
    Connection m_c;
};

void TestDemoData::initTestCase()
{
    TestDb::connect(m_c, TestDb::demoDatabase());
}

// Returns the first column of the first row as a number; QList::value yields a default for a
// missing row or column, so an empty result reads as 0.
qint64 TestDemoData::count(const QString &sql)
{
    const Connection::Result r = m_c.fetch(sql);
    return r.rows.value(0).value(0).toLongLong();
}

// Tables whose rows each name a branch in PlantPrefix; each must have rows, and none may name a
// prefix absent from plantlist.
void TestDemoData::rowsBelongToKnownUnits_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("unitColumn");
    QTest::newRow("daydata") << "daydata" << "PlantPrefix";
    QTest::newRow("startmoney") << "startmoney" << "PlantPrefix";
    QTest::newRow("constlog") << "constlog" << "PlantPrefix";
    QTest::newRow("BudCalendar") << "BudCalendar" << "PlantPrefix";
    QTest::newRow("cashorderlist") << "cashorderlist" << "PlantPrefix";
    QTest::newRow("cashstartsum") << "cashstartsum" << "PlantPrefix";
    QTest::newRow("sales") << "sales" << "PlantPrefix";
    QTest::newRow("sales_saldo") << "sales_saldo" << "PlantPrefix";
}

void TestDemoData::rowsBelongToKnownUnits()
{
    QFETCH(QString, table);
    QFETCH(QString, unitColumn);
    QVERIFY2(count("select count(*) from " + table) > 0, qPrintable(table + " is empty"));
    // Anti-join: a row whose unit matches no SENDPREFIX, a NULL unit included, is counted, and the
    // count must be zero.
    QCOMPARE(count("select count(*) from " + table + " t left join plantlist p on p.SENDPREFIX = t." + unitColumn
                   + " where p.SENDPREFIX is null"),
             0);
}

void TestDemoData::transfersShowOnBothStatements()
{
    // A line between two units of the company needs its mirror line: same day, document and sum,
    // our and their columns swapped, credit and debit swapped.
    const QString interUnit = "from BankPayReg a join plantlist pa on pa.OKPO = a.AccountOKPO "
                              "join plantlist pb on pb.OKPO = a.AgentOKPO where a.AccountOKPO <> a.AgentOKPO";
    // Such transfers must occur from the head company, to it, and between two other units.
    QVERIFY(count("select count(*) " + interUnit + " and a.AccountOKPO = " + QString::number(DemoGenerator::MainOkpo)) > 0);
    QVERIFY(count("select count(*) " + interUnit + " and a.AgentOKPO = " + QString::number(DemoGenerator::MainOkpo)) > 0);
    QVERIFY(count("select count(*) " + interUnit + " and a.AccountOKPO <> " + QString::number(DemoGenerator::MainOkpo)
                  + " and a.AgentOKPO <> " + QString::number(DemoGenerator::MainOkpo)) > 0);
    // A line for which the NOT EXISTS subquery finds no mirror is counted; the count must be zero.
    QCOMPARE(count("select count(*) " + interUnit
                   + " and not exists (select 1 from BankPayReg b where b.PayDate = a.PayDate and b.DocNum = a.DocNum"
                     " and b.AccountOKPO = a.AgentOKPO and b.AgentOKPO = a.AccountOKPO"
                     " and b.AccountNum = a.AgentAccount and b.AgentAccount = a.AccountNum"
                     " and b.PlusSum = a.MinusSum and b.MinusSum = a.PlusSum)"),
             0);
}

void TestDemoData::everyRegisterDayHasIncomeRow()
{
    // Exactly one '<Income>' entry in the bank list, and each branch and day with register lines
    // also has an '<Income>' start money row.
    QCOMPARE(count("select count(*) from banklist where BankName = '<Income>'"), 1);
    QCOMPARE(count("select count(*) from (select distinct PlantPrefix, PAY_DATA from daydata) d "
                   "where not exists (select 1 from startmoney s where s.PlantPrefix = d.PlantPrefix "
                   "and s.PAY_DATA = d.PAY_DATA and s.BANK_NAME = '<Income>')"),
             0);
    // Each register day has exactly one expected-income row, equal to its income lines.
    QCOMPARE(count("select count(*) from startmoney s where s.BANK_NAME = '<Income>' and abs(s.START_SUM - "
                   "(select ifnull(sum(PAY_SUM), 0) from daydata d where d.PlantPrefix = s.PlantPrefix "
                   "and d.PAY_DATA = s.PAY_DATA and d.Level1 = 1)) > 0.005"),
             0);
    // All other start money rows name banks from banklist.
    QCOMPARE(count("select count(*) from startmoney where BANK_NAME <> '<Income>' "
                   "and BANK_NAME not in (select BankName from banklist)"),
             0);
}

void TestDemoData::headCompanyCarriesMainOkpo()
{
    // The head company is the single row with MainOkpo, prefix AP and OFF_FLAG 'False'; the nine
    // bakery prefixes carry XLEB = 1 and are switched on, and exactly one unit is switched off.
    const auto r = m_c.fetch("select SENDPREFIX, OFF_FLAG from plantlist where OKPO = "
                             + QString::number(DemoGenerator::MainOkpo));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows[0][0].toString(), QString("AP"));
    QCOMPARE(r.rows[0][1].toString(), QString("False"));
    QCOMPARE(count("select count(*) from plantlist where SENDPREFIX in ('AL','AN','LU','SD','SV','KL','KD','RO','ST') "
                   "and XLEB = 1 and OFF_FLAG = 'False'"),
             9);
    QCOMPARE(count("select count(*) from plantlist where OFF_FLAG = 'True'"), 1);
}

void TestDemoData::costItemsFitTheTree_data()
{
    // Codes are dotted cost item paths, one number per level, up to five levels.
    QTest::addColumn<QString>("code");
    for (const char *code : {"1", "1.1", "1.6", "1.7", "1.7.2", "1.7.4", "1.8", "1.9", "2", "2.14", "2.1.1.1.1"})
        QTest::newRow(code) << QString(code);
}

void TestDemoData::costItemsFitTheTree()
{
    // The node's own name is set, the names below its depth are NULL and its levels there 0.
    QFETCH(QString, code);
    const QStringList parts = code.split('.');
    QString where;
    // Levels past the code compare with 0: "1.7.2" gives Level1 = 1, Level2 = 7, Level3 = 2,
    // Level4 = 0, Level5 = 0, and the checks then want Name3 set and Name4 NULL.
    for (int level = 1; level <= 5; ++level)
        where += QString(" and Level%1 = %2").arg(level).arg(level <= parts.size() ? parts[level - 1] : "0");
    QCOMPARE(count("select count(*) from KindList where 1 = 1" + where), 1);
    QCOMPARE(count(QString("select count(*) from KindList where Name%1 is not null").arg(parts.size()) + where), 1);
    // A five-level code such as "2.1.1.1.1" has no deeper name to check.
    if (parts.size() < 5)
        QCOMPARE(count(QString("select count(*) from KindList where Name%1 is null").arg(parts.size() + 1) + where), 1);
}

// b2 is the account's next recorded balance date after b1, whatever the gap, and the lines summed
// are those dated b1's day; a day without lines adds 0, and a difference above 0.005 counts as a
// mismatch.
void TestDemoData::balancesFollowStatementLines()
{
    // The next day's opening balance is this day's plus credits minus debits.
    QCOMPARE(count("select count(*) from BankBalans b1 "
                   "join BankBalans b2 on b2.AccountNum = b1.AccountNum and b2.InfoDate = "
                   "(select min(InfoDate) from BankBalans x where x.AccountNum = b1.AccountNum and x.InfoDate > b1.InfoDate) "
                   "left join (select AccountNum, PayDate, sum(PlusSum) p, sum(MinusSum) m from BankPayReg "
                   "group by AccountNum, PayDate) s on s.AccountNum = b1.AccountNum and s.PayDate = b1.InfoDate "
                   "where abs(b1.Balans + ifnull(s.p, 0) - ifnull(s.m, 0) - b2.Balans) > 0.005"),
             0);
    // No recorded balance may be negative.
    QCOMPARE(count("select count(*) from BankBalans where Balans < 0"), 0);
}

void TestDemoData::headRegisterLeavesBankMoneyToStatements()
{
    // The payment calendar books the head company's receipts from its branches (1.8, 1.9) and
    // from outside parties (1.7.2, 1.7.4) from the bank statements: its register does not carry
    // them as well.
    QCOMPARE(count("select count(*) from daydata where PlantPrefix = 'AP' and Level1 = 1 and "
                   "((Level2 = 7 and Level3 in (2, 4)) or Level2 in (8, 9))"),
             0);
    // The head company must still receive such money on its statements: from outside parties on
    // accounts whose number starts with 9, and from units with FILIAL = 1. CONCAT turns the
    // numeric account into text for LIKE.
    const QString main = QString::number(DemoGenerator::MainOkpo);
    QVERIFY(count("select count(*) from BankPayReg where AccountOKPO = " + main + " and PlusSum > 0 "
                  "and CONCAT(AccountNum) LIKE '9%' and AgentOKPO <> " + main) > 0);
    QVERIFY(count("select count(*) from BankPayReg b join plantlist p on p.OKPO = b.AgentOKPO and p.FILIAL = 1 "
                  "where b.AccountOKPO = " + main + " and b.PlusSum > 0 and b.AgentOKPO <> " + main) > 0);
    // Its register keeps its other receipts.
    QVERIFY(count("select count(*) from daydata where PlantPrefix = 'AP' and Level1 = 1") > 0);
}

void TestDemoData::codesAndAccountsAsUsed()
{
    // A 20-digit account number comes back digit for digit.
    const auto r = m_c.fetch("select max(AgentAccount) from BankPayReg where AgentAccount >= 10000000000000000000");
    QCOMPARE(r.rows.value(0).value(0).toString().size(), 20);
    // Some statement lines must use accounts missing from AccountList, some carry AccessLevel
    // above 10, and some accounts start with 9, while no line may hold both a credit and a debit.
    QVERIFY(count("select count(*) from BankPayReg b where not exists "
                  "(select 1 from AccountList l where l.AccountNum = b.AccountNum)") > 0);
    QVERIFY(count("select count(*) from BankPayReg where AccessLevel > 10") > 0);
    QVERIFY(count("select count(*) from BankPayReg where CONCAT(AccountNum) LIKE '9%'") > 0);
    QCOMPARE(count("select count(*) from BankPayReg where PlusSum <> 0 and MinusSum <> 0"), 0);
}

void TestDemoData::usersAndRights()
{
    // Sums sixteen right flags, so 16 means each flag is 1. Ordered by UserName, demo comes first,
    // with level 10 and all 16 rights. viewer follows with level 0 and four rights. The count at
    // the end shows those four are StartMoneyTab, MoneyMoveTab, PayDataTab and LogTab.
    const QString rights = "StartMoneyTab + MoneyMoveTab + PayDataTab + BankDataTab + BankBalansTab + BudgetTab + "
                           "LogTab + GraphQuery + LocatePay + EditPayData + VisaFlag + ServiceFlag + CashReportTab + "
                           "SalesReportTab + ApproveRight + PlusDataTab";
    const auto r = m_c.fetch("select UserName, AccessLevel, " + rights + ", RussFam, RussName, RussOtch "
                             "from LevelList order by UserName");
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(r.rows[0][0].toString(), QString("demo"));
    QCOMPARE(r.rows[0][1].toInt(), 10);
    QCOMPARE(r.rows[0][2].toInt(), 16);
    QCOMPARE(r.rows[0][3].toString() + r.rows[0][4].toString() + r.rows[0][5].toString(),
             QString("ПетренкоОльгаИвановна"));
    QCOMPARE(r.rows[1][0].toString(), QString("viewer"));
    QCOMPARE(r.rows[1][1].toInt(), 0);
    QCOMPARE(r.rows[1][2].toInt(), 4);
    QCOMPARE(count("select StartMoneyTab + MoneyMoveTab + PayDataTab + LogTab from LevelList where UserName = 'viewer'"), 4);
    QCOMPARE(r.rows[1][4].toString(), QString("Ю"));
    QCOMPARE(r.rows[1][5].toString(), QString());
}

void TestDemoData::sameSeedGivesSameScript()
{
    // Two generators with default options must produce byte-identical scripts, and seed 2 must
    // produce a different one.
    const QByteArray first = DemoGenerator().generate();
    QCOMPARE(DemoGenerator().generate(), first);
    DemoGenerator::Options other;
    other.seed = 2;
    QVERIFY(DemoGenerator(other).generate() != first);

    // The script runs as one transaction: SET NAMES and autocommit off first, COMMIT last, and no
    // CREATE, GRANT or DROP anywhere.
    QVERIFY(first.startsWith("SET NAMES utf8mb4;\nSET autocommit=0;\n"));
    QVERIFY(first.endsWith("COMMIT;\n"));
    QVERIFY(!first.contains("CREATE ") && !first.contains("GRANT ") && !first.contains("DROP "));
    qsizetype longest = 0;
    // Scans statements ending in ";\n": the first, "SET NAMES utf8mb4;\n", has end 17 and length
    // 17, and the next scan starts at 19; the longest statement must stay below 512 KiB.
    for (qsizetype from = 0, end; (end = first.indexOf(";\n", from)) >= 0; from = end + 2)
        longest = qMax(longest, end - from);
    QVERIFY2(longest < 512 * 1024, qPrintable(QString::number(longest)));
}

void TestDemoData::cashLimitsMakeAFewDaysAmberOrRed_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("bank");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("level");
    // Each row names a day and a bank of branch SD and the status and limit level its cash
    // projection must show there.
    QTest::newRow("Stop") << QDate(2006, 5, 29) << "Надра" << int(CashStatus::Red) << int(LimitLevel::Stop);
    QTest::newRow("Warn") << QDate(2006, 4, 10) << "Приватбанк" << int(CashStatus::Red) << int(LimitLevel::Warn);
    QTest::newRow("margin") << QDate(2006, 1, 9) << "Приватбанк" << int(CashStatus::Amber) << int(LimitLevel::Warn);
    QTest::newRow("income late") << QDate(2006, 4, 12) << "ВПКБ" << int(CashStatus::Amber) << int(LimitLevel::Warn);
}

void TestDemoData::cashLimitsMakeAFewDaysAmberOrRed()
{
    QFETCH(QDate, day);
    QFETCH(QString, bank);
    QFETCH(int, status);
    QFETCH(int, level);
    // Projects branch SD alone for the day; the loops below then check every projection
    // CashCheckStore::load returns, for that day and for 5 June 2006.
    const CashProjection sd = CashCheckStore::loadBranch(m_c, day, "SD");
    const BankProjection *b = sd.bank(bank);
    QVERIFY(b);
    QCOMPARE(int(b->status()), status);
    QCOMPARE(int(b->limit.level), level);
    // Only that branch: every other one is green on the day.
    for (const CashProjection &p : CashCheckStore::load(m_c, day, QString()))
        if (p.plantPrefix != "SD")
            QVERIFY2(p.worst() == CashStatus::Green, qPrintable(p.plantPrefix));
    // The days most tests look at stay green everywhere.
    for (const CashProjection &p : CashCheckStore::load(m_c, QDate(2006, 6, 5), QString()))
        QVERIFY2(p.worst() == CashStatus::Green, qPrintable(p.plantPrefix));
    // Only demo holds the limit and override rights; viewer holds neither.
    QCOMPARE(count("select count(*) from LevelList where UserName = 'demo' and LimitsRight = 1 and OverrideRight = 1"), 1);
    QCOMPARE(count("select LimitsRight + OverrideRight from LevelList where UserName = 'viewer'"), 0);
}

QTEST_MAIN(TestDemoData)
#include "tst_demodata.moc"
