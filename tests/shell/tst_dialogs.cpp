/*
 * Widget tests for the shared dialogs. Each test builds its own instance, drives it by emitted
 * calendar signals, button clicks or direct accept calls, and then reads its getters. They cover
 * the budget interval dialog keeping start no later than stop, the date dialog returning to today,
 * and the wait window's scope. They also cover the login dialog's masking, focus and name check,
 * and message boxes built from service icons and buttons.
 */
#include "RecordingMessages.h"
#include "shell/ui/DialogMessageService.h"
#include "shell/ui/TFormBudgetInterval.h"
#include "shell/ui/TFormDateSelect.h"
#include "shell/ui/TFormPassword.h"
#include "shell/ui/TFormWait.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

// The shared dialogs: date, interval, wait and login.
class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void intervalCalendarsStayOrdered_data();
    void intervalCalendarsStayOrdered();
    void monthStartButton();
    void intervalButtons();
    void dateDialogReopensOnToday();
    void dateDialogDoubleClickChooses();
    void waitWindowScope();
    void passwordDialog();
    void messageBoxShowsCaptionTextAndDefault();
};

void TestDialogs::intervalCalendarsStayOrdered_data()
{
    QTest::addColumn<bool>("clickStart");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("stop");
    QTest::addColumn<QDate>("expectedStart");
    QTest::addColumn<QDate>("expectedStop");
    // Clicking start with start on 20 March and stop on 10 March expects stop pulled up to 20
    // March. Clicking stop in the same case expects start pulled down to 10 March. Pairs already
    // in order stay as set.
    QTest::newRow("start after stop moves stop")
        << true << QDate(2008, 3, 20) << QDate(2008, 3, 10) << QDate(2008, 3, 20) << QDate(2008, 3, 20);
    QTest::newRow("start before stop") << true << QDate(2008, 3, 1) << QDate(2008, 3, 10) << QDate(2008, 3, 1)
                                       << QDate(2008, 3, 10);
    QTest::newRow("stop before start moves start")
        << false << QDate(2008, 3, 20) << QDate(2008, 3, 10) << QDate(2008, 3, 10) << QDate(2008, 3, 10);
    QTest::newRow("stop after start") << false << QDate(2008, 3, 1) << QDate(2008, 4, 10) << QDate(2008, 3, 1)
                                      << QDate(2008, 4, 10);
}

void TestDialogs::intervalCalendarsStayOrdered()
{
    QFETCH(bool, clickStart);
    QFETCH(QDate, start);
    QFETCH(QDate, stop);
    QFETCH(QDate, expectedStart);
    QFETCH(QDate, expectedStop);
    TFormBudgetInterval dialog;
    dialog.setInterval(start, stop);
    // A click in a calendar picks its day and sends clicked().
    QCalendarWidget *clicked = clickStart ? dialog.MonthCalendarStart() : dialog.MonthCalendarStop();
    // The signal is emitted directly with the already selected date, so the dialog's reaction is
    // tested without locating a day cell on screen.
    emit clicked->clicked(clicked->selectedDate());
    QCOMPARE(dialog.startDate(), expectedStart);
    QCOMPARE(dialog.stopDate(), expectedStop);
}

void TestDialogs::monthStartButton()
{
    TFormBudgetInterval dialog;
    // Start on 20 May is after stop on 17 May. The month-start button is expected to set start to
    // 1 May and leave stop as it was.
    dialog.setInterval(QDate(2008, 5, 20), QDate(2008, 5, 17));
    QTest::mouseClick(dialog.findChild<QPushButton *>("ButMonthStart"), Qt::LeftButton);
    QCOMPARE(dialog.startDate(), QDate(2008, 5, 1));
    QCOMPARE(dialog.stopDate(), QDate(2008, 5, 17));
    // The expected text starts with a Latin C, which looks the same as the Cyrillic letter, so the
    // next check compares that letter alone.
    QCOMPARE(dialog.findChild<QPushButton *>("ButMonthStart")->text(), QString("C начала месяца"));
    QCOMPARE(dialog.findChild<QPushButton *>("ButMonthStart")->text().at(0), QChar('C')); // Latin
}

void TestDialogs::intervalButtons()
{
    TFormBudgetInterval dialog;
    QCOMPARE(TFormBudgetInterval::instance(), &dialog);
    QCOMPARE(dialog.windowTitle(), QString("Интервал просмотра данных по бюджету"));
    // The title can be changed by the caller, as the log tab's interval dialog later shows with
    // its own caption.
    dialog.setWindowTitle("Интервал просмотра журнала событий");
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>("ButOK"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>("ButCancel"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestDialogs::dateDialogReopensOnToday()
{
    TFormDateSelect dialog;
    QCOMPARE(TFormDateSelect::instance(), &dialog);
    QCOMPARE(dialog.windowTitle(), QString("Выбор даты просмотра"));
    dialog.show();
    // On show the calendar is expected to be on today's date. After accepting 5 March that day is
    // readable, and the next show returns to today rather than keeping 5 March.
    QCOMPARE(dialog.selectedDate(), QDate::currentDate());
    dialog.MonthCalendar1()->setSelectedDate(QDate(2008, 3, 5));
    dialog.accept();
    QCOMPARE(dialog.selectedDate(), QDate(2008, 3, 5));
    dialog.show();
    QCOMPARE(dialog.selectedDate(), QDate::currentDate());
}

void TestDialogs::dateDialogDoubleClickChooses()
{
    TFormDateSelect dialog;
    dialog.show();
    dialog.MonthCalendar1()->setSelectedDate(QDate(2008, 3, 5));
    // activated is the calendar's double-click or Enter signal; the dialog is expected to accept
    // and hide on it.
    emit dialog.MonthCalendar1()->activated(QDate(2008, 3, 5));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void TestDialogs::waitWindowScope()
{
    TFormWait wait;
    QCOMPARE(TFormWait::instance(), &wait);
    QCOMPARE(wait.windowTitle(), QString("Загрузка данных"));
    QCOMPARE(wait.findChild<QLabel *>()->text(), QString("Дождитесь загрузки данных"));
    {
        // The scope is expected to show the wait window for its lifetime and hide it when the
        // block ends.
        TFormWait::Scope scope;
        QVERIFY(wait.isVisible());
    }
    QVERIFY(!wait.isVisible());
}

void TestDialogs::passwordDialog()
{
    // The login field is expected to be filled from the USER environment variable, so the variable
    // is set before the dialog is built.
    qputenv("USER", "workstation.user");
    TFormPassword dialog;
    QCOMPARE(dialog.windowTitle(), QString("Подключение к данным по реестру"));
    QCOMPARE(dialog.EditLogin()->text(), QString("workstation.user"));
    QCOMPARE(dialog.EditPassword()->echoMode(), QLineEdit::Password);
    // The masking character is asked of the style for this very line edit, so the dialog's own
    // hint is checked, expecting a dollar sign.
    QCOMPARE(dialog.EditPassword()->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                        dialog.EditPassword()),
             int('$'));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), dialog.EditPassword());
    // Seven typed characters, including a quote and a dollar, come back literally from password()
    // while the field displays seven masking characters.
    QTest::keyClicks(dialog.EditPassword(), "se'cr$t");
    QCOMPARE(dialog.password(), QString("se'cr$t"));
    QCOMPARE(dialog.EditPassword()->displayText(), QString("$$$$$$$"));
    dialog.accept();
    // The same dialog keeps the password for the next login.
    dialog.show();
    QCOMPARE(dialog.password(), QString("se'cr$t"));

    // A name with a NUL is refused: the dialog stays open and says why.
    RecordingMessages messages;
    // The embedded NUL makes the name invalid. The result is first forced to Rejected so that the
    // Accepted left by the earlier accept cannot pass the check.
    dialog.EditLogin()->setText(QString("admin") + QChar(0) + "x");
    dialog.setResult(QDialog::Rejected);
    dialog.findChild<QPushButton *>("ButOK")->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(messages.texts(), QStringList{TFormPassword::badUserNameText()});
    dialog.EditLogin()->setText("admin");
    dialog.findChild<QPushButton *>("ButOK")->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestDialogs::messageBoxShowsCaptionTextAndDefault()
{
    // build returns the box without running it, so its title, text, icon, buttons and default can
    // be read directly; the OR of Yes and No is the button mask.
    const auto box = DialogMessageService::build("Внимание", "Удалить?", MessageService::Icon::Question,
                                                 int(MessageService::Button::Yes) | int(MessageService::Button::No),
                                                 MessageService::Button::No);
    QCOMPARE(box->windowTitle(), QString("Внимание"));
    QCOMPARE(box->text(), QString("Удалить?"));
    QCOMPARE(box->icon(), QMessageBox::Question);
    QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box->standardButton(box->defaultButton()), QMessageBox::No);
    const auto error = DialogMessageService::build("Ошибка", "Не могу определить уровень доступа.",
                                                   MessageService::Icon::Error, int(MessageService::Button::Ok),
                                                   MessageService::Button::Ok);
    QCOMPARE(error->icon(), QMessageBox::Critical);
    QCOMPARE(error->standardButtons(), QMessageBox::Ok);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
