/*
 * End-to-end tests of the batch executable. Each slot starts it as a child process with a chosen
 * environment, working folder and standard input. It then checks the exit code, the stdout and
 * stderr text, the tables the tool touched, and the files or mails it produced. initTestCase must
 * run first: it clones the demo database, adds four logins with their rights, connects m_c and
 * writes Quillary.INI into m_work, which run() uses as the default working folder. Results are
 * compared with the library classes run in-process on the same rows, and external programs read
 * back the files. Slots that change Quillary.INI or calctemp put them back with scope guards.
 */
#include "TestDb.h"
#include "TestMailbox.h"
#include "analysis/BalanceDynamics.h"
#include "budget/BudMonthCalc.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/SqlText.h"
#include "register/MoneyMove.h"
#include "sales/SalesReport.h"
#include "shell/DayViewState.h"
#include "shell/Session.h"
#include "../shell/LoginFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <sys/stat.h>

// quillary-batch run as a cron job would run it: no terminal, the login from the environment, a
// working folder with its Quillary.INI pointing at a copy of the demo database.
class TestBatchTool : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void helpListsEverything();
    void failuresAreOneLineAndChangeNothing_data();
    void failuresAreOneLineAndChangeNothing();
    void budmonthEqualsTheWindowsComputation_data();
    void budmonthEqualsTheWindowsComputation();
    void salesEqualsTheWindowsComputation();
    void dynamicsEqualsTheWindowsComputation();
    void dynamicsNeedsLevelTen();
    void dynamicsTakesLongLoginsOrRefusesThem();
    void writeErrorsAreOneRussianLine_data();
    void writeErrorsAreOneRussianLine();
    void connectionFailuresSayWhy_data();
    void connectionFailuresSayWhy();
    void progressOnATerminal();
    void promptOnATerminal_data();
    void promptOnATerminal();
    void undecodableOutNameIsRefused();
    void exportHoldsTheViewsRows();
    void exportPdfHoldsTheTitle();
    void mailReportArrivesWithBothFiles();
    void mailServerDownFails();
    void mailReportIsInRussianWithCaptions();
    void mailReportApprovedShareReadsBack();
    void mailReportUsesItsOwnServer_data();
    void mailReportUsesItsOwnServer();
    void versionIsPrinted();
    void configNamesTheFolderOrFile_data();
    void configNamesTheFolderOrFile();
    void passwordFromFileOrInput_data();
    void passwordFromFileOrInput();
    void outDashWritesToStandardOutput_data();
    void outDashWritesToStandardOutput();
    void dryRunWritesNothing_data();
    void dryRunWritesNothing();
    void verboseSummary();
    void linksNoWidgets();
    void configurationIsLeftAsItWas();

private:
    struct Run {
        // exitCode stays -1 when the run timed out or did not end normally, so a test expecting 0
        // fails.
        int exitCode = -1;
        QString out;
        QString err;
    };
    void writeIni(int smtpPort, const QString &mainExtra = QString());
    // Runs the pack for `day` to a new address; the mail's parts land in `into` (subject.txt,
    // body.txt, the attachments), decoded by Python's mail parser. Returns the raw mail.
    QString mailPack(const QString &day, const QString &into);
    static QString python(const QString &script, const QStringList &args);
    Run run(const QStringList &args, const QString &user, const QString &password = LoginFixture::password(),
            const QString &workDir = QString());
    QString onTerminal(const QString &command, const QByteArray &typed);
    QProcessEnvironment environment(const QString &user, const QString &password);
    Run runWith(const QStringList &args, const QProcessEnvironment &env, const QString &workDir, const QByteArray &input);
    QStringList rows(const QString &sql);
    // Reads the first column of the first row as an int; a query with no rows gives 0.
    int count(const QString &sql) { return rows(sql).value(0).toInt(); }

    // The name of the cloned database; Quillary.INI and m_c both point at it.
    QString m_db = QStringLiteral("qt_batchtool");
    // The working folder holding Quillary.INI, the output files and the tls folder; it is removed
    // together with the test object.
    QTemporaryDir m_work;
    // A direct connection used to take table snapshots around each run and to run the library
    // computations in-process.
    Connection m_c;
};

namespace {
const QString Tag = QStringLiteral("bx"); // unique among the test files: each drops and makes its own accounts
QString svc() { return "qt" + Tag + "_svc"; }     // every right, level 10
QString viewer() { return "qt" + Tag + "_view"; } // the day views and the log only
QString lvl0() { return "qt" + Tag + "_lvl0"; }   // every right, level 0
QString longLogin() { return "qt" + Tag + "_dynamics_long_login"; } // 24 characters, every right, level 10
} // namespace

void TestBatchTool::initTestCase()
{
    QVERIFY(m_work.isValid());
    TestDb::cloneDemo(m_db);
    // The surname and initials given here are the ones WorkLog messages carry.
    // budmonthEqualsTheWindowsComputation matches its login lines against them.
    QStringList sql{
        LoginFixture::levelRow(svc(), 10, 1, "Иванов", "Петр", "Сидорович"),
        LoginFixture::levelRow(viewer(), 0, 0, "Петров", "Иван", "Ильич"),
        "UPDATE LevelList SET StartMoneyTab = 1, MoneyMoveTab = 1, PayDataTab = 1, LogTab = 1 WHERE UserName = "
            + SqlQuote(viewer()),
        LoginFixture::levelRow(lvl0(), 0, 1, "Сидоров", "Олег", "Павлович"),
        LoginFixture::levelRow(longLogin(), 10, 1, "Долгов", "Петр", "Ильич"),
    };
    // The level rows go in first, then the server accounts, then the grants, and only then does
    // m_c connect.
    TestDb::exec(m_db, sql);
    // All four accounts share one password, so run()'s default password works for each login.
    TestDb::createAccounts({svc(), viewer(), lvl0(), longLogin()}, QString::fromLatin1(LoginFixture::password()));
    TestDb::applyGrants(m_db);
    TestDb::connect(m_c, m_db);
    // The INI points mail at the test mailbox; slots that change it write this form back when they
    // end.
    writeIni(TestMailbox::port());
}

void TestBatchTool::writeIni(int smtpPort, const QString &mainExtra)
{
    QFile ini(QDir(m_work.path()).filePath("Quillary.INI"));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Chained arg() fills %1 to %5 by number, so mainExtra, passed last, still lands before
    // [MySQL] and its lines join the main section. Since it is substituted last, no later arg
    // scans its text.
    ini.write(QString("[main]\r\nSmtpPort=%1\r\nNoticeFrom=treasury@example.com\r\n%5[MySQL]\r\nCompName=%2\r\nPort=%3\r\n"
                      "Database=%4\r\n")
                  .arg(smtpPort)
                  .arg(TestDb::host())
                  .arg(TestDb::port())
                  .arg(m_db)
                  .arg(mainExtra)
                  .toUtf8());
}

TestBatchTool::Run TestBatchTool::run(const QStringList &args, const QString &user, const QString &password,
                                      const QString &workDir)
{
    // The input is a null QByteArray, so runWith connects stdin to the null device. A password
    // prompt then reads end of file instead of waiting.
    return runWith(args, environment(user, password), workDir.isEmpty() ? m_work.path() : workDir, QByteArray());
}

QProcessEnvironment TestBatchTool::environment(const QString &user, const QString &password)
{
    // The run starts from this process's environment. The removals make sure that display or
    // password-file settings from the calling shell cannot change the tool's behaviour.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM"); // the tool needs no display of its own
    env.remove("DISPLAY");
    // With the password file gone, the password comes only from QUILLARY_PASSWORD or stdin, unless
    // a slot adds the file back.
    env.remove("QUILLARY_PASSWORD_FILE");
    // QUILLARY_USER is set even when user is empty, as helpListsEverything and versionIsPrinted
    // pass it.
    env.insert("QUILLARY_USER", user);
    // A null password removes the variable, while an empty string keeps it set but empty.
    if (password.isNull())
        env.remove("QUILLARY_PASSWORD");
    else
        env.insert("QUILLARY_PASSWORD", password);
    return env;
}

TestBatchTool::Run TestBatchTool::runWith(const QStringList &args, const QProcessEnvironment &env, const QString &workDir,
                                          const QByteArray &input)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    // A null input means stdin from the null device. Other input is written after the start, then
    // the write channel is closed so the tool sees end of file.
    if (input.isNull())
        p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(QUILLARY_BATCH_BINARY), args);
    if (!input.isNull()) {
        p.write(input);
        p.closeWriteChannel();
    }
    Run r;
    // The run may take up to 240 seconds. On a timeout r comes back with exitCode -1 and empty
    // text.
    if (!p.waitForFinished(240000))
        return r;
    // A crash is also reported as -1, so it cannot look like a real exit code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Both streams are read only after exit and decoded as UTF-8.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Each row becomes its cells joined by '|', with NULL written out as a word so that it differs
// from an empty string. Whole-table snapshots can then be compared as QStringLists.
QStringList TestBatchTool::rows(const QString &sql)
{
    QStringList out;
    for (const auto &row : m_c.fetch(sql).rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        out << cells.join('|');
    }
    return out;
}

void TestBatchTool::helpListsEverything()
{
    // A null user and password leave QUILLARY_USER empty and QUILLARY_PASSWORD unset. --help must
    // still succeed, print only to stdout and need no login.
    const Run r = run({"--help"}, QString(), QString());
    QCOMPARE(r.exitCode, 0);
    for (const char *word : {"budmonth", "sales", "dynamics", "export", "mail-report", "start-balances", "event-log",
                             "sales-per-day", "QUILLARY_PASSWORD", ".xlsx"})
        QVERIFY2(r.out.contains(QLatin1String(word)), word);
    QCOMPARE(r.err, QString());
}

void TestBatchTool::failuresAreOneLineAndChangeNothing_data()
{
    // The exit codes expected across these rows: 2 for command-line errors, 3 for a failed login,
    // 4 for a missing right.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Rows with loggedIn false must leave WorkLog as it was. Rows with true get past the login, so
    // WorkLog may grow.
    QTest::addColumn<bool>("loggedIn"); // the login's records are written, as by the window

    const QStringList month{"budmonth", "--year", "2006", "--month", "5"};
    // A wrong password and an unknown login give the same text, so the message does not reveal
    // which of the two was wrong.
    QTest::newRow("wrong password") << month << svc() << "wrong" << 3 << "неверное имя пользователя или пароль" << false;
    // The "qtbt" prefix differs from this file's tag, so no account with that name exists.
    QTest::newRow("unknown login") << month << "qtbt_nobody" << "x" << 3 << "неверное имя пользователя или пароль" << false;
    QTest::newRow("bad date") << QStringList{"export", "day-movement", "--day", "31.06.2006", "--out", "m.csv"} << svc()
                              << LoginFixture::password() << 2 << "Неверная дата в параметре --day: \"31.06.2006\"" << false;
    QTest::newRow("unknown view") << QStringList{"export", "balances", "--day", "05.06.2006", "--out", "m.csv"} << svc()
                                  << LoginFixture::password() << 2 << "Неизвестный вид: \"balances\"" << false;
    QTest::newRow("unknown command") << QStringList{"recalc"} << svc() << LoginFixture::password() << 2
                                     << "Неизвестная команда: \"recalc\"" << false;
    QTest::newRow("no command") << QStringList{} << svc() << LoginFixture::password() << 2 << "Не указана команда" << false;
    // A branch code can only be checked against the database, so this row logs in first (loggedIn
    // true) and still exits with the command-line code 2.
    QTest::newRow("unknown branch") << QStringList{"budmonth", "--year", "2006", "--month", "5", "--branch", "ZZ"} << svc()
                                    << LoginFixture::password() << 2 << "Неизвестный код филиала: \"ZZ\"" << true;
    // Unlike the unknown branch, this refusal happens before login, so nothing is logged.
    QTest::newRow("branch on a view of every branch")
        << QStringList{"export", "start-balances", "--day", "05.06.2006", "--branch", "AL", "--out", "m.csv"} << svc()
        << LoginFixture::password() << 2 << "--branch" << false;
    // The viewer logs in but lacks the calendar right, so the run ends with code 4 and the
    // access-denied text.
    QTest::newRow("calendar without the right") << month << viewer() << LoginFixture::password() << 4
                                                << "Доступ к этой информации для Вашей учетной записи запрещен." << true;
    QTest::newRow("budget export without the right")
        << QStringList{"export", "budget", "--day", "05.06.2006", "--out", "b.csv"} << viewer() << LoginFixture::password()
        << 4 << "Доступ к этой информации для Вашей учетной записи запрещен." << true;
    QTest::newRow("sales without the right") << QStringList{"sales", "--from", "01.05.2006", "--to", "31.05.2006"}
                                             << viewer() << LoginFixture::password() << 4 << "запрещен" << true;
}

void TestBatchTool::failuresAreOneLineAndChangeNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(bool, loggedIn);

    // The count and the sum of MonthFakt together detect rows that were added, removed or
    // recomputed in bud_month.
    const QString calendar = "select count(*), coalesce(sum(MonthFakt), 0) from bud_month";
    const QStringList before = rows(calendar);
    const int logBefore = count("select count(*) from WorkLog");
    const int salesBefore = count("select count(*) from sales_report");
    const Run r = run(args, user, password);
    QCOMPARE(r.exitCode, exitCode);
    // stderr must be exactly one line, ending in its newline and starting with the program-name
    // prefix; stdout must be empty.
    QVERIFY2(r.err.endsWith('\n') && r.err.count('\n') == 1, qPrintable(r.err));
    QVERIFY2(r.err.startsWith("quillary-batch: ") && r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    QCOMPARE(rows(calendar), before);
    QCOMPARE(count("select count(*) from sales_report"), salesBefore);
    if (!loggedIn)
        QCOMPARE(count("select count(*) from WorkLog"), logBefore);
    // Neither output name used in the rows may exist in the work folder after a failure.
    QVERIFY(!QFile::exists(QDir(m_work.path()).filePath("m.csv")));
    QVERIFY(!QFile::exists(QDir(m_work.path()).filePath("b.csv")));
}

void TestBatchTool::budmonthEqualsTheWindowsComputation_data()
{
    QTest::addColumn<QString>("branch");
    QTest::addColumn<int>("month");
    // An empty branch means the whole company; "AP" and "AL" are single branch codes.
    QTest::newRow("company") << "" << 5;
    QTest::newRow("head office") << "AP" << 6;
    QTest::newRow("branch") << "AL" << 6;
}

// The tool's rows for the month are taken as a snapshot, then D01 is bumped so the snapshot no
// longer matches. BudMonthCalc then recomputes in-process. Equal rows afterwards show the tool
// wrote what the library computes, not rows that were already there.
void TestBatchTool::budmonthEqualsTheWindowsComputation()
{
    QFETCH(QString, branch);
    QFETCH(int, month);
    const QString select = QString("select * from bud_month where BudYear = 2006 and BudMonth = %1 and PlantPrefix = %2 "
                                   "order by Level1, Level2, Level3, Level4, Level5")
                               .arg(month)
                               .arg(SqlQuote(branch));
    const int logBefore = count("select count(*) from WorkLog where UserName = " + SqlQuote(svc()));
    QStringList args{"budmonth", "--year", "2006", "--month", QString::number(month)};
    if (!branch.isEmpty())
        args << "--branch" << branch.toLower();
    const Run r = run(args, svc());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.err, QString()); // no progress without a terminal
    const QStringList batch = rows(select);
    QVERIFY(batch.size() > 10);
    // The login is logged as the window's login is.
    QVERIFY(count("select count(*) from WorkLog where UserName = " + SqlQuote(svc())
                  + " and Message like 'Зарегистрирован пользователь Иванов П.С.%'") > 0);
    // At least two new WorkLog rows are needed: the login line and the end-of-work line checked
    // just below.
    QVERIFY(count("select count(*) from WorkLog where UserName = " + SqlQuote(svc())) >= logBefore + 2);
    QVERIFY(count("select count(*) from WorkLog where UserName = " + SqlQuote(svc())
                  + " and Message = 'Пользователь Иванов П.С. завершил работу с программой.'") > 0);

    m_c.execute("update bud_month set D01 = D01 + 1 where BudYear = 2006 and BudMonth = " + QString::number(month)
                + " and PlantPrefix = " + SqlQuote(branch));
    QVERIFY(rows(select) != batch);
    BudMonthCalc calc(m_c, svc(), 305012);
    calc.CalcBudMonth(branch, 2006, month);
    QCOMPARE(rows(select), batch);
}

// sales_report rows are keyed by UserName. The tool's rows for svc are taken as a snapshot,
// deleted, and rebuilt by SalesReport for the same login and interval, then compared.
void TestBatchTool::salesEqualsTheWindowsComputation()
{
    const QString select = "select CalcStep, PlantPrefix, CustomerOKPO, CustomerName, PAY_DATE, Debet, Kredit, ShipCount, "
                           "ShipSum, PaySum, AvShipCount, AvShipSum, AvPaySum, OutDebet, OutKredit from sales_report "
                           "where UserName = " + SqlQuote(svc()) + " order by CalcStep, PlantPrefix, CustomerOKPO, PAY_DATE";
    const Run r = run({"sales", "--from", "01.05.2006", "--to", "31.05.2006"}, svc());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList batch = rows(select);
    QVERIFY(batch.size() > 10);

    m_c.execute("delete from sales_report where UserName = " + SqlQuote(svc()));
    Session session;
    session.UserName = svc();
    DayViewState views;
    views.SalesIntervalStart = QDate(2006, 5, 1);
    views.SalesIntervalStop = QDate(2006, 5, 31);
    SalesReport report(&m_c, session, views);
    // SalesDayCount is filled from CountSalesDays before CalcSalesReport is called.
    views.SalesDayCount = report.CountSalesDays(views.SalesIntervalStart, views.SalesIntervalStop);
    report.CalcSalesReport();
    QCOMPARE(rows(select), batch);
}

void TestBatchTool::dynamicsEqualsTheWindowsComputation()
{
    // calctemp rows belong to one login, so deleting svc's rows before the in-process
    // BalanceDynamics leaves only its output to compare.
    const QString select = "select * from calctemp where UserName = " + SqlQuote(svc()) + " order by PlantPrefix, CheckDate";
    const Run r = run({"dynamics", "--from", "01.06.2006", "--to", "15.06.2006", "--branch", "AL"}, svc());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList batch = rows(select);
    QVERIFY(batch.size() >= 10);

    m_c.execute("delete from calctemp where UserName = " + SqlQuote(svc()));
    BalanceDynamics dynamics(m_c, svc());
    QCOMPARE(dynamics.compute("AL", QDate(2006, 6, 1), QDate(2006, 6, 15)), BalanceDynamics::Result::Done);
    QCOMPARE(rows(select), batch);
}

void TestBatchTool::dynamicsNeedsLevelTen()
{
    // lvl0 has the rights but level 0. dynamics refuses it with code 4 and NoAccessText and writes
    // no calctemp rows.
    const Run r = run({"dynamics", "--from", "01.06.2006", "--to", "02.06.2006"}, lvl0());
    QCOMPARE(r.exitCode, 4);
    QCOMPARE(r.err, "quillary-batch: " + BalanceDynamics::NoAccessText + "\n");
    QCOMPARE(count("select count(*) from calctemp where UserName = " + SqlQuote(lvl0())), 0);
}

void TestBatchTool::dynamicsTakesLongLoginsOrRefusesThem()
{
    const QStringList args{"dynamics", "--from", "01.06.2006", "--to", "15.06.2006", "--branch", "AL"};
    // BINARY makes the UserName match exact, byte for byte, so other logins' rows are never picked
    // up.
    const QString select = "select * from calctemp where BINARY UserName = " + SqlQuote(longLogin())
                           + " order by PlantPrefix, CheckDate";
    m_c.execute("delete from calctemp where BINARY UserName = " + SqlQuote(longLogin()));
    // The 24-character login must first succeed with the full VARCHAR(80) column and match the
    // in-process result.
    Run r = run(args, longLogin());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList batch = rows(select);
    QVERIFY(batch.size() >= 10);
    BalanceDynamics dynamics(m_c, longLogin());
    QCOMPARE(dynamics.compute("AL", QDate(2006, 6, 1), QDate(2006, 6, 15)), BalanceDynamics::Result::Done);
    QCOMPARE(rows(select), batch);

    // A database made before calctemp held whole logins: refused, nothing written.
    m_c.execute("delete from calctemp where BINARY UserName = " + SqlQuote(longLogin()));
    // The column is narrowed to 15 characters; the scope guard widens it back even if a later
    // check fails.
    m_c.execute("ALTER TABLE calctemp MODIFY UserName CHAR(15) NOT NULL");
    const auto upgrade = qScopeGuard([this] { m_c.execute("ALTER TABLE calctemp MODIFY UserName VARCHAR(80) NOT NULL"); });
    r = run(args, longLogin());
    // The run fails with code 1 and LoginTooLongText(15).
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, "quillary-batch: " + BalanceDynamics::LoginTooLongText(15) + "\n");
    // The LIKE pattern would catch a cut-down name: the first 15 characters "qtbx_dynamics_l"
    // start with "qtbx_dyn".
    QCOMPARE(count("select count(*) from calctemp where UserName like " + SqlQuote("qt" + Tag + "_dyn%")), 0);
}

void TestBatchTool::writeErrorsAreOneRussianLine_data()
{
    QTest::addColumn<QString>("out"); // in the work folder
    QTest::addColumn<QString>("reason");
    // The reason is the system error in the tool's Russian wording; "folder.xls" exists as a
    // directory.
    QTest::newRow("no folder, csv") << "no-such-folder/m.csv" << "нет такого каталога";
    QTest::newRow("no folder, pdf") << "no-such-folder/m.pdf" << "нет такого каталога";
    QTest::newRow("a folder, xls") << "folder.xls" << "это каталог";
}

void TestBatchTool::writeErrorsAreOneRussianLine()
{
    QFETCH(QString, out);
    QFETCH(QString, reason);
    // mkpath also succeeds when the folder is already there, so every row sees it.
    QDir(m_work.path()).mkpath("folder.xls");
    const QString file = QDir(m_work.path()).filePath(out);
    const Run r = run({"export", "day-movement", "--day", "05.06.2006", "--out", file}, viewer());
    QCOMPARE(r.exitCode, 1);
    // The whole stderr is compared: the prefix, the path as given, a colon, the reason and a
    // closing full stop.
    QCOMPARE(r.err, "quillary-batch: Не удалось сохранить файл " + file + ": " + reason + ".\n");
}

void TestBatchTool::connectionFailuresSayWhy_data()
{
    QTest::addColumn<QString>("ini");      // "%host", "%port", "%db" filled in; "-" none; "/" a folder
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message"); // %host and %port filled in

    const QString good = "[MySQL]\nCompName=%host\nPort=%port\nDatabase=%db\n";
    QTest::newRow("wrong password") << good << "wrong"
                                    << "Не могу подключиться к SQL-серверу %host:%port: неверное имя пользователя или пароль.";
    QTest::newRow("unknown host") << "[MySQL]\nCompName=no-such-host.invalid\nPort=%port\n" << QString(LoginFixture::password())
                                  << "Не могу подключиться к SQL-серверу no-such-host.invalid:%port: имя сервера "
                                     "\"no-such-host.invalid\" не найдено (ошибка разрешения имени).";
    // A port on which nothing listens, giving a refused connection.
    const int closed = TestMailbox::closedPort();
    QTest::newRow("refused") << QString("[MySQL]\nCompName=127.0.0.1\nPort=%1\n").arg(closed)
                             << QString(LoginFixture::password())
                             << QString("Не могу подключиться к SQL-серверу 127.0.0.1:%1: сервер отказал в соединении "
                                        "(на этом порту никто не ждет подключений).")
                                    .arg(closed);
    QTest::newRow("no ini") << "-" << QString(LoginFixture::password()) << "Нет файла настроек %dir/Quillary.INI.";
    QTest::newRow("unreadable ini") << "/" << QString(LoginFixture::password())
                                    << "Не могу прочитать файл настроек %dir/Quillary.INI: это каталог.";
}

// Each cause of a failed connection has its own line, with the server tried; the exit code is 3.
void TestBatchTool::connectionFailuresSayWhy()
{
    QFETCH(QString, ini);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("Quillary.INI");
    if (ini == "/") {
        QVERIFY(QDir(dir.path()).mkdir("Quillary.INI"));
    } else if (ini != "-") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QString(ini)
                       .replace("%host", TestDb::host())
                       .replace("%port", QString::number(TestDb::port()))
                       .replace("%db", m_db)
                       .toUtf8());
    }
    // The placeholders get the same values as the INI. %dir becomes the temporary folder, which is
    // also the tool's working folder.
    message.replace("%host", TestDb::host()).replace("%port", QString::number(TestDb::port())).replace("%dir", dir.path());
    // The run happens in dir, so the tool reads that folder's INI, not m_work's.
    const Run r = run({"budmonth", "--year", "2006", "--month", "5"}, svc(), password, dir.path());
    QCOMPARE(r.exitCode, 3);
    QCOMPARE(r.err, "quillary-batch: " + message + "\n");
    QCOMPARE(r.out, QString());
}

void TestBatchTool::progressOnATerminal()
{
    // script(1) gives the tool a terminal; the login still comes from the environment.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLARY_USER", svc());
    env.insert("QUILLARY_PASSWORD", QString::fromLatin1(LoginFixture::password()));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_work.path());
    // script -qec runs this command line on a pseudo-terminal and passes its exit status back. The
    // terminal's output arrives on script's stdout.
    const QString command = QStringLiteral(QUILLARY_BATCH_BINARY) + " budmonth --year 2006 --month 4 --branch KD";
    p.start("script", {"-qec", command, "/dev/null"});
    QVERIFY(p.waitForFinished(240000));
    QCOMPARE(p.exitCode(), 0);
    const QString shown = QString::fromUtf8(p.readAllStandardOutput());
    // The progress line must show here, while budmonthEqualsTheWindowsComputation expects empty
    // stderr without a terminal.
    QVERIFY2(shown.contains("Расчет платежного календаря..."), qPrintable(shown));
    // The password from the environment must not appear anywhere on the terminal.
    QVERIFY(!shown.contains(QString::fromLatin1(LoginFixture::password())));
    QVERIFY(count("select count(*) from bud_month where BudYear = 2006 and BudMonth = 4 and PlantPrefix = 'KD'") > 10);
}

// Runs a /bin/sh command line under script(1): the tool gets a terminal, and `typed` is typed
// once the password or name prompt shows. Returns what the terminal showed.
QString TestBatchTool::onTerminal(const QString &command, const QByteArray &typed)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With both variables removed, the tool must prompt, unless the command line sets
    // QUILLARY_USER itself.
    env.remove("QUILLARY_USER");
    env.remove("QUILLARY_PASSWORD");
    // script runs the command under sh. The binary's path goes in through the environment, so the
    // command line can say "$QUILLARY_BATCH".
    env.insert("SHELL", "/bin/sh");
    env.insert("QUILLARY_BATCH", QStringLiteral(QUILLARY_BATCH_BINARY));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_work.path());
    p.start("script", {"-qec", command, "/dev/null"});
    QByteArray shown;
    QElapsedTimer clock;
    clock.start();
    // Output is read until ": " shows, taken as the end of a prompt, or until 60 seconds pass or
    // one second brings no output. Then typed is written anyway.
    while (!shown.contains(": ") && clock.elapsed() < 60000 && p.waitForReadyRead(1000))
        shown += p.readAllStandardOutput();
    p.write(typed);
    p.waitForBytesWritten(5000);
    // A tool still running after 120 seconds is killed, so the suite does not hang.
    if (!p.waitForFinished(120000))
        p.kill();
    shown += p.readAllStandardOutput();
    return QString::fromUtf8(shown);
}

void TestBatchTool::promptOnATerminal_data()
{
    QTest::addColumn<QString>("user");   // exported before the tool runs; empty: asked
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QString>("shown");  // on the terminal after the tool ended

    // Ctrl-C at the hidden password: the terminal echoes again (sh does not restore it).
    QTest::newRow("interrupted password") << svc() << QByteArray("\x03") << "exit=130";
    // The explicit length of 10 keeps the embedded NUL and the newline in the typed bytes.
    QTest::newRow("login with NUL") << QString() << QByteArray("qtbx\0_svc\n", 10)
                                    << "quillary-batch: Имя пользователя содержит недопустимый символ.";
}

void TestBatchTool::promptOnATerminal()
{
    QFETCH(QString, user);
    QFETCH(QByteArray, typed);
    QFETCH(QString, shown);
    // With an empty user no QUILLARY_USER is given, so the tool also asks for the name.
    const QString login = user.isEmpty() ? QString() : "QUILLARY_USER=" + user + " ";
    // The trap keeps sh running after Ctrl-C, so "echo exit=$?" and "stty -a" still run and print
    // their output.
    const QString text = onTerminal("trap 'echo interrupted' INT; " + login
                                        + "\"$QUILLARY_BATCH\" budmonth --year 2006 --month 4; echo exit=$?; stty -a",
                                    typed);
    QVERIFY2(text.contains(shown), qPrintable(text));
    // "echo" must appear as a whole word in the stty -a output, and "-echo " must not: the
    // terminal has to be echoing again after the tool ends.
    QVERIFY2(QRegularExpression("(^|[\\s;])echo([\\s;]|$)").match(text).hasMatch(), qPrintable(text));
    QVERIFY2(!text.contains("-echo "), qPrintable(text));
    QVERIFY(!text.contains("exit=0"));
}

void TestBatchTool::undecodableOutNameIsRefused()
{
    // A name with the byte FF, which is no UTF-8: it is refused, not written under another name.
    QTemporaryDir dir;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLARY_USER", viewer());
    env.insert("QUILLARY_PASSWORD", QString::fromLatin1(LoginFixture::password()));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_work.path());
    // sh -c gets the binary as $0 and the folder as $1. printf's \377 puts the raw byte FF into
    // the name, a byte that a QString argument could not carry as is.
    p.start("/bin/sh", {"-c", "\"$0\" export day-movement --day 05.06.2006 --out \"$1/$(printf 'm\\377.csv')\"",
                        QStringLiteral(QUILLARY_BATCH_BINARY), dir.path()});
    QVERIFY(p.waitForFinished(240000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // A refused name ends with the command-line code 2, and the target folder stays empty.
    QCOMPARE(p.exitCode(), 2);
    QVERIFY2(err.count('\n') == 1 && err.contains("недопустимые в кодировке"), qPrintable(err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestBatchTool::exportHoldsTheViewsRows()
{
    const QString file = QDir(m_work.path()).filePath("move.xls");
    const Run r = run({"export", "day-movement", "--day", "05.06.2006", "--out", file}, viewer());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    MoneyMove move(&m_c);
    move.RefreshMoneyMove(QDate(2006, 6, 5));
    const DataSet &set = *move.SQLClientDataSetPayIncome();
    QVERIFY(set.rowCount() > 3);
    // The first column's field of the view serves as each row's key in the sheet.
    const QVector<GridColumnDef> columns = MoneyMove::columns(CompanySettings().StdPlantName);

    QProcess py;
    // xlrd prints the first sheet with tab-separated cells, one line per row.
    py.start("/usr/bin/python3", {"-c",
                                  "import sys, xlrd\n"
                                  "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                  "for r in range(s.nrows):\n"
                                  "    print('\\t'.join(str(c.value) for c in s.row(r)))\n",
                                  file});
    QVERIFY(py.waitForFinished(60000));
    QCOMPARE(py.exitCode(), 0);
    const QString text = QString::fromUtf8(py.readAllStandardOutput());
    for (int row = 0; row < set.rowCount(); ++row) {
        const QString first = set.value(row, columns.first().field).toString().trimmed();
        QVERIFY2(text.contains(first), qPrintable(first));
    }
    // At least one more line than data rows: the rows plus a header line.
    QVERIFY(text.count('\n') >= set.rowCount() + 1);
}

void TestBatchTool::exportPdfHoldsTheTitle()
{
    const QString file = QDir(m_work.path()).filePath("budget.pdf");
    const Run r = run({"export", "budget", "--from", "01.06.2006", "--to", "30.06.2006", "--out", file}, svc());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QProcess p;
    // pdftotext with "-" writes the extracted text to stdout.
    p.start("pdftotext", {file, "-"});
    QVERIFY(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY(text.contains("Расшифровка доходов и расходов по статьям затрат"));
    QVERIFY(text.contains("Расходов по всем статьям затрат:"));
}

void TestBatchTool::mailReportArrivesWithBothFiles()
{
    const QString maildir = TestMailbox::directory();
    // The UUID makes the address unique, so messagesContaining finds only this run's mail in the
    // shared mailbox.
    const QString to = "morning-" + QUuid::createUuid().toString(QUuid::Id128) + "@example.com";
    const int logBefore = count("select count(*) from WorkLog where Message like " + SqlQuote("Mail to: " + to + "%"));
    const Run r = run({"mail-report", "--to", to, "boss@example.com", "--day", "05.06.2006"}, viewer());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList mails = TestMailbox::messagesContaining(maildir, to);
    QCOMPARE(mails.size(), 1);
    const QString mail = mails.first();
    QVERIFY(mail.contains("multipart/mixed"));
    QVERIFY(mail.contains("boss@example.com"));
    // The sender comes from NoticeFrom in the INI that writeIni wrote.
    QVERIFY(mail.contains("treasury@example.com"));
    QVERIFY(mail.contains("filename=\"quillary-2006-06-05.pdf\""));
    QVERIFY(mail.contains("filename=\"quillary-2006-06-05.xls\""));
    QVERIFY(mail.contains("JVBERi0")); // %PDF- in base64
    // Two recipients still give exactly one new "Mail to:" row in WorkLog.
    QCOMPARE(count("select count(*) from WorkLog where Message like " + SqlQuote("Mail to: " + to + "%")), logBefore + 1);
}

void TestBatchTool::mailServerDownFails()
{
    // SmtpPort points at a closed port; the guard writes the usual INI back when the slot ends.
    writeIni(TestMailbox::closedPort());
    const auto restore = qScopeGuard([this] { writeIni(TestMailbox::port()); });
    const Run r = run({"mail-report", "--to", "nobody@example.com", "--day", "05.06.2006"}, viewer());
    // A refused mail server gives code 1 and one line naming the address.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.count('\n') == 1 && r.err.contains("Не удалось отправить письмо на адрес nobody@example.com"),
             qPrintable(r.err));
}

QString TestBatchTool::python(const QString &script, const QStringList &args)
{
    QProcess py;
    py.start("/usr/bin/python3", QStringList{"-c", script} + args);
    // On a timeout or a non-zero exit the caller gets "python failed: " and stderr, so the reason
    // shows in its own comparison.
    if (!py.waitForFinished(60000) || py.exitCode() != 0)
        return "python failed: " + QString::fromUtf8(py.readAllStandardError());
    return QString::fromUtf8(py.readAllStandardOutput());
}

QString TestBatchTool::mailPack(const QString &day, const QString &into)
{
    const QString to = "pack-" + QUuid::createUuid().toString(QUuid::Id128) + "@example.com";
    const Run r = run({"mail-report", "--to", to, "--day", day}, viewer());
    // Each failure returns a short text instead of the mail, so the caller's check on the raw mail
    // fails with that text shown.
    if (r.exitCode != 0)
        return "run failed: " + r.err;
    const QStringList mails = TestMailbox::messagesContaining(TestMailbox::directory(), to);
    if (mails.size() != 1)
        return "no mail";
    QFile raw(QDir(into).filePath("mail.eml"));
    if (!raw.open(QIODevice::WriteOnly))
        return "cannot write";
    // toLatin1 writes each character as one byte, so the parser reads the mail as bytes.
    raw.write(mails.first().toLatin1());
    raw.close();
    const QString out = python("import sys, os, email, email.policy\n"
                               "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
                               "def put(name, data):\n"
                               "    open(os.path.join(sys.argv[2], name), 'wb').write(data)\n"
                               "put('subject.txt', str(m['subject']).encode())\n"
                               "put('body.txt', m.get_body(('plain',)).get_content().encode())\n"
                               "for part in m.iter_attachments():\n"
                               "    put(part.get_filename(), part.get_content())\n",
                               {raw.fileName(), into});
    // The script prints nothing on success, so empty output returns the raw mail and any output is
    // python()'s failure text.
    return out.isEmpty() ? mails.first() : out;
}

namespace {
QString readText(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty string, so comparisons fail instead of aborting.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Sheets of an .xls as [name, rows] pairs, read by xlrd.
QJsonArray xlsSheets(const QString &file)
{
    QProcess py;
    py.start("/usr/bin/python3", {"-c",
                                  "import sys, json, xlrd\n"
                                  "b = xlrd.open_workbook(sys.argv[1])\n"
                                  "print(json.dumps([[s.name, [[c.value for c in s.row(r)] for r in range(s.nrows)]]"
                                  " for s in b.sheets()]))\n",
                                  file});
    py.waitForFinished(60000);
    // A failed script prints no JSON, and the result is then an empty array.
    return QJsonDocument::fromJson(py.readAllStandardOutput()).array();
}
} // namespace

// Sheets, PDF title and parts carry the views' captions and the day, the mail is Russian: the
// subject in RFC 2047 words, the text in UTF-8.
void TestBatchTool::mailReportIsInRussianWithCaptions()
{
    QTemporaryDir into;
    const QString raw = mailPack("05.06.2006", into.path());
    // The subject must be an RFC 2047 encoded word in base64 UTF-8.
    QVERIFY2(raw.contains("\nSubject: =?UTF-8?B?"), qPrintable(raw.left(2000))); // the mailbox keeps LF only
    QCOMPARE(readText(into.filePath("subject.txt")), QString("Утренний отчет за 05.06.2006"));
    const QString body = readText(into.filePath("body.txt"));
    for (const char *caption : {"Остатки на начало дня", "Движение за день", "Утверждение заявок"})
        QVERIFY2(body.contains(QString::fromUtf8(caption)), qPrintable(body));

    const QJsonArray sheets = xlsSheets(into.filePath("quillary-2006-06-05.xls"));
    QStringList names;
    for (const QJsonValue &sheet : sheets)
        names << sheet.toArray().at(0).toString();
    // Excel's 31 characters keep the day whole: the caption gives way at a word end.
    QCOMPARE(names, (QStringList{"Остатки на начало 05.06.2006", "Движение за день 05.06.2006",
                                 "Утверждение заявок 05.06.2006"}));

    const QString pdf = into.filePath("quillary-2006-06-05.pdf");
    QProcess info;
    info.start("pdfinfo", {pdf});
    QVERIFY(info.waitForFinished(60000));
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    // The PDF metadata title is the first caption followed by the day.
    QVERIFY2(meta.contains(QRegularExpression("^Title: +Остатки на начало дня 05\\.06\\.2006$",
                                              QRegularExpression::MultilineOption)),
             qPrintable(meta));
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    QVERIFY(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // Each section title inside the PDF reads "<caption> за <day>".
    for (const char *title : {"Остатки на начало дня за 05.06.2006", "Движение за день за 05.06.2006",
                              "Утверждение заявок за 05.06.2006"})
        QVERIFY2(printed.contains(QString::fromUtf8(title)), title);
    // The string DBGridEh must appear nowhere: not in the PDF text, not in its metadata and not in
    // the sheet names.
    QVERIFY(!printed.contains("DBGridEh") && !meta.contains("DBGridEh") && !names.join(' ').contains("DBGridEh"));
}

// The approval share as the attached sheet holds it: three allowed and one forbidden payment give
// 3, 1 and 75 %; only forbidden payments give 0, 2 and 0 %. Other branches have no payments that day.
void TestBatchTool::mailReportApprovedShareReadsBack()
{
    // The first two branches by prefix code hold the test payments, each line being "code|name".
    const QStringList plants = rows("select SENDPREFIX, PLANT_NAME from plantlist order by SENDPREFIX limit 2");
    QCOMPARE(plants.size(), 2);
    const QString mixed = plants[0].section('|', 0, 0), forbidden = plants[1].section('|', 0, 0);
    // The day is cleared first, so every run starts from the same six payments.
    QStringList sql{"delete from daydata where PAY_DATA = '2011-03-15'"};
    // As the expected cells show, Flags 0 counts as an allowed payment and 1 as a forbidden one.
    const auto payment = [](const QString &prefix, int npp, int flags) {
        return QString("insert into daydata (PlantPrefix, PAY_DATA, NPP, KOMU, SUBJECT, PAY_SUM, Flags) values (%1, "
                       "'2011-03-15', %2, 'ООО Тест', 'оплата', 100, %3)")
            .arg(SqlQuote(prefix))
            .arg(npp)
            .arg(flags);
    };
    sql << payment(mixed, 1, 0) << payment(mixed, 2, 1) << payment(mixed, 3, 0) << payment(mixed, 4, 0)
        << payment(forbidden, 1, 1) << payment(forbidden, 2, 1);
    TestDb::exec(m_db, sql);

    QTemporaryDir into;
    const QString raw = mailPack("15.03.2011", into.path());
    QVERIFY2(raw.contains("Subject:"), qPrintable(raw));
    const QJsonArray sheets = xlsSheets(into.filePath("quillary-2011-03-15.xls"));
    // The third sheet holds the approval share; each sheet is a [name, rows] pair, so at(1) is its
    // rows.
    QCOMPARE(sheets.size(), 3);
    const QJsonArray share = sheets.at(2).toArray().at(1).toArray();
    QStringList cells;
    for (const QJsonValue &row : share) {
        QStringList line;
        for (const QJsonValue &cell : row.toArray())
            line << (cell.isDouble() ? QString::number(cell.toDouble()) : cell.toString());
        cells << line.join('|');
    }
    // Only the rows starting with either code and a '|' are kept, in sheet order.
    const QStringList branches = cells.filter(QRegularExpression("^(" + mixed + "|" + forbidden + ")\\|"));
    QCOMPARE(branches, (QStringList{mixed + '|' + plants[0].section('|', 1) + "|3|1|75",
                                    forbidden + '|' + plants[1].section('|', 1) + "|0|2|0"}));
    // Exactly two rows end in three integer cells, so no other branch has payments on that day.
    QCOMPARE(cells.filter(QRegularExpression("\\|\\d+\\|\\d+\\|\\d+$")).size(), 2); // no other branch
}

namespace {
// A self-made certificate for 127.0.0.2, made at test time; it is its own CA.
bool makeCertificate(const QString &dir)
{
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                              "-addext", "subjectAltName=IP:127.0.0.2,DNS:localhost", "-keyout",
                              QDir(dir).filePath("key.pem"), "-out", QDir(dir).filePath("cert.pem")});
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
}

void writeFile(const QString &path, const QByteArray &data, QFile::Permissions permissions)
{
    QFile f(path);
    // QVERIFY in this helper returns from the helper, not from the calling test.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.close();
    // Permissions are set after writing, replacing whatever the umask gave the new file.
    QVERIFY(f.setPermissions(permissions));
}
} // namespace

void TestBatchTool::mailReportUsesItsOwnServer_data()
{
    QTest::addColumn<QString>("mode");     // the server: plain, starttls, smtps
    QTest::addColumn<QString>("settings"); // keys of section main besides host and port
    QTest::addColumn<QString>("password"); // QUILLARY_SMTP_PASSWORD; empty: unset
    QTest::addColumn<int>("fileMode");     // the password file's permissions (octal); 0: none
    QTest::addColumn<QString>("error");    // empty: the mail arrives

    // The login rows also name the CA file; rows without ReportSmtpCaFile test a certificate that
    // is not trusted.
    const QString login = "ReportSmtpUser=reporter\r\nReportSmtpCaFile=tls/cert.pem\r\n";
    QTest::newRow("plain, on its own host") << "plain" << "" << "" << 0 << "";
    QTest::newRow("STARTTLS, login from the environment")
        << "starttls" << "ReportSmtpSecurity=starttls\r\n" + login << "Секрет-42" << 0 << "";
    QTest::newRow("SMTPS, login from an owner-only file")
        << "smtps" << "ReportSmtpSecurity=tls\r\nReportSmtpPasswordFile=tls/smtp.pw\r\n" + login << "" << 0600 << "";
    QTest::newRow("certificate not trusted")
        << "starttls" << "ReportSmtpSecurity=starttls\r\nReportSmtpUser=reporter\r\n" << "Секрет-42" << 0
        << "Не удалось отправить письмо";
    QTest::newRow("wrong password") << "starttls" << "ReportSmtpSecurity=starttls\r\n" + login << "Секрет-43" << 0
                                    << "Не удалось отправить письмо";
    // A login over a plain connection is refused before any mail is sent.
    QTest::newRow("login refused without encryption")
        << "plain" << "ReportSmtpUser=reporter\r\n" << "Секрет-42" << 0 << "без шифрования";
    // Mode 0644 lets group and others read the password file, so the tool refuses it.
    QTest::newRow("password file others can read")
        << "smtps" << "ReportSmtpSecurity=tls\r\nReportSmtpPasswordFile=tls/smtp.pw\r\n" + login << "" << 0644
        << "доступен другим";
    // An unknown security value is refused by the name of its key.
    QTest::newRow("unknown security") << "plain" << "ReportSmtpSecurity=ssl3\r\n" << "" << 0 << "ReportSmtpSecurity";
}

// The pack goes to ReportSmtpHost:ReportSmtpPort (the database and the other sink are elsewhere),
// with STARTTLS or SMTPS and a login when asked; the certificate is checked against
// ReportSmtpCaFile; the password never shows in the output or the event log.
void TestBatchTool::mailReportUsesItsOwnServer()
{
    QFETCH(QString, mode);
    QFETCH(QString, settings);
    QFETCH(QString, password);
    QFETCH(int, fileMode);
    QFETCH(QString, error);
    const QString good = "Секрет-42";
    const QString tls = QDir(m_work.path()).filePath("tls");
    QVERIFY(QDir().mkpath(tls));
    // The certificate is made once, and later rows reuse it.
    if (!QFile::exists(QDir(tls).filePath("cert.pem")))
        QVERIFY(makeCertificate(tls));
    // server.pw holds the password the sink accepts, readable by its owner only.
    writeFile(QDir(tls).filePath("server.pw"), good.toUtf8(), QFile::ReadOwner | QFile::WriteOwner);
    // smtp.pw is removed every row, so a file from an earlier row cannot affect this one.
    QFile::remove(QDir(tls).filePath("smtp.pw"));
    if (fileMode) {
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        // Any group or other read bit in fileMode makes the file readable by both: 0644 & 044 =
        // 044 gives a readable file, while 0600 & 044 = 0 keeps it owner-only.
        if (fileMode & 044)
            permissions |= QFile::ReadGroup | QFile::ReadOther;
        // The trailing newline means the tool must drop it before using the password.
        writeFile(QDir(tls).filePath("smtp.pw"), good.toUtf8() + "\n", permissions);
    }

    QTemporaryDir maildir;
    QProcess sink;
    QStringList args{QStringLiteral(QUILLARY_SMTP_SINK), "--host", "127.0.0.2", "--maildir", maildir.path(), "--mode",
                     mode, "--cert", QDir(tls).filePath("cert.pem"), "--key", QDir(tls).filePath("key.pem")};
    // Only the TLS modes get a user and a password file; the plain sink takes none.
    if (mode != "plain")
        args << "--user" << "reporter" << "--password-file" << QDir(tls).filePath("server.pw");
    sink.start("/usr/bin/python3", args);
    // The sink's stdin is closed first; it is killed only if it has not ended within 10 seconds.
    const auto stop = qScopeGuard([&] {
        sink.closeWriteChannel();
        if (!sink.waitForFinished(10000))
            sink.kill();
        sink.waitForFinished(10000);
    });
    QString ready;
    // The sink prints "ready <port>" once it listens, and the port is its second word.
    while (!ready.contains('\n') && sink.waitForReadyRead(60000))
        ready += QString::fromLatin1(sink.readAllStandardOutput());
    QVERIFY2(ready.startsWith("ready "), qPrintable(ready + sink.readAllStandardError()));
    const int port = ready.section(' ', 1).trimmed().toInt();

    // SmtpPort still names the test mailbox while ReportSmtpHost and ReportSmtpPort point at the
    // sink. Any mail found in the shared mailbox would show the wrong server was used.
    writeIni(TestMailbox::port(), QString("ReportSmtpHost=127.0.0.2\r\nReportSmtpPort=%1\r\n").arg(port) + settings);
    const auto restore = qScopeGuard([this] { writeIni(TestMailbox::port()); });
    const QString to = "own-" + QUuid::createUuid().toString(QUuid::Id128) + "@example.com";
    QProcessEnvironment env = environment(viewer(), QString::fromLatin1(LoginFixture::password()));
    // An inherited QUILLARY_SMTP_PASSWORD is removed, so only rows that name one set it.
    env.remove("QUILLARY_SMTP_PASSWORD");
    if (!password.isEmpty())
        env.insert("QUILLARY_SMTP_PASSWORD", password);
    const Run r = runWith({"mail-report", "--to", to, "--day", "05.06.2006"}, env, m_work.path(), QByteArray());
    const QString &out = r.out;
    const QString &err = r.err;

    const int arrived = TestMailbox::messagesContaining(maildir.path(), to).size();
    QCOMPARE(TestMailbox::messagesContaining(TestMailbox::directory(), to).size(), 0);
    if (error.isEmpty()) {
        QVERIFY2(r.exitCode == 0, qPrintable(err));
        QCOMPARE(arrived, 1);
    } else {
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(err.count('\n') == 1 && err.contains(error), qPrintable(err));
        QCOMPARE(arrived, 0);
    }
    // Neither the right nor the wrong password may appear in stdout, in stderr or in any WorkLog
    // message, whether the row succeeds or fails.
    for (const QString &secret : {good, QString("Секрет-43")}) {
        QVERIFY(!out.contains(secret) && !err.contains(secret));
        QCOMPARE(count("select count(*) from WorkLog where Message like " + SqlQuote("%" + secret + "%")), 0);
    }
}

void TestBatchTool::versionIsPrinted()
{
    const Run r = run({"--version"}, QString(), QString());
    QCOMPARE(r.exitCode, 0);
    // stdout must be exactly one line: the program name and a dotted version of two or more
    // numbers.
    QVERIFY2(QRegularExpression("^quillary-batch \\d+\\.\\d+(\\.\\d+)*\n$").match(r.out).hasMatch(), qPrintable(r.out));
    QCOMPARE(r.err, QString());
}

void TestBatchTool::configNamesTheFolderOrFile_data()
{
    QTest::addColumn<bool>("file");
    QTest::newRow("folder") << false;
    QTest::newRow("file") << true;
}

// Run from another folder (one without a configuration): --config points at the work folder.
void TestBatchTool::configNamesTheFolderOrFile()
{
    QFETCH(bool, file);
    QTemporaryDir elsewhere;
    // --config is given either the work folder or the INI file inside it.
    const QString config = file ? QDir(m_work.path()).filePath("Quillary.INI") : m_work.path();
    const Run r = run({"budmonth", "--year", "2006", "--month", "3", "--config", config}, svc(),
                      LoginFixture::password(), elsewhere.path());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The working folder stays empty: the tool writes no configuration or other file there.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestBatchTool::passwordFromFileOrInput_data()
{
    QTest::addColumn<int>("fileMode"); // 0: no file, the password on standard input
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("file 600") << 0600 << 0 << "";
    QTest::newRow("file 400") << 0400 << 0 << "";
    // 0640 lets the group read the file and 0604 lets others read it; either way the tool refuses
    // it with code 3.
    QTest::newRow("file 640") << 0640 << 3 << "доступен другим пользователям";
    QTest::newRow("file 604") << 0604 << 3 << "доступен другим пользователям";
    QTest::newRow("standard input") << 0 << 0 << "";
}

void TestBatchTool::passwordFromFileOrInput()
{
    QFETCH(int, fileMode);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // QUILLARY_PASSWORD is removed, so the password can only come from the file or from stdin.
    QProcessEnvironment env = environment(svc(), QString());
    QByteArray input = QByteArray(LoginFixture::password()) + "\n";
    if (fileMode) {
        const QString path = QDir(dir.path()).filePath("password");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(input);
        file.close();
        // chmod sets the exact mode bits named in the row.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)), 0);
        env.insert("QUILLARY_PASSWORD_FILE", path);
        // With a file, input becomes null and stdin is the null device, so the password exists
        // only in the file.
        input = QByteArray();
    }
    const Run r = runWith({"budmonth", "--year", "2006", "--month", "3"}, env, m_work.path(), input);
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode == 0)
        QCOMPARE(r.err, QString());
    else
        QVERIFY2(r.err.count('\n') == 1 && r.err.contains(message), qPrintable(r.err));
    // Whatever the outcome, the password must never be echoed to stderr.
    QVERIFY(!r.err.contains(QString::fromLatin1(LoginFixture::password())));
}

void TestBatchTool::outDashWritesToStandardOutput_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << "csv";
    QTest::newRow("txt") << "txt";
    QTest::newRow("htm") << "htm";
}

void TestBatchTool::outDashWritesToStandardOutput()
{
    QFETCH(QString, format);
    // An --out of "-" sends the chosen format to stdout.
    const Run r = run({"export", "day-movement", "--day", "05.06.2006", "--out", "-", "--format", format}, viewer());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.err, QString());
    MoneyMove move(&m_c);
    move.RefreshMoneyMove(QDate(2006, 6, 5));
    const DataSet &set = *move.SQLClientDataSetPayIncome();
    QVERIFY(set.rowCount() > 3);
    for (int row = 0; row < set.rowCount(); ++row) {
        const QString name = set.value(row, "PlantName").toString().trimmed();
        // For htm the branch names are expected HTML-escaped, for csv and txt as they are.
        QVERIFY2(r.out.contains(format == "htm" ? name.toHtmlEscaped() : name), qPrintable(name));
    }
    // No file literally named "-" may appear in the work folder.
    QVERIFY(!QFile::exists(QDir(m_work.path()).filePath("-")));
}

void TestBatchTool::dryRunWritesNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("exitCode");
    // said is looked for on stdout when the run succeeds, and in the one error line when it fails.
    QTest::addColumn<QString>("said"); // on stdout, or the error line

    QTest::newRow("export") << QStringList{"export", "budget", "--day", "yesterday", "--out", "dry.pdf", "--dry-run"} << svc()
                            << 0 << "dry.pdf";
    // --dry-run is accepted before the command as well as after it; the budmonth summary names the
    // month as "02.2006".
    QTest::newRow("budmonth") << QStringList{"--dry-run", "budmonth", "--year", "2006", "--month", "2"} << svc() << 0
                              << "02.2006";
    QTest::newRow("mail-report") << QStringList{"mail-report", "--dry-run", "--to", "dry@example.com", "--day", "today"}
                                 << viewer() << 0 << "dry@example.com";
    QTest::newRow("no right") << QStringList{"budmonth", "--year", "2006", "--month", "2", "--dry-run"} << viewer() << 4
                              << "запрещен";
    QTest::newRow("wrong password") << QStringList{"budmonth", "--year", "2006", "--month", "2", "--dry-run"} << "qtbx_nobody"
                                    << 3 << "неверное имя пользователя или пароль";
}

// --dry-run logs in and checks the right, says what it would do and writes no file, no
// computation and no mail.
void TestBatchTool::dryRunWritesNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QString, user);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    // February 2006 is deleted first, so any budmonth write would show as a non-zero count
    // afterwards.
    m_c.execute("delete from bud_month where BudYear = 2006 and BudMonth = 2");
    const int mails = count("select count(*) from WorkLog where Message like 'Mail to: dry@%'");
    const Run r = run(args, user);
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode == 0) {
        // A successful dry run prints exactly one line on stdout and nothing on stderr.
        QVERIFY2(r.out.count('\n') == 1 && r.out.contains(said), qPrintable(r.out));
        QCOMPARE(r.err, QString());
    } else {
        QVERIFY2(r.err.count('\n') == 1 && r.err.contains(said), qPrintable(r.err));
    }
    QVERIFY(!QFile::exists(QDir(m_work.path()).filePath("dry.pdf")));
    QCOMPARE(count("select count(*) from bud_month where BudYear = 2006 and BudMonth = 2"), 0);
    QCOMPARE(count("select count(*) from WorkLog where Message like 'Mail to: dry@%'"), mails);
}

void TestBatchTool::verboseSummary()
{
    const QString file = QDir(m_work.path()).filePath("verbose.csv");
    const Run r = run({"export", "day-movement", "--day", "05.06.2006", "--out", file, "--verbose"}, viewer());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    MoneyMove move(&m_c);
    move.RefreshMoneyMove(QDate(2006, 6, 5));
    // One stderr line must hold the file path, a row count equal to the MoneyMove rows for that
    // day, and a time with one decimal and either "." or "," as separator.
    QVERIFY2(r.err.count('\n') == 1 && r.err.contains(file)
                 && r.err.contains(QString("строк: %1").arg(move.SQLClientDataSetPayIncome()->rowCount()))
                 && QRegularExpression("время: \\d+[.,]\\d с").match(r.err).hasMatch(),
             qPrintable(r.err));
    QCOMPARE(r.out, QString());
}

void TestBatchTool::linksNoWidgets()
{
    QProcess ldd;
    ldd.start("ldd", {QStringLiteral(QUILLARY_BATCH_BINARY)});
    QVERIFY(ldd.waitForFinished(30000));
    const QString libs = QString::fromUtf8(ldd.readAllStandardOutput());
    // The binary must load Qt Core and none of the Widgets, PrintSupport or Charts libraries.
    QVERIFY(libs.contains("libQt6Core"));
    QVERIFY(!libs.contains("libQt6Widgets"));
    QVERIFY(!libs.contains("libQt6PrintSupport"));
    QVERIFY(!libs.contains("libQt6Charts"));
}

void TestBatchTool::configurationIsLeftAsItWas()
{
    const QString path = QDir(m_work.path()).filePath("Quillary.INI");
    QFile ini(path);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray before = ini.readAll();
    ini.close();
    const Run r = run({"budmonth", "--year", "2006", "--month", "3", "--branch", "AL"}, svc());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The INI must be byte-for-byte the same after a successful run.
    QCOMPARE(ini.readAll(), before);
    ini.close();

    // A folder without a configuration gets none.
    QTemporaryDir empty;
    // With no configuration the run fails with code 3, and the folder stays empty.
    QCOMPARE(run({"budmonth", "--year", "2006", "--month", "3"}, svc(), LoginFixture::password(), empty.path()).exitCode, 3);
    QCOMPARE(QDir(empty.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

QTEST_GUILESS_MAIN(TestBatchTool)
#include "tst_batchtool.moc"
