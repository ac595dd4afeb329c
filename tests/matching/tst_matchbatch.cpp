/*
 * Runs the batch binary as a child process against a fresh database under the server's grants,
 * checking its exit code, its output and what it writes to the match tables. initTestCase creates
 * the database, two logins that differ only in MatchRight, and a direct connection used to count
 * rows. init reloads a day of two payments and two lines and rewrites the INI file before every
 * test. run() starts the binary in the temporary directory that holds that INI, passes the login
 * through the environment, and returns the exit code with both output streams.
 */
#include "TestDb.h"
#include "data/Connection.h"
#include "data/SqlError.h"
#include "data/SqlText.h"
#include "../shell/LoginFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// quillary-batch match against a small register under the server's grants: the morning job's
// exit code, the file of what is left, and the records written only with MatchRight.
class TestMatchBatch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void morningJob_data();
    void morningJob();
    void recordsOnlyWithTheRight();
    void databaseWithoutTheTables();

private:
    // exitCode stays -1 on a timeout or crash, so no expected code can match it by accident.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Run run(const QStringList &args, const QString &user, const QString &database = QString());
    void writeIni(const QString &database);
    // First column of the first row as an int; an empty result gives 0.
    int count(const QString &sql) { return m_c.fetch(sql).rows.value(0).value(0).toInt(); }

    QString m_db = QStringLiteral("qt_matchbatch");
    // Holds the INI file and serves as the child's working directory, which is how the binary
    // finds its server.
    QTemporaryDir m_work;
    Connection m_c;
};

namespace {
const QString Tag = QStringLiteral("mb");
QString matcher() { return "qt" + Tag + "_match"; } // every right and MatchRight
QString other() { return "qt" + Tag + "_other"; }   // every right but MatchRight
} // namespace

void TestMatchBatch::initTestCase()
{
    QVERIFY(m_work.isValid());
    TestDb::createFresh(m_db);
    TestDb::exec(m_db, {LoginFixture::levelRow(matcher(), 10, 1, "Сверкин", "Сергей", "Петрович"),
                        LoginFixture::levelRow(other(), 10, 1, "Прочий", "Иван", "Ильич"),
                        "UPDATE LevelList SET MatchRight = 1 WHERE UserName = " + SqlQuote(matcher())});
    TestDb::createAccounts({matcher(), other()}, QString::fromLatin1(LoginFixture::password()));
    // Grants are applied after the accounts exist, since they are given to those logins.
    TestDb::applyGrants(m_db);
    TestDb::connect(m_c, m_db);
}

void TestMatchBatch::init()
{
    TestDb::exec(m_db, {
        "DELETE FROM plantlist", "DELETE FROM daydata", "DELETE FROM BankPayReg", "DELETE FROM PayRequisites",
        "DELETE FROM StatementMatch", "DELETE FROM StatementReject", "DELETE FROM WorkLog",
        "INSERT INTO plantlist (SENDPREFIX, PLANT_NAME, ShortName, NPP, OFF_FLAG, OKPO) VALUES "
        "('AA', 'Филиал А', 'А', 1, 'False', 11111)",
        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, SUBJECT, PAY_SUM, BANK, Level1, Flags, ApproveTime) VALUES "
        "('AA', '2006-06-05', 1, 'Альфа', 'Оплата за муку', 1000, 'Банк', 2, 0, '2006-06-05 09:00:00'),"
        "('AA', '2006-06-05', 2, 'Бета', 'Оплата за соль', 400, 'Банк', 2, 0, '2006-06-05 09:00:00')",
        "INSERT INTO PayRequisites (PlantPrefix, PAY_DATA, NPP, AgentOKPO, DocNum) VALUES ('AA', '2006-06-05', 1, 30000001, '101')",
        "INSERT INTO BankPayReg (AccessLevel, BankName, PayDate, AccountOKPO, AccountNum, MinusSum, Reason, DocNum, AgentOKPO, AgentName) VALUES "
        "(0, 'Банк', '2006-06-05', 11111, 26001, 1000, 'Оплата за муку', '101', 30000001, 'Альфа'),"
        "(0, 'Банк', '2006-06-05', 11111, 26001, 25, '=Комиссия банка', '7', 20000000, 'Банк')",
    });
    writeIni(m_db);
}

void TestMatchBatch::writeIni(const QString &database)
{
    QFile ini(QDir(m_work.path()).filePath("Quillary.INI"));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // CRLF lines; run() rewrites the file for another database, and the next init points it back
    // at the main one.
    ini.write(QString("[MySQL]\r\nCompName=%1\r\nPort=%2\r\nDatabase=%3\r\n")
                  .arg(TestDb::host()).arg(TestDb::port()).arg(database).toUtf8());
}

TestMatchBatch::Run TestMatchBatch::run(const QStringList &args, const QString &user, const QString &database)
{
    if (!database.isEmpty())
        writeIni(database);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test's platform setting and any password-file setting are dropped, so the child depends
    // only on the user and password set below.
    env.remove("QT_QPA_PLATFORM");
    env.remove("QUILLARY_PASSWORD_FILE");
    env.insert("QUILLARY_USER", user);
    env.insert("QUILLARY_PASSWORD", LoginFixture::password());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_work.path());
    // Standard input is the null device, so any prompt reads end-of-file instead of blocking.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(QUILLARY_BATCH_BINARY), args);
    Run r;
    // Two-minute limit; on timeout the Run keeps exitCode -1 and empty output.
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void TestMatchBatch::morningJob_data()
{
    QTest::addColumn<bool>("markFee");
    QTest::addColumn<int>("exitCode");
    // An unmatched fee line leaves the exit code at 1; once it is marked, nothing is left over and
    // the code is 0.
    QTest::newRow("a fee nobody approved") << false << 1;
    QTest::newRow("the fee marked") << true << 0;
}

void TestMatchBatch::morningJob()
{
    QFETCH(bool, markFee);
    QFETCH(int, exitCode);
    if (markFee)
        TestDb::exec(m_db, {"INSERT INTO StatementMatch (LineId, PlantPrefix, State, UserName, MadeAt, Reason) "
                            "SELECT LineId, 'AA', 'marked', 'qtest', NOW(), 'Комиссия' FROM BankPayReg WHERE MinusSum = 25"});
    // "--out -" sends the report to standard output, which comes back as r.out.
    const QStringList args{"match", "--from", "05.06.2006", "--to", "05.06.2006", "--out", "-", "--format", "csv"};
    const Run r = run(args, matcher());
    QCOMPARE(r.exitCode, exitCode);
    // Standard error is empty exactly when the run succeeds.
    QCOMPARE(r.err.isEmpty(), exitCode == 0);
    if (exitCode)
        QCOMPARE(r.err.trimmed(), QString("quillary-batch: Строк выписок без утвержденного платежа: 1 (просрочено платежей: 1)."));
    // The equal line is matched on its own, once, in the login's name; the fee line is written as
    // text, never as a formula; the payment nobody paid is overdue.
    QCOMPARE(count("select count(*) from StatementMatch where State = 'auto' and BINARY UserName = " + SqlQuote(matcher())), 1);
    // An unmarked fee line appears prefixed with an apostrophe; a marked one is not in the report
    // at all.
    QCOMPARE(r.out.contains("'=Комиссия банка"), !markFee);
    QVERIFY(r.out.contains("Бета"));
    QVERIFY(r.out.contains("просрочен"));
    QVERIFY(!r.out.contains("Альфа"));
    // The second run changes nothing and says the same.
    const Run again = run(args, matcher());
    QCOMPARE(again.exitCode, exitCode);
    QCOMPARE(again.out, r.out);
    // Still one automatic match in total, so the rerun added no duplicate.
    QCOMPARE(count("select count(*) from StatementMatch where State = 'auto'"), 1);
}

void TestMatchBatch::recordsOnlyWithTheRight()
{
    const Run r = run({"match", "--from", "05.06.2006", "--to", "05.06.2006"}, other());
    // Without MatchRight the run ends with code 4 and writes nothing.
    QCOMPARE(r.exitCode, 4);
    QCOMPARE(count("select count(*) from StatementMatch"), 0);
    // The server holds the login to it: no record, whatever client it uses.
    Connection c;
    // A direct connection as the same login shows that the refusal comes from server grants and
    // not from the binary.
    c.SetConnectionParam("HostName", TestDb::host());
    c.SetConnectionParam("Port", QString::number(TestDb::port()));
    c.SetConnectionParam("Database", m_db);
    c.SetConnectionParam("User_Name", other());
    c.SetConnectionParam("Password", LoginFixture::password());
    c.open();
    QVERIFY_THROWS_EXCEPTION(SqlError, c.execute("INSERT INTO StatementMatch (LineId, State, UserName, MadeAt) VALUES (1, 'auto', 'x', NOW())"));
    QVERIFY_THROWS_EXCEPTION(SqlError, c.execute("INSERT INTO StatementReject (LineId, PlantPrefix, PAY_DATA, NPP, UserName, MadeAt) "
                                                 "VALUES (1, 'AA', '2006-06-05', 1, 'x', NOW())"));
    QCOMPARE(count("select count(*) from StatementMatch") + count("select count(*) from StatementReject"), 0);
}

void TestMatchBatch::databaseWithoutTheTables()
{
    // createFresh returns the name of the database it made, so the tables can be dropped from that
    // copy.
    const QString plain = TestDb::createFresh("qt_matchbatch_plain");
    TestDb::exec(plain, {"DROP TABLE StatementMatch", "DROP TABLE StatementReject", "DROP TABLE PayRequisites",
                         "ALTER TABLE BankPayReg DROP COLUMN LineId", "ALTER TABLE LevelList DROP COLUMN MatchRight",
                         LoginFixture::levelRow(matcher(), 10, 1, "Сверкин", "Сергей", "Петрович")});
    TestDb::applyGrants(plain);
    const Run r = run({"match", "--from", "05.06.2006", "--to", "05.06.2006"}, matcher(), plain);
    // A missing matching schema gives exit code 1 with a message on standard error.
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("нет таблиц сверки"));
    // Everything else works as before.
    const Run other = run({"export", "bank-lines", "--day", "05.06.2006", "--out", "-", "--format", "csv"}, matcher(), plain);
    QCOMPARE(other.exitCode, 0);
    // The grants of the main database are applied again after the plain database's grants were
    // set.
    TestDb::applyGrants(m_db);
}

// Only a core application is created, as these tests need no widgets.
QTEST_GUILESS_MAIN(TestMatchBatch)
#include "tst_matchbatch.moc"
