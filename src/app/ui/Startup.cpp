/*
 * Drives program start-up: sequence reads the local settings, may hand over to an updater, sets
 * the title, then walks creationOrder calling createWindow for each name and finally runs the
 * message loop on the main window. createWindow makes the built-in window of a name, wires it into
 * the main window, then runs every factory registered under that name in the process-wide
 * registry. Progress starts at 1 and each step's value is recorded. The main window must come
 * first, since later steps call into it.
 */
#include "Startup.h"

#include "help/ui/TFormAbout.h"
#include "help/ui/TFormHelp.h"
#include "help/ui/TFormSplash.h"
#include "shell/ErrorDisplay.h"
#include "shell/LocalConfig.h"
#include "shell/ReleaseVersion.h"
#include "shell/TDataModuleMySQL.h"
#include "shell/ui/ModalRunner.h"
#include "shell/ui/TFormBudgetInterval.h"
#include "shell/ui/TFormDateSelect.h"
#include "shell/ui/TFormMain.h"
#include "shell/ui/TFormPassword.h"
#include "shell/ui/TFormWait.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QMultiHash>
#include <QTimer>

namespace {
// A function-local static, so the list exists before the first registerWindow call whatever the
// order of static initialization, and is shared by every Startup.
QList<QPair<QString, Startup::Factory>> &registry()
{
    static QList<QPair<QString, Startup::Factory>> list;
    return list;
}
} // namespace

Startup::Startup() : Startup(Options()) {}

Startup::Startup(Options options) : m_options(std::move(options))
{
    if (m_options.workingDirectory.isEmpty())
        m_options.workingDirectory = QDir::currentPath();
}

Startup::~Startup()
{
    // The main window owns the dialogs; the data module goes after the window that uses it.
    m_formMain.reset();
    m_dataModule.reset();
}

QStringList Startup::creationOrder()
{
    return {QStringLiteral("TFormMain"),           QStringLiteral("TDataModuleMySQL"),
            QStringLiteral("TFormPassword"),       QStringLiteral("TFormDateSelect"),
            QStringLiteral("TFormAbout"),          QStringLiteral("TFormHelp"),
            QStringLiteral("TFormStartCheck"),     QStringLiteral("TFormQueryParam"),
            QStringLiteral("TFormWait"),           QStringLiteral("TFormBankLineSelector"),
            QStringLiteral("TFormBudgetInterval"), QStringLiteral("TFormSendMessage"),
            QStringLiteral("TFormMacroExpert"),    QStringLiteral("TFormPreview"),
            QStringLiteral("TFormExpertSource")};
}

void Startup::registerWindow(const QString &name, Factory factory)
{
    // Duplicates are kept: registering the same factory twice runs it twice.
    registry().append({name, std::move(factory)});
}

void Startup::clearRegisteredWindows()
{
    registry().clear();
}

int Startup::run()
{
    try {
        sequence();
    } catch (const std::exception &error) {
        ErrorDisplay::show(error);
    } catch (...) {
        ErrorDisplay::showText(QString());
    }
    // Errors are reported, not returned: the result is 0 even when the sequence failed or an
    // updater took over.
    return 0;
}

void Startup::advance(int step)
{
    // Example: steps 2, 4, 4 and then 4 for each of the 15 names give the history 3, 7, 11, 15,
    // and so on up to 71.
    m_progress += step;
    m_progressHistory.append(m_progress);
    if (m_splash)
        m_splash->setProgress(m_progress);
    emit progressChanged(m_progress);
}

void Startup::pause(int ms)
{
    // The window keeps painting (and fading in) while the start-up waits.
    QEventLoop loop;
    // With a zero delay the timer still fires only once the nested loop runs, so the wait returns
    // after one pass of events.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void Startup::sequence()
{
    m_splash = std::make_unique<TFormSplash>();
    m_splash->show();
    m_splash->repaint();

    LocalConfig(LocalConfig::pathIn(m_options.workingDirectory)).readMain(m_settings);
    m_splash->LabelAppName()->setText(QStringLiteral("Реестр платежей ") + m_settings.CorpName);
    m_splash->setStatus(QStringLiteral("Проверка наличия новой версии"));
    advance(2);

    // When an updater was started the program stops here: the history holds only 3 and no window
    // is made.
    if (UpdateChecker::CheckForUpdate(m_settings.UpdatePath, m_settings.VersionHigh, m_settings.VersionLo,
                                      m_options.workingDirectory, m_options.starter)) {
        m_updaterStarted = true;
        m_splash->close();
        return;
    }

    m_settings.VersionText = ReleaseVersion::versionText(m_settings.VersionHigh, m_settings.VersionLo);
    m_splash->setStatus(QStringLiteral("Подготовка к запуску"));
    advance(4);
    pause(m_options.settleMs);

    m_title = ReleaseVersion::applicationTitle(m_settings.CorpName, m_settings.VersionText);
    ErrorDisplay::setTitle(m_title);
    // The title is also stored as a property of the application object, so it can be read from
    // qApp without a Startup.
    qApp->setProperty("applicationTitle", m_title);
    advance(4);

    for (const QString &name : creationOrder()) {
        createWindow(name);
        advance(4);
    }

    m_splash->close();
    if (!m_options.runMessageLoop)
        return;
    // Queued, so quit is posted to the loop and runs after the closed signal has returned.
    connect(m_formMain.get(), &TFormMain::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    m_formMain->showMaximized();
    QApplication::exec();
}

void Startup::createWindow(const QString &name)
{
    // Read before the branch: null while TFormMain is being made, the main window for every later
    // name, so TFormMain must come first.
    TFormMain *main = m_formMain.get();
    bool made = true;
    if (name == QLatin1String("TFormMain")) {
        m_formMain = std::make_unique<TFormMain>(m_settings);
        m_formMain->setLocalIniPath(LocalConfig::pathIn(m_options.workingDirectory));
        m_formMain->setClock(m_options.clock);
        // What a task bar shows for the window: the application title.
        m_formMain->setWindowIconText(m_title);
    } else if (name == QLatin1String("TDataModuleMySQL")) {
        m_dataModule = std::make_unique<TDataModuleMySQL>();
        main->setDataModule(m_dataModule.get());
    } else if (name == QLatin1String("TFormPassword")) {
        m_password = new TFormPassword(main);
        main->setPasswordDialog(m_password);
    } else if (name == QLatin1String("TFormDateSelect")) {
        m_dateSelect = new TFormDateSelect(main);
        main->setDateDialog(m_dateSelect);
    } else if (name == QLatin1String("TFormAbout")) {
        m_about = new TFormAbout(main);
    } else if (name == QLatin1String("TFormHelp")) {
        m_help = new TFormHelp(m_settings.HelpHost, main);
        // The handlers hold guarded pointers, so a dialog already deleted with the main window is
        // skipped instead of used; the company name is copied at this moment.
        QPointer<TFormHelp> help = m_help;
        QPointer<TFormAbout> about = m_about;
        const QString corp = m_settings.CorpName;
        main->setHelpHandlers(
            [help] {
                if (help)
                    ModalRunner::exec(*help);
            },
            [about, corp] {
                if (!about)
                    return;
                about->setCorpName(corp);
                ModalRunner::exec(*about);
            });
    } else if (name == QLatin1String("TFormWait")) {
        m_wait = new TFormWait(main);
    } else if (name == QLatin1String("TFormBudgetInterval")) {
        m_interval = new TFormBudgetInterval(main);
    } else {
        // A name that is not built in counts as created only if a registered factory runs for it.
        made = false;
    }
    // Factories run after the built-in window, in registration order.
    for (const auto &entry : std::as_const(registry())) {
        if (entry.first == name) {
            entry.second(*this);
            made = true;
        }
    }
    if (made)
        m_created.append(name);
}
