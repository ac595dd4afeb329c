/*
 * Tests the shell logic that runs without a database server, using Qt Test's data-driven style,
 * where each _data function adds rows that the matching test reads with QFETCH. Each settings test
 * writes an INI file into its own QTemporaryDir through writeFile and reads it back through
 * LocalConfig, so no test sees another's files. The update tests pass a starter lambda that
 * records the program and working directory instead of launching anything, except one test that
 * really runs a shell-script updater. The remaining tests call plain functions: release
 * comparison, name initials, the delete-day action rule and grid layout save and restore.
 */
#include "data/IniFile.h"
#include "shell/ActionRules.h"
#include "shell/GridLayoutRegistry.h"
#include "shell/LocalConfig.h"
#include "shell/ReleaseVersion.h"
#include "shell/Session.h"
#include "shell/UpdateChecker.h"
#include "shell/UserFio.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The shell's logic that needs no server: settings, releases, the update check, names and rules.
class TestShellLogic : public QObject
{
    Q_OBJECT
private slots:
    void mainSectionDefaults();
    void mainSectionValues();
    void mainOkpoMustBeANumber_data();
    void mainOkpoMustBeANumber();
    void connectionSection();
    void defaultUserNameKeepsOtherLines();
    void releaseComparison_data();
    void releaseComparison();
    void updateCheck_data();
    void updateCheck();
    void updaterRunsDetachedInWorkingDirectory();
    void userFio_data();
    void userFio();
    void deleteDayRule_data();
    void deleteDayRule();
    void gridLayoutsRestoreOnRegistration();

private:
    // Writes content to path, truncating any existing file, and returns the path so a caller can
    // create and name a file in one expression. If the file cannot be opened, qFatal aborts the
    // whole run, since every later check would be meaningless.
    static QString writeFile(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(content);
        return path;
    }
};

// With no config file in the directory, readMain must fill every field with built-in defaults. The
// title check shows the name and the version text joined as "name (version)".
void TestShellLogic::mainSectionDefaults()
{
    QTemporaryDir dir;
    CompanySettings s;
    LocalConfig(LocalConfig::pathIn(dir.path())).readMain(s);
    QCOMPARE(s.CorpName, QString("ОАО \"Колобра\""));
    QCOMPARE(s.StdPlantName, QString("Хлебокомбинат"));
    QCOMPARE(s.AllPlantsStr, QString("Все хлебокомбинаты"));
    QCOMPARE(s.MainOKPO, QString("305012"));
    QCOMPARE(s.UpdatePath, QString());
    QCOMPARE(s.VersionText, QString("2.33"));
    QCOMPARE(s.HelpHost, QString("localhost"));
    QCOMPARE(ReleaseVersion::applicationTitle(s.CorpName, s.VersionText),
             QString("Реестр платежей ОАО \"Колобра\" (2.33)"));
}

void TestShellLogic::mainSectionValues()
{
    QTemporaryDir dir;
    const QString longName = QString(120, QChar(u'Ж'));
    const QString longPath = QString(1100, QLatin1Char('p'));
    // CRLF line endings, a 120-character name and an 1100-character path test the length caps: the
    // name comes back cut to 99 characters and the path to 1019. The CorpName under [MySQL] must
    // not leak into the main section.
    writeFile(LocalConfig::pathIn(dir.path()),
              ("[Main]\r\nCorpName=" + longName + "\r\nStdPlantName=Завод\r\nVersionHigh=2\r\nVersionLo=5\r\n"
               "UpdatePath=" + longPath + "\r\nHelpHost=help.kolobra:8080\r\n[MySQL]\r\nCorpName=ignored\r\n")
                  .toUtf8());
    CompanySettings s;
    LocalConfig(LocalConfig::pathIn(dir.path())).readMain(s);
    QCOMPARE(s.CorpName, QString(99, QChar(u'Ж')));
    QCOMPARE(s.StdPlantName, QString("Завод"));
    QCOMPARE(s.AllPlantsStr, QString("Все хлебокомбинаты"));
    QCOMPARE(s.UpdatePath.size(), 1019);
    QCOMPARE(s.HelpHost, QString("help.kolobra:8080"));
    // Shown as 2.5 though compared as 2.005.
    QCOMPARE(s.VersionText, QString("2.5"));
    QVERIFY(ReleaseVersion::applicationTitle(s.CorpName, s.VersionText).endsWith("(2.5)"));
}

// Only a value made of digits, once surrounding blanks are trimmed, is kept. Letters, punctuation
// such as "1) OR (1=1", an empty value or a missing key all fall back to the default 305012.
void TestShellLogic::mainOkpoMustBeANumber_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("digits") << "MainOKPO=123456" << "123456";
    QTest::newRow("blanks around") << "MainOKPO=  777 " << "777";
    QTest::newRow("letters") << "MainOKPO=12ab" << "305012";
    QTest::newRow("injection") << "MainOKPO=1) OR (1=1" << "305012";
    QTest::newRow("empty") << "MainOKPO=" << "305012";
    QTest::newRow("missing") << "CorpName=X" << "305012";
}

void TestShellLogic::mainOkpoMustBeANumber()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // The section is written as lower-case "[main]" here, while mainSectionValues used "[Main]",
    // so section lookup is expected to ignore case.
    writeFile(LocalConfig::pathIn(dir.path()), ("[main]\n" + line + "\n").toUtf8());
    CompanySettings s;
    LocalConfig(LocalConfig::pathIn(dir.path())).readMain(s);
    QCOMPARE(s.MainOKPO, expected);
}

void TestShellLogic::connectionSection()
{
    QTemporaryDir dir;
    const QString path = LocalConfig::pathIn(dir.path());
    // HostName is preset so the test can show that readConnection overwrites it even when the file
    // is absent.
    Session session;
    session.HostName = "previous";
    LocalConfig(path).readConnection(session);
    // Without CompName the host is empty, not the one of an earlier login.
    QCOMPARE(session.HostName, QString());
    // With no file the other fields take defaults: server version 4, RPadSize 15 and port 3306.
    QCOMPARE(session.ServerVersion, 4);
    QCOMPARE(session.RPadSize, 15);
    QCOMPARE(session.Port, 3306);

    // The same session object is read again, so these checks prove that values from the file
    // replace the defaults left by the first read.
    writeFile(path, "[MySQL]\nCompName=db.kolobra\nVersion=5\nRPadSize=20\nPort=3399\nDefaultUserName=ivanov\n");
    LocalConfig(path).readConnection(session);
    QCOMPARE(session.HostName, QString("db.kolobra"));
    QCOMPARE(session.ServerVersion, 5);
    QCOMPARE(session.RPadSize, 20);
    QCOMPARE(session.Port, 3399);
    QCOMPARE(LocalConfig(path).defaultUserName(), QString("ivanov"));
}

void TestShellLogic::defaultUserNameKeepsOtherLines()
{
    QTemporaryDir dir;
    const QString path = writeFile(LocalConfig::pathIn(dir.path()),
                                   "[main]\r\nCorpName=ОАО \"Колобра\"\r\nUpdatePath=\\\\srv\\upd,new\r\n"
                                   "[MySQL]\r\nCompName=db\r\nDefaultUserName=old\r\n");
    // The new value contains an apostrophe, and the file already holds quotes, backslashes and a
    // comma. The reads that follow check that rewriting one key in [MySQL] returns these other
    // values unchanged.
    QVERIFY(LocalConfig(path).writeDefaultUserName("new'name"));
    QCOMPARE(LocalConfig(path).defaultUserName(), QString("new'name"));
    const IniFile ini(path);
    QCOMPARE(ini.readString("main", "CorpName", ""), QString("ОАО \"Колобра\""));
    QCOMPARE(ini.readString("main", "UpdatePath", ""), QString("\\\\srv\\upd,new"));
    QCOMPARE(ini.readString("MySQL", "CompName", ""), QString("db"));
}

// The rows are consistent with comparing high * 1000 + lo: 3.0 beats 2.999, 2.1000 equals 3.0, and
// 2.5 is stored as lo 5, so 2.33 is newer. An equal release is never newer, so it never triggers
// an update.
void TestShellLogic::releaseComparison_data()
{
    QTest::addColumn<int>("candidateHigh");
    QTest::addColumn<int>("candidateLo");
    QTest::addColumn<int>("installedHigh");
    QTest::addColumn<int>("installedLo");
    QTest::addColumn<bool>("newer");
    QTest::newRow("same") << 2 << 33 << 2 << 33 << false;
    QTest::newRow("next minor") << 2 << 34 << 2 << 33 << true;
    QTest::newRow("older") << 2 << 32 << 2 << 33 << false;
    QTest::newRow("3.000 over 2.999") << 3 << 0 << 2 << 999 << true;
    QTest::newRow("2.033 over 2.005 (shown 2.5)") << 2 << 33 << 2 << 5 << true;
    QTest::newRow("2.004 under 2.005") << 2 << 4 << 2 << 5 << false;
    QTest::newRow("2.1000 equals 3.0") << 2 << 1000 << 3 << 0 << false;
}

void TestShellLogic::releaseComparison()
{
    QFETCH(int, candidateHigh);
    QFETCH(int, candidateLo);
    QFETCH(int, installedHigh);
    QFETCH(int, installedLo);
    QFETCH(bool, newer);
    QCOMPARE(ReleaseVersion::isNewer(candidateHigh, candidateLo, installedHigh, installedLo), newer);
}

// Each row gives the descriptor content, the installed release, the updater state and whether the
// path ends in a slash. The last column says whether the updater must be launched; it is true only
// when the descriptor is newer and the updater exists and is executable.
void TestShellLogic::updateCheck_data()
{
    QTest::addColumn<QByteArray>("descriptor"); // empty: no descriptor file
    QTest::addColumn<int>("installedHigh");
    QTest::addColumn<int>("installedLo");
    QTest::addColumn<int>("updater"); // 0 none, 1 executable, 2 not executable
    QTest::addColumn<bool>("trailingSlash");
    QTest::addColumn<bool>("started");
    QTest::newRow("same release") << QByteArray("[main]\nVersionHigh=2\nVersionLo=33\n") << 2 << 33 << 1 << false << false;
    QTest::newRow("newer release") << QByteArray("[main]\nVersionHigh=2\nVersionLo=34\n") << 2 << 33 << 1 << false << true;
    QTest::newRow("newer, path with slash") << QByteArray("[Main]\nVersionHigh=2\nVersionLo=34\n") << 2 << 33 << 1 << true << true;
    QTest::newRow("newer, updater missing") << QByteArray("[main]\nVersionHigh=2\nVersionLo=34\n") << 2 << 33 << 0 << false << false;
    QTest::newRow("newer, updater not executable") << QByteArray("[main]\nVersionHigh=2\nVersionLo=34\n") << 2 << 33 << 2 << false << false;
    QTest::newRow("3.0 over 2.999") << QByteArray("[main]\nVersionHigh=3\nVersionLo=0\n") << 2 << 999 << 1 << false << true;
    QTest::newRow("no descriptor") << QByteArray() << 2 << 33 << 1 << false << false;
    QTest::newRow("descriptor without minor") << QByteArray("[main]\nVersionHigh=2\n") << 2 << 33 << 1 << false << false;
}

void TestShellLogic::updateCheck()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(int, installedHigh);
    QFETCH(int, installedLo);
    QFETCH(int, updater);
    QFETCH(bool, trailingSlash);
    QFETCH(bool, started);
    QTemporaryDir folder;
    if (!descriptor.isEmpty())
        writeFile(folder.filePath("Quillary.INI"), descriptor);
    // For updater state 2 the file is written without the execute bit, so CheckForUpdate must
    // check permissions, not just whether the file exists.
    if (updater) {
        const QString exe = writeFile(folder.filePath("updater.EXE"), "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(exe, updater == 1 ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                               : QFile::ReadOwner | QFile::WriteOwner);
    }
    QStringList calls;
    // Records both arguments and reports success, standing in for a real launch. The list stays
    // empty when CheckForUpdate decides not to start anything.
    const auto starter = [&](const QString &program, const QString &workingDir) {
        calls << program << workingDir;
        return true;
    };
    // Even with a trailing slash, the expected program path has a single separator, so
    // CheckForUpdate must join the folder and file name cleanly.
    const QString path = folder.path() + (trailingSlash ? "/" : "");
    QCOMPARE(UpdateChecker::CheckForUpdate(path, installedHigh, installedLo, "/work/dir", starter), started);
    if (started)
        QCOMPARE(calls, QStringList({folder.filePath("updater.EXE"), "/work/dir"}));
    else
        QVERIFY(calls.isEmpty());
    // No update path: no check at all.
    QVERIFY(!UpdateChecker::CheckForUpdate(QString(), installedHigh, installedLo, "/work/dir", starter));
}

// The only test that starts a real process. The script writes its current directory to a temporary
// file and then renames it, so the marker appears only once it is complete. QTRY_VERIFY polls
// because the updater runs detached and CheckForUpdate returns before it finishes.
void TestShellLogic::updaterRunsDetachedInWorkingDirectory()
{
    QTemporaryDir folder;
    QTemporaryDir work;
    writeFile(folder.filePath("Quillary.INI"), "[main]\nVersionHigh=2\nVersionLo=34\n");
    const QString marker = work.filePath("ran-in");
    const QString exe = writeFile(folder.filePath("updater.EXE"),
                                  ("#!/bin/sh\npwd > " + marker + ".tmp && mv " + marker + ".tmp " + marker + "\n").toUtf8());
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(UpdateChecker::CheckForUpdate(folder.path(), 2, 33, work.path()));
    QTRY_VERIFY(QFile::exists(marker));
    QFile f(marker);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The canonical form is compared so that a temporary directory reached through a symlink still
    // matches the directory the script reports.
    QCOMPARE(QString::fromLocal8Bit(f.readAll()).trimmed(), QFileInfo(work.path()).canonicalFilePath());
}

// The expected result is the family name, then the first letter of the first name and of the
// patronymic, each followed by a dot. An empty part leaves only its dot, so with no names the
// result ends in "..".
void TestShellLogic::userFio_data()
{
    QTest::addColumn<QString>("fam");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("otch");
    QTest::addColumn<QString>("fio");
    QTest::newRow("full") << "Иванов" << "Петр" << "Сидорович" << "Иванов П.С.";
    QTest::newRow("one-letter name") << "Иванов" << "П" << "Сидорович" << "Иванов П.С.";
    QTest::newRow("empty patronymic") << "Иванов" << "П" << "" << "Иванов П..";
    QTest::newRow("no names") << "Иванов" << "" << "" << "Иванов ..";
}

void TestShellLogic::userFio()
{
    QFETCH(QString, fam);
    QFETCH(QString, name);
    QFETCH(QString, otch);
    QFETCH(QString, fio);
    QCOMPARE(UserFio::build(fam, name, otch), fio);
}

// DeleteDay is enabled only when the user has EditPayData, a branch prefix is selected (empty
// means all branches) and the current day is valid and no earlier than 1 January 2000. Each row
// breaks one of these conditions, or sits on the 2000 boundary.
void TestShellLogic::deleteDayRule_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("all three") << true << "AL" << QDate(2008, 3, 5) << true;
    QTest::newRow("first day of 2000") << true << "AL" << QDate(2000, 1, 1) << true;
    QTest::newRow("before 2000") << true << "AL" << QDate(1999, 12, 31) << false;
    QTest::newRow("no day") << true << "AL" << QDate() << false;
    QTest::newRow("all branches") << true << "" << QDate(2008, 3, 5) << false;
    QTest::newRow("no right") << false << "AL" << QDate(2008, 3, 5) << false;
}

void TestShellLogic::deleteDayRule()
{
    QFETCH(bool, edit);
    QFETCH(QString, prefix);
    QFETCH(QDate, day);
    QFETCH(bool, enabled);
    Session s;
    s.rights.EditPayData = edit;
    s.CurrentPlantPrefix = prefix;
    s.CurrentDay = day;
    QCOMPARE(ActionRules::enabled(ActionRule::DeleteDay, s), enabled);
    // When DeleteDay is disabled it is hidden rather than shown greyed out.
    QVERIFY(ActionRules::hiddenWhenDisabled(ActionRule::DeleteDay));
}

void TestShellLogic::gridLayoutsRestoreOnRegistration()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("cfg/Quillary.INI");
    int stored = 0;
    int restored = -1;
    {
        GridLayoutRegistry reg(file);
        // No file yet: nothing is restored.
        reg.add("DBGridEhStartMoney", [&](IniFile &ini, const QString &section) { ini.writeInteger(section, "W", stored); },
                [&](const IniFile &ini, const QString &section) { restored = ini.readInteger(section, "W", -2); });
        // Restored stays at -1 rather than the reader's fallback of -2, which shows the restore
        // callback was not called at all when the file is missing.
        QCOMPARE(restored, -1);
        // The store lambda captures stored by reference, so the value set here, after add, is what
        // saveAll writes.
        stored = 141;
        QVERIFY(reg.saveAll()); // makes the folder
    }
    IniFile ini(file);
    // This key is written between the save and the second registration, to check that registering
    // again neither rewrites nor drops other sections.
    ini.writeString("Other", "Kept", "1");
    GridLayoutRegistry reg(file);
    // A null store callback is accepted, and registering still restores the saved width at once.
    reg.add("DBGridEhStartMoney", nullptr, [&](const IniFile &f, const QString &section) { restored = f.readInteger(section, "W", -2); });
    QCOMPARE(restored, 141);
    QCOMPARE(IniFile(file).readString("Other", "Kept", ""), QString("1"));
}

// Runs the tests under a QCoreApplication, since nothing here needs a GUI. The moc include is
// required because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestShellLogic)
#include "tst_shelllogic.moc"
