#pragma once

#include "shell/Session.h"
#include "shell/UpdateChecker.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class TDataModuleMySQL;
class TFormAbout;
class TFormBudgetInterval;
class TFormDateSelect;
class TFormHelp;
class TFormMain;
class TFormPassword;
class TFormSplash;
class TFormWait;
class WorkstationClock;

// The program's start-up: the splash window, the local configuration, the update check, the
// application title, the windows in their fixed order, the message loop. Everything runs inside
// one handler that shows an escaped error and still ends with 0.
class Startup : public QObject
{
    Q_OBJECT
public:
    struct Options {
        QString workingDirectory;                         // empty: the current directory
        UpdateChecker::Starter starter = UpdateChecker::startDetached;
        int settleMs = 1000;                              // the pause while the splash fades in
        bool runMessageLoop = true;                       // false: stop before showing the main window
        WorkstationClock *clock = nullptr;                // null: the system clock
    };

    Startup();
    explicit Startup(Options options);
    ~Startup() override;

    // The whole sequence; returns the exit code (always 0).
    int run();

    // The windows in the order they are made. Windows of features not built yet are skipped, but
    // still advance the progress bar.
    static QStringList creationOrder();

    // A feature's window (or a feature's content of a window made here), made at `name`'s place
    // in the creation order, after the built-in window of that name.
    using Factory = std::function<void(Startup &startup)>;
    static void registerWindow(const QString &name, Factory factory);
    static void clearRegisteredWindows();

    const CompanySettings &settings() const { return m_settings; }
    QString applicationTitle() const { return m_title; }
    bool updaterStarted() const { return m_updaterStarted; }
    QList<int> progressHistory() const { return m_progressHistory; }
    QStringList createdWindows() const { return m_created; }

    TFormSplash *FormSplash() const { return m_splash.get(); }
    TFormMain *FormMain() const { return m_formMain.get(); }
    TDataModuleMySQL *DataModuleMySQL() const { return m_dataModule.get(); }
    TFormPassword *FormPassword() const { return m_password; }
    TFormDateSelect *FormDateSelect() const { return m_dateSelect; }
    TFormAbout *FormAbout() const { return m_about; }
    TFormHelp *FormHelp() const { return m_help; }
    TFormWait *FormWait() const { return m_wait; }
    TFormBudgetInterval *FormBudgetInterval() const { return m_interval; }

signals:
    void progressChanged(int value);

private:
    void sequence();
    void advance(int step);
    void pause(int ms);
    void createWindow(const QString &name);

    Options m_options;
    CompanySettings m_settings;
    QString m_title;
    bool m_updaterStarted = false;
    int m_progress = 1;
    QList<int> m_progressHistory;
    QStringList m_created;
    std::unique_ptr<TFormSplash> m_splash;
    std::unique_ptr<TFormMain> m_formMain;
    std::unique_ptr<TDataModuleMySQL> m_dataModule;
    TFormPassword *m_password = nullptr;
    TFormDateSelect *m_dateSelect = nullptr;
    TFormAbout *m_about = nullptr;
    TFormHelp *m_help = nullptr;
    TFormWait *m_wait = nullptr;
    TFormBudgetInterval *m_interval = nullptr;
};
