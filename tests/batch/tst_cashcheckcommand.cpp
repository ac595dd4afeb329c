/*
 * Runs the built quillary-batch binary's cash-check as a child process against two databases. One
 * has the cash-check tables upgrade and seeded balances, payments and limits for three days. The
 * other is a plain login database without those tables. run() passes the login through environment
 * variables, starts the child in the work directory whose Quillary.INI selects the database, and
 * collects the exit code, stdout and stderr. The tests compare tab-separated lines, the exported
 * file, stderr text and the exit codes 0 (no Stop limit broken), 1 (Stop broken or failure) and 4
 * (missing right).
 */
#include "TestDb.h"
#include "data/SqlText.h"
#include "../shell/LoginFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// quillary-batch cash-check as a morning job runs it: the balances of the banks against their
// limits, the exit code telling whether a Stop limit is broken.
class TestCashCheckCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void exitCodeAndLines_data();
    void exitCodeAndLines();
    void exportFormat();
    void databaseWithoutTheTables();
    void needsThePaymentsRight();
    void paymentsRightIsEnough();

private:
    // exitCode stays -1 when the child times out or does not exit normally.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Run run(const QStringList &args, const QString &user, const QString &workDir);
    static void writeIni(const QString &dir, const QString &database);

    const QString m_db = QStringLiteral("qt_cashcheckcmd");
    const QString m_plain = QStringLiteral("qt_cashcheckcmd_plain");
    QTemporaryDir m_work;
    QTemporaryDir m_plainWork;
};

void TestCashCheckCommand::initTestCase()
{
    QVERIFY(m_work.isValid() && m_plainWork.isValid());
    // Both databases get the "cc" logins; only m_db gets the cash-check upgrade, so the plain one
    // lacks the limit tables.
    LoginFixture::create(m_plain, "cc");
    LoginFixture::create(m_db, "cc");
    TestDb::applyUpgrade(m_db, "002_cash_checks.sql");
    // Bank Аваль: 1000 at the start, 300 expected, a Stop limit at 0 (from the 8th -5000). Bank
    // Надра: 200, a Warn limit at 100 with a margin of 50. On the 5th only p1 (900) and p3 (120)
    // are allowed; on the 6th and the 8th p2 (500) as well.
    QStringList sql;
    // p2 has Flags 1 on the 5th and 0 on the other days, the only difference between the days'
    // rows. Level1 1 is the 300 income; Level1 2 rows are payments.
    for (const char *day : {"2006-06-05", "2006-06-06", "2006-06-08"})
        sql << QString("INSERT INTO startmoney (PlantPrefix, PAY_DATA, BANK_NAME, START_SUM) VALUES "
                       "('AL', '%1', 'Аваль', 1000), ('AL', '%1', 'Надра', 200)").arg(day)
            << QString("INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, PAY_SUM, Flags, BANK, Level1) VALUES "
                       "('AL', '%1', 1, 'Покупатель', 300, 0, 'Аваль', 1), ('AL', '%1', 2, 'Поставщик 1', 900, 0, 'Аваль', 2), "
                       "('AL', '%1', 3, 'Поставщик 2', 500, %2, 'Аваль', 2), ('AL', '%1', 4, 'Поставщик 3', 120, 0, 'Надра', 2)")
                       .arg(day).arg(QString(day) == "2006-06-05" ? 1 : 0);
    // The CH payment has an empty bank and exists only on the 6th. The Надра limit has an empty
    // PlantPrefix yet applies to AL's Надра, and the second Аваль limit takes effect on the 8th.
    sql << "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, PAY_SUM, Flags, BANK, Level1) VALUES "
           "('CH', '2006-06-06', 1, 'Поставщик', 50, 0, '', 2)"
        << "INSERT INTO cash_limits (PlantPrefix, BankName, MinBalance, WarnMargin, LimitLevel, ValidFrom) VALUES "
           "('AL', 'Аваль', 0, 0, 'Stop', '2006-01-01'), ('', 'Надра', 100, 50, 'Warn', '2006-01-01'), "
           "('AL', 'Аваль', -5000, 0, 'Stop', '2006-06-08')";
    // A login of the payments tab only: the server lets it read the limits, not the checks.
    sql << "UPDATE LevelList SET PayDataTab = 1 WHERE UserName = " + SqlQuote(LoginFixture::editable());
    TestDb::exec(m_db, sql);
    // Grants are applied to both databases after the seeding.
    TestDb::applyGrants(m_db);
    TestDb::applyGrants(m_plain);
    // Each work directory points at its own database, so the directory chosen in run() selects the
    // database.
    writeIni(m_work.path(), m_db);
    writeIni(m_plainWork.path(), m_plain);
}

void TestCashCheckCommand::writeIni(const QString &dir, const QString &database)
{
    QFile ini(QDir(dir).filePath("Quillary.INI"));
    // Truncate replaces any earlier file; lines end in CRLF.
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QString("[MySQL]\r\nCompName=%1\r\nPort=%2\r\nDatabase=%3\r\n")
                  .arg(TestDb::host())
                  .arg(TestDb::port())
                  .arg(database)
                  .toUtf8());
}

TestCashCheckCommand::Run TestCashCheckCommand::run(const QStringList &args, const QString &user, const QString &workDir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Display variables are cleared so the child runs headless. The password-file variable is
    // cleared so only QUILLARY_PASSWORD supplies the password.
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("QUILLARY_PASSWORD_FILE");
    env.insert("QUILLARY_USER", user);
    env.insert("QUILLARY_PASSWORD", QString::fromLatin1(LoginFixture::password()));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    // A null stdin makes any read by the child hit end of file at once.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(QUILLARY_BATCH_BINARY), args);
    Run r;
    // Waits up to 240 s; on timeout returns the default Run with exit code -1 and empty output.
    if (!p.waitForFinished(240000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void TestCashCheckCommand::exitCodeAndLines_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("err");
    // One header line, then one line per branch and bank; the last column is empty unless there is
    // a note.
    const QString head = "Филиал\tБанк\tS\t+I\t-A\tE\tE0\tМинимум\tЗапас\tУровень\tСтатус\tПримечание";
    // p1 and p3: Аваль ends at 400 (100 without the income), Надра at 80, red at Warn only.
    QTest::newRow("red at Warn") << QStringList{"--day", "05.06.2006"} << 0
                                 << QStringList{head,
                                                "AL\tАваль\t1000.00\t300.00\t900.00\t400.00\t100.00\t0.00\t0.00\tStop\tgreen\t",
                                                "AL\tНадра\t200.00\t0.00\t120.00\t80.00\t80.00\t100.00\t50.00\tWarn\tred\t"}
                                 << QString();
    // p2 as well: Аваль at -100, red at Stop; the branch without a bank is listed as such.
    QTest::newRow("red at Stop") << QStringList{"cash-check", "--day", "2006-06-06"} << 1
                                 << QStringList{head,
                                                "AL\tАваль\t1000.00\t300.00\t1400.00\t-100.00\t-400.00\t0.00\t0.00\tStop\tred\t",
                                                "AL\tНадра\t200.00\t0.00\t120.00\t80.00\t80.00\t100.00\t50.00\tWarn\tred\t",
                                                "CH\t\t0.00\t0.00\t50.00\t-50.00\t-50.00\t0.00\t0.00\tWarn\tred\tплатежи без банка"}
                                 << "quillary-batch: Остаток ниже лимита уровня Stop: AL Аваль.\n";
    // The branch is accepted in lower case; only the CH line is printed, and its red is at Warn,
    // so exit 0.
    QTest::newRow("another branch") << QStringList{"--day", "06.06.2006", "--branch", "ch"} << 0
                                    << QStringList{head, "CH\t\t0.00\t0.00\t50.00\t-50.00\t-50.00\t0.00\t0.00\tWarn\tred\tплатежи без банка"}
                                    << QString();
    // The same rows on the 8th, when a limit that lets Аваль overdraw is valid.
    QTest::newRow("a later limit") << QStringList{"--day", "08.06.2006", "--branch", "AL"} << 0
                                   << QStringList{head,
                                                  "AL\tАваль\t1000.00\t300.00\t1400.00\t-100.00\t-400.00\t-5000.00\t0.00\tStop\tgreen\t",
                                                  "AL\tНадра\t200.00\t0.00\t120.00\t80.00\t80.00\t100.00\t50.00\tWarn\tred\t"}
                                   << QString();
}

void TestCashCheckCommand::exitCodeAndLines()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QFETCH(QString, err);
    // Rows may leave out the command name, which is then put first, so both forms of the call are
    // covered.
    if (args.first() != "cash-check")
        args.prepend("cash-check");
    const Run r = run(args, LoginFixture::allRights(), m_work.path());
    QCOMPARE(r.err, err);
    QCOMPARE(r.exitCode, exitCode);
    // Every line, the last included, ends with a newline.
    QCOMPARE(r.out, lines.join('\n') + '\n');
}

void TestCashCheckCommand::exportFormat()
{
    const QString file = QDir(m_work.path()).filePath("cash.csv");
    const Run r = run({"cash-check", "--day", "06.06.2006", "--branch", "AL", "--out", file}, LoginFixture::allRights(),
                      m_work.path());
    // With --out the lines go to the file and stdout stays empty, yet the broken Stop limit still
    // gives exit 1.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // Header plus AL's two banks; empty pieces from the trailing newline are dropped.
    const QStringList rows = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 3);
    QVERIFY2(rows[0].contains("Банк") && rows[0].contains("Статус"), qPrintable(rows[0]));
    QVERIFY2(rows[1].contains("Аваль") && rows[1].contains("Stop") && rows[1].contains("red"), qPrintable(rows[1]));
    QVERIFY2(rows[2].contains("Надра") && rows[2].contains("Warn"), qPrintable(rows[2]));
}

void TestCashCheckCommand::databaseWithoutTheTables()
{
    const Run r = run({"cash-check", "--day", "06.06.2006"}, LoginFixture::allRights(), m_plainWork.path());
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    // Without the limit tables the run fails with exit 1 and a single line on stderr.
    QVERIFY2(r.err.contains("нет таблицы лимитов остатков") && r.err.count('\n') == 1, qPrintable(r.err));
}

void TestCashCheckCommand::needsThePaymentsRight()
{
    const Run r = run({"cash-check", "--day", "06.06.2006"}, LoginFixture::noRights(), m_work.path());
    // A login without rights ends with exit 4 before anything is printed.
    QCOMPARE(r.exitCode, 4);
    QCOMPARE(r.out, QString());
}

void TestCashCheckCommand::paymentsRightIsEnough()
{
    // This login has only the payments tab set in initTestCase, and still gets the full check.
    const Run r = run({"cash-check", "--day", "06.06.2006", "--branch", "AL"}, LoginFixture::editable(), m_work.path());
    QCOMPARE(r.err, QString("quillary-batch: Остаток ниже лимита уровня Stop: AL Аваль.\n"));
    QCOMPARE(r.exitCode, 1);
    // Header plus AL's two bank lines.
    QCOMPARE(r.out.count('\n'), 3);
}

QTEST_GUILESS_MAIN(TestCashCheckCommand)
#include "tst_cashcheckcommand.moc"
