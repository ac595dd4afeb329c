#pragma once

#include "LoginFixture.h"
#include "TestDb.h"
#include "data/Connection.h"
#include "data/SqlText.h"
#include "shell/DaySelection.h"
#include "shell/TDataModuleMySQL.h"
#include "shell/ui/ModalRunner.h"
#include "shell/ui/TFormDateSelect.h"
#include "shell/ui/TFormMain.h"
#include "shell/ui/TFormPassword.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QLineEdit>
#include <functional>
#include <memory>

// A private copy of the demo database with access records of its own, and a main window that
// logs in through the real login.
namespace DemoLogin {

// Login names carry the test file's tag, so that test files running at once never share one.
inline QString service(const QString &tag) { return "qt" + tag + "_svc"; }   // every right, level 10
inline QString plain(const QString &tag) { return "qt" + tag + "_plain"; }   // no ServiceFlag, level 10
inline QString level0(const QString &tag) { return "qt" + tag + "_lvl0"; }   // the tabs' rights, level 0

// Clones the demo database as `database`, adds the access records and (re)creates the accounts.
inline void create(const QString &database, const QString &tag)
{
    TestDb::cloneDemo(database);
    TestDb::exec(database, {
        LoginFixture::levelRow(service(tag), 10, 1, "Иванов", "Петр", "Сидорович"),
        LoginFixture::levelRow(plain(tag), 10, 1, "Петров", "Иван", "Ильич"),
        "UPDATE LevelList SET ServiceFlag = 0 WHERE UserName = " + SqlQuote(plain(tag)),
        LoginFixture::levelRow(level0(tag), 0, 1, "Сидоров", "Олег", "Павлович"),
    });
    TestDb::createAccounts({service(tag), plain(tag), level0(tag)}, QString::fromLatin1(LoginFixture::password()));
    TestDb::applyGrants(database);
}

// Answers the login and date dialogs; any other dialog goes to `other` (rejected without one).
struct Script {
    QString user;
    QDate date;
    std::function<int(QDialog &)> other;

    int answer(QDialog &dialog)
    {
        if (auto *login = qobject_cast<TFormPassword *>(&dialog)) {
            login->EditLogin()->setText(user);
            login->EditPassword()->setText(QString::fromLatin1(LoginFixture::password()));
            return QDialog::Accepted;
        }
        if (auto *day = qobject_cast<TFormDateSelect *>(&dialog)) {
            day->MonthCalendar1()->setSelectedDate(date);
            return QDialog::Accepted;
        }
        return other ? other(dialog) : int(QDialog::Rejected);
    }
};

// The main window over `database` with its data module; the test installs its tabs.
struct Window {
    std::unique_ptr<TDataModuleMySQL> module = std::make_unique<TDataModuleMySQL>();
    std::unique_ptr<TFormMain> form;
    LoginFixture::FakeClock clock;

    Window(const QString &database, const QString &localIni)
    {
        module->SQLConnection1().SetConnectionParam("Database", database);
        form = std::make_unique<TFormMain>(CompanySettings());
        form->setLoginOnFirstShow(false);
        form->setLocalIniPath(localIni);
        form->setClock(&clock);
        form->setDataModule(module.get());
    }
    ~Window()
    {
        form.reset();
        module.reset();
    }
};

} // namespace DemoLogin
