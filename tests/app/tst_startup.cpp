/*
 * Each test drives Startup::run() with options that point at a fresh temporary working directory,
 * set settleMs to zero, leave out the message loop and record each program launch instead of
 * running it. A test writes whatever Quillary.INI files it needs, runs the sequence, then checks
 * the return code, the splash progress history, the order of created windows, the title and the
 * recorded messages. init gives every test its own directory, message recorder and launch list.
 * cleanup drops windows registered through Startup::registerWindow and the modal hook, so one
 * test's extra windows and dialog answers never reach the next.
 */
#include "../shell/RecordingMessages.h"
#include "app/ui/FeatureWindows.h"
#include "app/ui/Startup.h"
#include "data/SqlError.h"
#include "help/ui/TFormAbout.h"
#include "help/ui/TFormSplash.h"
#include "shell/ErrorDisplay.h"
#include "shell/Session.h"
#include "shell/ui/RightsView.h"
#include "shell/ui/ModalRunner.h"
#include "shell/ui/TFormMain.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The start-up sequence: configuration, update check, title, windows and the message loop.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startsWithoutConfiguration();
    void updateCheck_data();
    void updateCheck();
    void registeredWindowsAtTheirPlace();
    void rightsTableNamesOnlyExistingControls();
    void companyNameShownAsWritten();
    void errorsEndTheStartUpWithZero_data();
    void errorsEndTheStartUpWithZero();
    void helpAndAboutActions();
    void messageLoopEndsWhenTheMainWindowCloses();

private:
    Startup::Options options() const;
    // Overwrites any existing file, and ends the whole test run if the file cannot be opened.
    static void write(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(text);
    }

    // Replaced in init, so each test starts with an empty working directory and no local ini.
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<RecordingMessages> m_messages;
    // The starter appends the program and then its directory, so each launch adds two entries.
    QStringList m_started;
};

void TestStartup::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestStartup::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    m_messages = std::make_unique<RecordingMessages>();
    m_started.clear();
}

void TestStartup::cleanup()
{
    // registerWindow is called on the class rather than on a Startup object, so registrations
    // outlive each test's Startup; clearing them here keeps one test's windows out of the next.
    Startup::clearRegisteredWindows();
    ModalRunner::setHook(nullptr);
    m_messages.reset();
}

Startup::Options TestStartup::options() const
{
    Startup::Options o;
    o.workingDirectory = m_work->path();
    o.settleMs = 0;
    // run() returns once start-up is done; only messageLoopEndsWhenTheMainWindowCloses turns the
    // loop on.
    o.runMessageLoop = false;
    // Records the launch request and reports success without starting anything; const_cast is
    // needed because options() is const.
    o.starter = [this](const QString &program, const QString &dir) {
        const_cast<TestStartup *>(this)->m_started << program << dir;
        return true;
    };
    return o;
}

// With no ini file in the working directory the defaults apply: release 2.33, the built-in company
// name and MainOKPO 305012.
void TestStartup::startsWithoutConfiguration()
{
    Startup startup(options());
    QCOMPARE(startup.run(), 0);
    QVERIFY(!startup.updaterStarted());
    QCOMPARE(startup.applicationTitle(), QString("Реестр платежей ОАО \"Колобра\" (2.33)"));
    QCOMPARE(ErrorDisplay::title(), startup.applicationTitle());
    // Three steps of 3, 7 and 11, then every 4 from 15 to 71, which is fifteen more values and
    // eighteen in all.
    QList<int> progress{3, 7, 11};
    for (int v = 15; v <= 71; v += 4)
        progress << v;
    QCOMPARE(startup.progressHistory(), progress);
    QCOMPARE(startup.FormSplash()->ProgressBar1()->value(), 71);
    QCOMPARE(startup.FormSplash()->LabelAppName()->text(), QString("Реестр платежей ОАО \"Колобра\""));
    QCOMPARE(startup.FormSplash()->LabelStatus()->text(), QString("Подготовка к запуску"));
    QVERIFY(!startup.FormSplash()->isVisible());
    QCOMPARE(startup.createdWindows(),
             (QStringList{"TFormMain", "TDataModuleMySQL", "TFormPassword", "TFormDateSelect", "TFormAbout",
                          "TFormHelp", "TFormWait", "TFormBudgetInterval"}));
    TFormMain *main = startup.FormMain();
    QVERIFY(main);
    QCOMPARE(main->dataModule(), startup.DataModuleMySQL());
    QCOMPARE(main->session().settings.MainOKPO, QString("305012"));
    QCOMPARE(main->session().AllUnitsCaption, QString("Все подразделения ОАО \"Колобра\""));
    QCOMPARE(main->windowIconText(), startup.applicationTitle());
    QCOMPARE(main->LocalIniPath(), QDir(m_work->path()).filePath("Quillary.INI"));
    QVERIFY(m_started.isEmpty());
    QVERIFY(m_messages->shown.isEmpty());
}

void TestStartup::updateCheck_data()
{
    QTest::addColumn<QByteArray>("installed"); // the local [main] lines besides UpdatePath
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<bool>("updater");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("delimiter"); // written after the folder in UpdatePath
    // The trailing space lets a row's title be written as corp + "(2.33)".
    const QString corp = "Реестр платежей ОАО \"Колобра\" ";
    QTest::newRow("same release") << QByteArray() << QByteArray("VersionHigh=2\nVersionLo=33\n") << true << false
                                  << corp + "(2.33)" << QByteArray();
    QTest::newRow("2.34 over 2.33") << QByteArray() << QByteArray("VersionHigh=2\nVersionLo=34\n") << true << true
                                    << QString() << QByteArray();
    QTest::newRow("2.34, updater missing") << QByteArray() << QByteArray("VersionHigh=2\nVersionLo=34\n") << false
                                           << false << corp + "(2.33)" << QByteArray();
    // A higher VersionHigh wins even when the installed VersionLo is larger.
    QTest::newRow("3.0 over 2.999") << QByteArray("VersionHigh=2\nVersionLo=999\n")
                                    << QByteArray("VersionHigh=3\nVersionLo=0\n") << true << true << QString() << QByteArray();
    // Release 2 / 5 is shown as 2.5 and compared as 2.005.
    QTest::newRow("2.033 over 2.005") << QByteArray("VersionLo=5\n") << QByteArray("VersionHigh=2\nVersionLo=33\n")
                                      << true << true << QString() << QByteArray();
    // The installed file gives only VersionLo=5, so VersionHigh keeps its default of 2; 4 is below
    // 5, so nothing starts and the title shows the installed 2.5.
    QTest::newRow("2.004 under 2.005") << QByteArray("VersionLo=5\n") << QByteArray("VersionHigh=2\nVersionLo=4\n")
                                       << true << false << corp + "(2.5)" << QByteArray();
    // A trailing separator after the folder must still lead to folder/updater.EXE, since the
    // launch is compared with folder.filePath.
    QTest::newRow("folder ending in a slash") << QByteArray() << QByteArray("VersionHigh=2\nVersionLo=34\n") << true
                                              << true << QString() << QByteArray("/");
    QTest::newRow("folder ending in a backslash") << QByteArray() << QByteArray("VersionHigh=2\nVersionLo=34\n")
                                                  << true << true << QString() << QByteArray("\\");
}

void TestStartup::updateCheck()
{
    QFETCH(QByteArray, installed);
    QFETCH(QByteArray, descriptor);
    QFETCH(bool, updater);
    QFETCH(bool, started);
    QFETCH(QString, title);
    QFETCH(QByteArray, delimiter);
    QTemporaryDir folder;
    // The update folder holds the release descriptor that run() compares with the installed
    // release.
    write(folder.filePath("Quillary.INI"), "[main]\n" + descriptor);
    if (updater) {
        // The file is made executable by its owner; the row without it shows that a newer release
        // alone starts nothing.
        write(folder.filePath("updater.EXE"), "#!/bin/sh\n");
        QFile::setPermissions(folder.filePath("updater.EXE"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The delimiter goes right after the folder, and the row's installed release lines follow
    // UpdatePath.
    write(QDir(m_work->path()).filePath("Quillary.INI"), "[main]\nUpdatePath=" + folder.path().toUtf8() + delimiter + "\n" + installed);

    Startup startup(options());
    QCOMPARE(startup.run(), 0);
    QCOMPARE(startup.updaterStarted(), started);
    if (started) {
        // The updater runs in the program's working directory, and the program ends before any window.
        QCOMPARE(m_started, (QStringList{folder.filePath("updater.EXE"), m_work->path()}));
        // Start-up stops after its first progress step once the updater is launched.
        QCOMPARE(startup.progressHistory(), QList<int>{3});
        QVERIFY(!startup.FormMain());
        QVERIFY(startup.createdWindows().isEmpty());
        QVERIFY(!startup.FormSplash()->isVisible());
    } else {
        QVERIFY(m_started.isEmpty());
        QVERIFY(startup.FormMain());
        QCOMPARE(startup.applicationTitle(), title);
        // Without an update the sequence runs to its last progress step of 71.
        QCOMPARE(startup.progressHistory().last(), 71);
    }
}

// Every control the rights table names exists once the program's features are installed: a
// renamed control would otherwise keep its designed state for every user.
void TestStartup::rightsTableNamesOnlyExistingControls()
{
    // Installs the feature tabs first, so the rights table is checked against the full window.
    RegisterFeatureWindows();
    Startup startup(options());
    QCOMPARE(startup.run(), 0);
    TFormMain *form = startup.FormMain();
    QVERIFY(form);
    // For a default Session, apply is expected to return an empty list; the loop then looks up
    // each name the table gives.
    QCOMPARE(RightsView::apply(form, form->PageControl1(), Session()), QStringList());
    for (const QString &name : RightsView::objectNames())
        QVERIFY2(form->findChild<QWidget *>(name), qPrintable(name));
}

// The company name comes from the ini file: every label that shows it shows it as written.
void TestStartup::companyNameShownAsWritten()
{
    // Markup, an image tag and an entity that a rich-text label would render instead of showing as
    // written.
    const QString corp = "<b>Колобра</b> <img src=\"/dev/zero\"> &amp;";
    write(QDir(m_work->path()).filePath("Quillary.INI"), "[main]\nCorpName=" + corp.toUtf8() + "\n");
    RegisterFeatureWindows();
    Startup startup(options());
    QCOMPARE(startup.run(), 0);
    QVERIFY(startup.FormMain() && startup.FormSplash() && startup.FormAbout());
    // The about box is given the name directly, so its label is checked as well.
    startup.FormAbout()->setCorpName(corp);
    int shown = 0;
    for (QWidget *window : {static_cast<QWidget *>(startup.FormMain()), static_cast<QWidget *>(startup.FormSplash()),
                            static_cast<QWidget *>(startup.FormAbout())}) {
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            // Only labels showing the whole string verbatim count, and each of them must use plain
            // text.
            if (!label->text().contains(corp))
                continue;
            ++shown;
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
        }
    }
    QVERIFY(shown >= 3); // the splash, the about box and the captions of the first two tabs
}

void TestStartup::registeredWindowsAtTheirPlace()
{
    QStringList seen;
    // A new window name is created after TFormHelp and before TFormWait, at progress 35.
    Startup::registerWindow("TFormStartCheck", [&](Startup &s) {
        seen << "TFormStartCheck";
        QVERIFY(s.FormHelp());
        QVERIFY(!s.FormWait());
        QCOMPARE(s.progressHistory().last(), 35);
    });
    // Registering under a built-in name runs the callback once FormMain and the data module exist,
    // without a second entry in createdWindows.
    Startup::registerWindow("TDataModuleMySQL", [&](Startup &s) {
        seen << "tabs";
        QVERIFY(s.FormMain() && s.DataModuleMySQL());
    });
    Startup startup(options());
    startup.run();
    QCOMPARE(seen, (QStringList{"tabs", "TFormStartCheck"}));
    // TFormStartCheck sits between TFormHelp and TFormWait, and TDataModuleMySQL is still listed
    // only once.
    QCOMPARE(startup.createdWindows(),
             (QStringList{"TFormMain", "TDataModuleMySQL", "TFormPassword", "TFormDateSelect", "TFormAbout",
                          "TFormHelp", "TFormStartCheck", "TFormWait", "TFormBudgetInterval"}));
    QCOMPARE(startup.progressHistory().last(), 71);
}

void TestStartup::errorsEndTheStartUpWithZero_data()
{
    QTest::addColumn<bool>("platformError");
    QTest::addColumn<QString>("text");
    // An SqlError is shown with its own text.
    QTest::newRow("program error") << true << "Сбой загрузки.";
    // An exception of any other type is shown with empty text.
    QTest::newRow("other error") << false << "";
}

void TestStartup::errorsEndTheStartUpWithZero()
{
    QFETCH(bool, platformError);
    QFETCH(QString, text);
    // The callback throws, so start-up fails at TFormQueryParam.
    Startup::registerWindow("TFormQueryParam", [platformError](Startup &) {
        if (platformError)
            throw SqlError("Сбой загрузки.");
        throw 42;
    });
    Startup startup(options());
    // run() still returns 0, shows exactly one error under the application title and stops before
    // TFormWait.
    QCOMPARE(startup.run(), 0);
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown[0].caption, QString("Реестр платежей ОАО \"Колобра\" (2.33)"));
    QCOMPARE(m_messages->shown[0].text, text);
    QCOMPARE(m_messages->shown[0].icon, MessageService::Icon::Error);
    QVERIFY(!startup.createdWindows().contains("TFormWait"));
}

void TestStartup::helpAndAboutActions()
{
    // The company name from the ini is what appears in the about box heading.
    write(QDir(m_work->path()).filePath("Quillary.INI"), "[main]\nCorpName=ЗАО Тест\n");
    Startup startup(options());
    startup.run();
    QStringList shown;
    QString aboutTitle;
    ModalRunner::setHook([&](QDialog &d) {
        shown << d.objectName();
        if (auto *about = qobject_cast<TFormAbout *>(&d))
            aboutTitle = about->LabelCorpName()->text();
        // Accepts every dialog, so each action returns at once.
        return int(QDialog::Accepted);
    });
    startup.FormMain()->action("ActionHelpAbout")->trigger();
    startup.FormMain()->action("ActionHelpOnWork")->trigger();
    QCOMPARE(shown, (QStringList{"FormAbout", "FormHelp"}));
    // The heading is 17 spaces, then "Реестр платежей " and the CorpName from the ini.
    QCOMPARE(aboutTitle, QString(17, ' ') + "Реестр платежей ЗАО Тест");
}

void TestStartup::messageLoopEndsWhenTheMainWindowCloses()
{
    Startup::Options o = options();
    o.runMessageLoop = true;
    Startup startup(o);
    QStringList shown;
    // Rejects every dialog, so the login is cancelled and the message loop keeps running.
    ModalRunner::setHook([&](QDialog &d) {
        shown << d.objectName();
        // The day selection follows the cancelled login; then the user quits.
        if (d.objectName() == "FormDateSelect")
            QTimer::singleShot(0, startup.FormMain(), [&] { startup.FormMain()->action("ActionExit")->trigger(); });
        return int(QDialog::Rejected);
    });
    // run() returns 0 once Exit closes the main window and the loop ends.
    QCOMPARE(startup.run(), 0);
    QCOMPARE(shown, (QStringList{"FormPassword", "FormDateSelect"}));
    QVERIFY(!startup.FormMain()->isVisible());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
