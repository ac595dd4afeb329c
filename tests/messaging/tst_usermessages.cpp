/*
 * A Qt Test suite that runs two main windows in one process against a copy of a demo database,
 * logs them in as two users, and checks user-to-user messages end to end: the send dialog, the row
 * written to table Messages, the box the message timer shows, and the deletion after it. All modal
 * dialogs go through one hook to m_script, and every message box is recorded in m_boxes rather
 * than shown. m_admin is a separate connection used to read, empty, lock and rename the table
 * behind the clients' backs. initTestCase builds the database once; init rebuilds both clients and
 * logs them in before each test, and cleanup tears them down.
 */
#include "../shell/DemoLogin.h"
#include "app/ui/FeatureWindows.h"
#include "app/ui/Startup.h"
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "messaging/UserMessages.h"
#include "messaging/ui/TFormSendMessage.h"
#include "messaging/ui/UserMessaging.h"
#include "shell/LocalConfig.h"
#include "shell/UserFio.h"
#include "shell/ui/DialogMessageService.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {
// Passed both to DemoLogin::create and to DemoLogin::service and plain, so the database and the
// two logins used here derive from the same value.
const QString Tag = QStringLiteral("um");
// Full name that init expects for the service login; received() builds the expected box header
// from it.
const QString SenderFio = QStringLiteral("Иванов П.С.");
// Full name that init expects for the plain login, which is the reader in every test.
const QString ReaderFio = QStringLiteral("Петров И.И.");
// A fixed moment handed to the sender's clock, so two sends fall into the same second; the row
// count in messagesOfOneSecondAreAllShown matches its text form.
const QDateTime Moment(QDate(2026, 3, 2), QTime(10, 15, 30));

// One running program: its main window logged in, with the messaging installed.
struct Client {
    // Owns the main window; resetting it in cleanup destroys the form and, with it, the messaging
    // installed on it.
    std::unique_ptr<DemoLogin::Window> window;
    // Set by UserMessaging::install in init and checked non-null there, before any accessor below
    // dereferences it.
    UserMessaging *messaging = nullptr;

    // These accessors dereference without checks, so they are only valid between init and cleanup.
    TFormMain &form() { return *window->form; }
    UserMessages &messages() { return *messaging->messages(); }
    TFormSendMessage &dialog() { return *messaging->FormSendMessage(); }
    // One tick of the message timer.
    void tick() { form().TimerMessageCheckTimer(); }
};
} // namespace

// Two programs in one process, logged in under two names on a copy of the demo database, send each
// other messages through table Messages.
class TestUserMessages : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls initTestCase once, then init and cleanup around every test slot; each *_data
    // slot supplies rows to the slot of the same name without the suffix.
    void initTestCase();
    void init();
    void cleanup();
    void sentMessageIsShownByTheOtherAndDeleted();
    void dialogListsEveryUser();
    void messageToOneself();
    void textIsStoredAndShownWhole_data();
    void textIsStoredAndShownWhole();
    void memoAcceptsNoMoreThan199();
    void memoCountsCharactersNotUnits();
    void messagesOfANameTwinStayUnread_data();
    void messagesOfANameTwinStayUnread();
    void withoutRecipientNothingIsSent();
    void serverGoneWhileSendingIsReported();
    void messagesOfOneSecondAreAllShown_data();
    void messagesOfOneSecondAreAllShown();
    void messageArrivingWhileShownIsKept();
    void tickWhileABoxIsOpenDoesNothing();
    void failedDeleteShowsTheMessageAgain();
    void failedCheckIsSilent();
    void boxesShowPlainText();
    void startUpInstallsTheMessaging();

private:
    // Answers the login dialog with `user` through m_script and checks that the session took that
    // name.
    void login(Client &client, const QString &user);
    // Sends through ActionSendMessage: the dialog gets `recipient` (a login; empty: none chosen)
    // and `text`, and is closed with "Отправить".
    void sendByDialog(Client &from, const QString &recipient, const QString &text);
    // The condition is pasted into the SQL unquoted, so callers quote values with SqlQuote; the
    // default "1" counts every row.
    int rowCount(const QString &where = QStringLiteral("1"));
    // The Message column of every row addressed to `toUser`, in the order the server returns them.
    QStringList storedTexts(const QString &toUser);
    // The exact text a recipient's box is expected to hold: header with the sender's name, a
    // separator line, then the message.
    QString received(const QString &fromFio, const QString &text) const;

    // Name of the database copy; used by DemoLogin::create and by every client window.
    QString m_db = QStringLiteral("qt_usermessages");
    // Holds the local ini written once in initTestCase; every window in the run reads its config
    // from here.
    QTemporaryDir m_dir;
    // Admin connection, independent of both clients, so checks and table changes do not pass
    // through the code under test.
    Connection m_admin;
    // Answers modal dialogs: `user` feeds the login dialog and `other`, when set, handles any
    // other dialog.
    DemoLogin::Script m_script;
    // Records every message box instead of showing it; `shown` holds caption, text and icon, and
    // `onShow` runs while a box is "open".
    std::unique_ptr<ScriptedMessages> m_boxes;
    Client m_sender;
    Client m_reader;
};

// Test mode sends QStandardPaths locations to test directories; the demo database is created once
// and shared by all tests.
void TestUserMessages::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    DemoLogin::create(m_db, Tag);
    TestDb::connect(m_admin, m_db);
    LoginFixture::writeLocalIni(LocalConfig::pathIn(m_dir.path()));
}

void TestUserMessages::init()
{
    // Empties the table first so rows left by a previous test never show up in this test's ticks.
    m_admin.execute("DELETE FROM Messages");
    m_script = DemoLogin::Script();
    // Every modal dialog from here on is answered by m_script; the captured `this` stays valid
    // until cleanup removes the hook.
    ModalRunner::setHook([this](QDialog &d) { return m_script.answer(d); });
    m_boxes = std::make_unique<ScriptedMessages>();
    // Both clients use the same database and the same local ini, and each gets its own messaging
    // installed before login.
    for (Client *client : {&m_sender, &m_reader}) {
        client->window = std::make_unique<DemoLogin::Window>(m_db, LocalConfig::pathIn(m_dir.path()));
        client->messaging = UserMessaging::install(client->form());
        QVERIFY(client->messaging);
    }
    // Sender logs in under the service login, reader under the plain one; the full-name checks
    // confirm which user each session holds.
    login(m_sender, DemoLogin::service(Tag));
    login(m_reader, DemoLogin::plain(Tag));
    QCOMPARE(m_sender.form().session().UserFIO, SenderFio);
    QCOMPARE(m_reader.form().session().UserFIO, ReaderFio);
    // Boxes shown during construction and login are dropped, so tests count only the boxes they
    // cause.
    m_boxes->clear();
}

void TestUserMessages::cleanup()
{
    // Windows are destroyed while m_boxes and the hook still exist; the hook is cleared last.
    m_sender.window.reset();
    m_reader.window.reset();
    m_boxes.reset();
    ModalRunner::setHook(nullptr);
}

void TestUserMessages::login(Client &client, const QString &user)
{
    m_script.user = user;
    // The login action opens the login dialog, which the hook answers from m_script.user.
    client.form().ActionLoginExecute();
    QCOMPARE(client.form().session().UserName, user);
}

void TestUserMessages::sendByDialog(Client &from, const QString &recipient, const QString &text)
{
    // The lambda outlives this call's arguments inside m_script, so recipient and text are
    // captured by value.
    m_script.other = [recipient, text](QDialog &d) {
        auto *dialog = qobject_cast<TFormSendMessage *>(&d);
        // Any dialog other than the send dialog is rejected.
        if (!dialog)
            return int(QDialog::Rejected);
        // The result is preset to Rejected, so if the click does not accept (for example after the
        // "choose a recipient" warning) the dialog counts as cancelled.
        dialog->setResult(QDialog::Rejected);
        // indexOf gives -1 for an empty recipient, which leaves the combo with no selection.
        dialog->ComboBoxTo()->setCurrentIndex(dialog->RecipientLogins.indexOf(recipient));
        dialog->MemoMessage()->setPlainText(text);
        // The click runs the dialog's own send handler; its result decides what the action does
        // next.
        dialog->BitBtn1()->click();
        return dialog->result();
    };
    from.form().action("ActionSendMessage")->trigger();
    // Cleared so later dialogs are not answered with this recipient and text.
    m_script.other = nullptr;
}

int TestUserMessages::rowCount(const QString &where)
{
    // With no result row, value(0).value(0) is an invalid QVariant and toInt gives 0.
    return m_admin.fetch("SELECT COUNT(*) FROM Messages WHERE " + where).rows.value(0).value(0).toInt();
}

QStringList TestUserMessages::storedTexts(const QString &toUser)
{
    QStringList out;
    for (const auto &row : m_admin.fetch("SELECT Message FROM Messages WHERE ToVal = " + SqlQuote(toUser)).rows)
        out << row.value(0).toString();
    return out;
}

QString TestUserMessages::received(const QString &fromFio, const QString &text) const
{
    // Each line break is LF followed by CR; boxesShowPlainText checks that this pair shows as one
    // break.
    return "Сообщение от " + fromFio + ":\n\r-----------------------------------\n\r" + text;
}

void TestUserMessages::sentMessageIsShownByTheOtherAndDeleted()
{
    const QString reader = DemoLogin::plain(Tag);
    sendByDialog(m_sender, reader, "Зайдите ко мне");
    QCOMPARE(m_boxes->shown.size(), 1);
    QCOMPARE(m_boxes->shown[0].caption, QString("Отправка сообщения"));
    QCOMPARE(m_boxes->shown[0].text, QString("Сообщение отправлено успешно."));
    QCOMPARE(m_boxes->shown[0].icon, MessageService::Icon::Information);
    const auto row = m_admin.fetch("SELECT FromVal, ToVal, Message, FromFIO, WriteTime FROM Messages").rows;
    QCOMPARE(row.size(), 1);
    QCOMPARE(row[0][0].toString(), DemoLogin::service(Tag));
    QCOMPARE(row[0][1].toString(), reader);
    QCOMPARE(row[0][2].toString(), QString("Зайдите ко мне"));
    QCOMPARE(row[0][3].toString(), SenderFio);
    // WriteTime need only lie within an hour of the local clock.
    QVERIFY(qAbs(row[0][4].toDateTime().secsTo(QDateTime::currentDateTime())) < 3600);

    m_boxes->clear();
    // The sender's own check finds nothing, because the row is addressed to the reader.
    m_sender.tick(); // not the sender's message
    QVERIFY(m_boxes->shown.isEmpty());
    m_reader.tick();
    QCOMPARE(m_boxes->shown.size(), 1);
    QCOMPARE(m_boxes->shown[0].caption, QString("Сообщение"));
    QCOMPARE(m_boxes->shown[0].icon, MessageService::Icon::Information);
    QCOMPARE(m_boxes->shown[0].text, received(SenderFio, "Зайдите ко мне"));
    // Showing the box deleted the row, so a second tick finds nothing more to show.
    QCOMPARE(rowCount(), 0);
    m_reader.tick(); // shown once only
    QCOMPARE(m_boxes->shown.size(), 1);
}

void TestUserMessages::dialogListsEveryUser()
{
    QStringList names, logins;
    DataSet users(&m_admin);
    // The expected names and logins are built from LevelList in the order the server returns them;
    // the dialog must list them in that same order.
    users.reopen("SELECT * from LevelList");
    for (int r = 0; r < users.rowCount(); ++r) {
        logins << users.value(r, "UserName").toString();
        names << UserFio::build(users.value(r, "RussFam").toString(), users.value(r, "RussName").toString(),
                                users.value(r, "RussOtch").toString());
    }
    QVERIFY(logins.contains(DemoLogin::service(Tag))); // the sender is listed too

    QStringList shownNames, shownLogins;
    QString from;
    int index = 0;
    // Captures by reference to read the dialog's state, then rejects it so nothing is sent.
    m_script.other = [&](QDialog &d) {
        auto *dialog = qobject_cast<TFormSendMessage *>(&d);
        from = dialog->EditFrom()->text();
        index = dialog->ComboBoxTo()->currentIndex();
        for (int i = 0; i < dialog->ComboBoxTo()->count(); ++i)
            shownNames << dialog->ComboBoxTo()->itemText(i);
        shownLogins = dialog->RecipientLogins;
        return int(QDialog::Rejected);
    };
    m_sender.form().action("ActionSendMessage")->trigger();
    QCOMPARE(from, SenderFio);
    QCOMPARE(shownNames, names);
    QCOMPARE(shownLogins, logins);
    // -1: no recipient is preselected when the dialog opens.
    QCOMPARE(index, -1);
    QCOMPARE(m_sender.dialog().windowTitle(), QString("Отправка сообщения"));
    QVERIFY(m_boxes->shown.isEmpty()); // cancelled: nothing said, nothing sent
    QCOMPARE(rowCount(), 0);

    // Choosing a name picks the login at the same index.
    TFormSendMessage &dialog = m_sender.dialog();
    // Names and logins share indexes, so the reader's index in `logins` is also the index of the
    // reader's name in the combo.
    const int at = logins.indexOf(DemoLogin::plain(Tag));
    dialog.ComboBoxTo()->setCurrentIndex(at);
    QCOMPARE(dialog.SelectedRecipient, DemoLogin::plain(Tag));
    dialog.ComboBoxTo()->setCurrentIndex(-1);
    // Clearing the selection empties SelectedRecipient.
    QCOMPARE(dialog.SelectedRecipient, QString());

    // Typing opens the list.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A key press carrying the first letter of the reader's name must open the combo's popup.
    QTest::sendKeyEvent(QTest::Press, dialog.ComboBoxTo(), Qt::Key_unknown, names.value(at).left(1), Qt::NoModifier);
    QVERIFY(dialog.ComboBoxTo()->view()->isVisible());
    // Popup hidden and dialog rejected so no open window is left behind.
    dialog.ComboBoxTo()->hidePopup();
    dialog.reject();
}

void TestUserMessages::messageToOneself()
{
    const QString self = DemoLogin::service(Tag);
    sendByDialog(m_sender, self, "Напоминание себе");
    QCOMPARE(m_boxes->texts(), QStringList{"Сообщение отправлено успешно."});
    m_boxes->clear();
    // The reader sees nothing; the sender's own tick shows the message, and then deletes it.
    m_reader.tick();
    QVERIFY(m_boxes->shown.isEmpty());
    m_sender.tick();
    QCOMPARE(m_boxes->texts(), QStringList{received(SenderFio, "Напоминание себе")});
    QCOMPARE(rowCount(), 0);
}

void TestUserMessages::textIsStoredAndShownWhole_data()
{
    QTest::addColumn<QString>("text");
    QString full;
    // 199 letters cycling through 32 consecutive code points from 'а'; for example i = 33 gives
    // the letter after 'а'.
    for (int i = 0; i < 199; ++i)
        full += QChar(u'а' + i % 32);
    QTest::newRow("199 characters") << full;
    // Each row holds characters (quotes, backslashes, line breaks, tabs, markup) that must reach
    // the column and the box unchanged.
    QTest::newRow("apostrophe") << QString("Д'Артаньян, it's O'Neil''s");
    QTest::newRow("backslash and quotes") << QString("C:\\temp\\ \"x\" \\'; DROP TABLE Messages; --");
    QTest::newRow("lines") << QString("первая\nвторая\n\tтретья");
    QTest::newRow("markup") << QString("<b>жирно</b> <img src=\"/dev/zero\">");
}

void TestUserMessages::textIsStoredAndShownWhole()
{
    QFETCH(QString, text);
    const QString reader = DemoLogin::plain(Tag);
    sendByDialog(m_sender, reader, text);
    QCOMPARE(m_boxes->texts(), QStringList{"Сообщение отправлено успешно."});
    // The stored text must match the sent text character for character.
    QCOMPARE(storedTexts(reader), QStringList{text});
    m_boxes->clear();
    m_reader.tick();
    QCOMPARE(m_boxes->texts(), QStringList{received(SenderFio, text)});
    QCOMPARE(rowCount(), 0);
}

void TestUserMessages::memoAcceptsNoMoreThan199()
{
    QPlainTextEdit *memo = m_sender.dialog().MemoMessage();
    memo->setPlainText(QString(250, 'x'));
    // 250 characters set at once are cut to the first 199.
    QCOMPARE(memo->toPlainText(), QString(199, 'x'));

    // Of a paste into the middle only what fits is kept; the text around it stays.
    memo->setPlainText(QString(100, 'a') + QString(90, 'b'));
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(100);
    memo->setTextCursor(cursor);
    memo->insertPlainText(QString(20, 'c'));
    // 190 characters leave room for 9, so of the 20 pasted only 9 are kept and the 90 after the
    // cursor stay.
    QCOMPARE(memo->toPlainText(), QString(100, 'a') + QString(9, 'c') + QString(90, 'b'));
    // At the limit a typed key adds nothing.
    QTest::keyClick(memo, Qt::Key_Z);
    QCOMPARE(memo->toPlainText().size(), 199);
    memo->clear();
}

// An emoji is one character of the column but two UTF-16 units: 199 of them fit, and a cut
// never leaves half of one (the server would store it as "?").
void TestUserMessages::memoCountsCharactersNotUnits()
{
    // `smile` is one character of the column but two UTF-16 units, as the comment above says.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    QPlainTextEdit *memo = m_sender.dialog().MemoMessage();
    QString many;
    for (int i = 0; i < 250; ++i)
        many += smile;
    memo->setPlainText(many);
    QCOMPARE(UserMessages::characterCount(memo->toPlainText()), 199);
    // 199 characters of `smile` take 2 × 199 = 398 UTF-16 units.
    QCOMPARE(memo->toPlainText(), many.left(2 * 199));

    memo->setPlainText(QString(198, 'x'));
    QTextCursor cursor = memo->textCursor();
    cursor.movePosition(QTextCursor::End);
    memo->setTextCursor(cursor);
    memo->insertPlainText(smile + smile);
    // 198 + 1 = 199 characters fit, so the second `smile` is dropped whole, not split in half.
    QCOMPARE(memo->toPlainText(), QString(198, 'x') + smile);

    // Stored and read back whole.
    const QString reader = DemoLogin::plain(Tag);
    // SendUserMessage writes directly without the dialog; the box must end with all 199
    // characters.
    QVERIFY(m_sender.messages().SendUserMessage(reader, many.left(2 * 199)));
    m_reader.tick();
    QCOMPARE(m_boxes->shown.size(), 1);
    QVERIFY(m_boxes->shown.at(0).text.endsWith(many.left(2 * 199)));
    memo->clear();
}

void TestUserMessages::messagesOfANameTwinStayUnread_data()
{
    QTest::addColumn<QString>("addressee");
    // Twins of the reader's login: the same name in upper case, and the same name with a trailing
    // blank.
    QTest::newRow("other case") << DemoLogin::plain(Tag).toUpper();
    QTest::newRow("trailing blank") << DemoLogin::plain(Tag) + " ";
}

void TestUserMessages::messagesOfANameTwinStayUnread()
{
    QFETCH(QString, addressee);
    const QString reader = DemoLogin::plain(Tag);
    // Both sends succeed; only the one with the exact login may reach the reader.
    QVERIFY(m_sender.messages().SendUserMessage(addressee, "Не для вас"));
    QVERIFY(m_sender.messages().SendUserMessage(reader, "Для вас"));
    m_reader.tick();
    QCOMPARE(m_boxes->shown.size(), 1);
    QVERIFY(m_boxes->shown.at(0).text.endsWith("Для вас"));
    QCOMPARE(rowCount(), 1);
    // BINARY compares byte for byte, so the row that remains is the twin's, not the reader's.
    QCOMPARE(rowCount("ToVal = BINARY " + SqlQuote(addressee)), 1);
}

void TestUserMessages::withoutRecipientNothingIsSent()
{
    // "Отправить" without a choice: the user is asked to choose, the dialog stays open.
    sendByDialog(m_sender, QString(), "Кому-нибудь");
    QCOMPARE(m_boxes->shown.size(), 1);
    QCOMPARE(m_boxes->shown[0].text, QString("Выберите получателя сообщения."));
    QCOMPARE(m_boxes->shown[0].caption, QString("Отправка сообщения"));
    QCOMPARE(m_boxes->shown[0].icon, MessageService::Icon::Warning);
    QCOMPARE(rowCount(), 0);

    // A dialog closed with OK and no recipient still sends nothing.
    m_boxes->clear();
    // Accepting without a click and without a recipient must still warn and write nothing.
    m_script.other = [](QDialog &d) {
        qobject_cast<TFormSendMessage *>(&d)->MemoMessage()->setPlainText("Кому-нибудь");
        return int(QDialog::Accepted);
    };
    m_sender.form().action("ActionSendMessage")->trigger();
    QCOMPARE(m_boxes->texts(), QStringList{"Выберите получателя сообщения."});
    QCOMPARE(rowCount(), 0);
    // Calling send() directly with no recipient returns NoRecipient and writes nothing.
    QCOMPARE(m_sender.messages().send(QString(), "x"), UserMessages::SendResult::NoRecipient);
    QCOMPARE(rowCount(), 0);
}

void TestUserMessages::serverGoneWhileSendingIsReported()
{
    // Reads the sender's own connection id, so the admin connection can end exactly that session.
    DataSet id(&m_sender.form().dataModule()->SQLConnection1());
    id.reopen("SELECT CONNECTION_ID()");
    const QString connectionId = id.value(0, 0).toString();
    const QString reader = DemoLogin::plain(Tag);
    m_script.other = [&](QDialog &d) {
        auto *dialog = qobject_cast<TFormSendMessage *>(&d);
        dialog->ComboBoxTo()->setCurrentIndex(dialog->RecipientLogins.indexOf(reader));
        dialog->MemoMessage()->setPlainText("Не дойдет");
        // The server drops the sender's connection while the dialog is open.
        m_admin.execute("KILL CONNECTION " + connectionId);
        dialog->BitBtn1()->click();
        return dialog->result();
    };
    m_sender.form().action("ActionSendMessage")->trigger();
    QCOMPARE(m_boxes->shown.size(), 1);
    QCOMPARE(m_boxes->shown[0].text, QString("Ошибка отправки сообщения."));
    QCOMPARE(m_boxes->shown[0].caption, QString("Отправка сообщения"));
    // The failure is reported with an error icon, and no row is written.
    QCOMPARE(m_boxes->shown[0].icon, MessageService::Icon::Error);
    QCOMPARE(rowCount(), 0);
}

void TestUserMessages::messagesOfOneSecondAreAllShown_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Each pair differs only by text, case or trailing blank, or not at all, and both rows share
    // one WriteTime.
    QTest::newRow("different") << QString("Первое") << QString("Второе");
    QTest::newRow("same text") << QString("Одно и то же") << QString("Одно и то же");
    QTest::newRow("case only") << QString("Привет") << QString("привет");
    QTest::newRow("trailing blank") << QString("Итог") << QString("Итог ");
}

void TestUserMessages::messagesOfOneSecondAreAllShown()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QString reader = DemoLogin::plain(Tag);
    m_sender.messages().setClock([] { return Moment; });
    QVERIFY(m_sender.messages().SendUserMessage(reader, first));
    QVERIFY(m_sender.messages().SendUserMessage(reader, second));
    // Both rows carry the same second, so time alone cannot tell them apart.
    QCOMPARE(rowCount("WriteTime = '2026-03-02 10:15:30'"), 2);

    // Closing the first box deletes that row only.
    QStringList leftWhileShown;
    // At each box, record which texts are still stored.
    m_boxes->onShow = [&](const QString &) { leftWhileShown << storedTexts(reader).join("|"); };
    m_reader.tick();
    m_boxes->onShow = nullptr;
    QCOMPARE(m_boxes->texts(), (QStringList{received(SenderFio, first), received(SenderFio, second)}));
    // The first box sees both rows and the second only the second, so each close deletes exactly
    // one row.
    QCOMPARE(leftWhileShown, (QStringList{first + "|" + second, second}));
    QCOMPARE(rowCount(), 0);
}

void TestUserMessages::messageArrivingWhileShownIsKept()
{
    const QString reader = DemoLogin::plain(Tag);
    m_sender.messages().setClock([] { return Moment; });
    QVERIFY(m_sender.messages().SendUserMessage(reader, "Первое"));
    // While the reader looks at the first, the same second brings another one.
    m_boxes->onShow = [&](const QString &) {
        // Cleared first so the hook fires only for the first box.
        m_boxes->onShow = nullptr;
        QVERIFY(m_sender.messages().SendUserMessage(reader, "Второе"));
    };
    m_reader.tick();
    QCOMPARE(m_boxes->texts(), QStringList{received(SenderFio, "Первое")});
    // The message written while the first box was open stays stored, even though it has the same
    // second.
    QCOMPARE(storedTexts(reader), QStringList{"Второе"});
    m_boxes->clear();
    m_reader.tick();
    QCOMPARE(m_boxes->texts(), QStringList{received(SenderFio, "Второе")});
    QCOMPARE(rowCount(), 0);
}

void TestUserMessages::tickWhileABoxIsOpenDoesNothing()
{
    const QString reader = DemoLogin::plain(Tag);
    QVERIFY(m_sender.messages().SendUserMessage(reader, "Первое"));
    QVERIFY(m_sender.messages().SendUserMessage(reader, "Второе"));
    QList<bool> busy;
    m_boxes->onShow = [&](const QString &) {
        // While a box is open the messaging reports busy, and a tick that fires then must not open
        // a second box.
        busy << m_reader.messages().busy();
        m_reader.tick(); // the timer fires while the box is open
    };
    m_reader.tick();
    m_boxes->onShow = nullptr;
    // Two boxes, not four: the nested ticks showed nothing.
    QCOMPARE(m_boxes->shown.size(), 2); // one box per message, none stacked
    QCOMPARE(busy, (QList<bool>{true, true}));
    QVERIFY(!m_reader.messages().busy());
    QCOMPARE(rowCount(), 0);
}

void TestUserMessages::failedDeleteShowsTheMessageAgain()
{
    const QString reader = DemoLogin::plain(Tag);
    QVERIFY(m_sender.messages().SendUserMessage(reader, "Первое"));
    QVERIFY(m_sender.messages().SendUserMessage(reader, "Второе"));
    // The reader may read but no longer delete once the first box is open.
    const auto restore = qScopeGuard([&] { m_admin.execute("DROP TRIGGER IF EXISTS qt_messages_keep"); });
    m_boxes->onShow = [&](const QString &) {
        m_boxes->onShow = nullptr;
        // From the first box on, every DELETE on Messages fails with SQLSTATE 45000.
        m_admin.execute("CREATE TRIGGER qt_messages_keep BEFORE DELETE ON Messages FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'kept'");
    };
    m_reader.tick();
    QCOMPARE(m_boxes->shown.size(), 2); // the failed delete is not shown and ends nothing
    // Both rows survive the failed deletes.
    QCOMPARE(rowCount(), 2);
    m_admin.execute("DROP TRIGGER qt_messages_keep");
    m_boxes->clear();
    m_reader.tick();
    // With the trigger gone, the next tick shows both messages again and deletes them.
    QCOMPARE(m_boxes->texts(), (QStringList{received(SenderFio, "Первое"), received(SenderFio, "Второе")}));
    QCOMPARE(rowCount(), 0);
}

void TestUserMessages::failedCheckIsSilent()
{
    QVERIFY(m_sender.messages().SendUserMessage(DemoLogin::plain(Tag), "Первое"));
    // With the table renamed, the reader's check query fails.
    m_admin.execute("RENAME TABLE Messages TO Messages_away");
    // Set false once the table is back, so the guard renames it only if the test ends early.
    bool away = true;
    const auto restore = qScopeGuard([&] {
        if (away)
            m_admin.execute("RENAME TABLE Messages_away TO Messages");
    });
    m_reader.tick();
    QVERIFY(m_boxes->shown.isEmpty()); // no box, not even the error display's
    // A failed check leaves the messaging not busy, so the next tick checks again.
    QVERIFY(!m_reader.messages().busy());
    m_admin.execute("RENAME TABLE Messages_away TO Messages");
    away = false;
    m_reader.tick();
    // Once the table is back, the message written before the rename is shown.
    QCOMPARE(m_boxes->texts(), QStringList{received(SenderFio, "Первое")});
}

void TestUserMessages::boxesShowPlainText()
{
    // Builds the box the message service would show, without running it.
    const auto box = DialogMessageService::build("Сообщение", received(SenderFio, "<b>жирно</b>"),
                                                 MessageService::Icon::Information, int(MessageService::Button::Ok),
                                                 MessageService::Button::Ok);
    // Plain text format: markup in a message is shown as typed, not rendered.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    // LF CR is one line break on screen.
    QCOMPARE(box->text(), "Сообщение от " + SenderFio + ":\n" + QString(35, '-') + "\n<b>жирно</b>");
}

void TestUserMessages::startUpInstallsTheMessaging()
{
    QTemporaryDir work;
    Startup::Options options;
    options.workingDirectory = work.path();
    // No settle delay and no message loop, so run() returns once startup completes.
    options.settleMs = 0;
    options.runMessageLoop = false;
    RegisterFeatureWindows();
    // Windows registered by RegisterFeatureWindows are cleared again when the test ends.
    const auto unregister = qScopeGuard([] { Startup::clearRegisteredWindows(); });
    Startup startup(options);
    startup.run();
    QVERIFY(startup.createdWindows().contains("TFormSendMessage"));
    TFormMain *form = startup.FormMain();
    QVERIFY(form->findChild<UserMessaging *>());
    auto *dialog = form->findChild<TFormSendMessage *>("FormSendMessage");
    QVERIFY(dialog);
    for (const char *name : {"EditFrom", "ComboBoxTo", "MemoMessage", "BitBtn1", "BitBtn2"})
        QVERIFY2(dialog->findChild<QWidget *>(name), name);
    QVERIFY(form->findChild<DataSet *>("SQLClientDataSetMessageCheck"));
    QVERIFY(form->findChild<DataSet *>("SQLDataSetMessageSend"));
    // Startup alone shows no message box.
    QVERIFY(m_boxes->shown.isEmpty());
}

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestUserMessages)
#include "tst_usermessages.moc"
