/*
 * Drives the event log tab of the main window on a demo database created by DemoLogin with tag lt,
 * plus six WorkLog records of the test's own around 5 June 2006. Each test logs in through the
 * form's login action and selects a day through the day action. Modal dialogs are answered by
 * DemoLogin::Script through the ModalRunner hook, and message boxes are caught by
 * ScriptedMessages, any of which fails the test in cleanup. The grid's Message column is compared
 * with a WorkLog query the test writes itself, so the tab's filtering is checked against
 * independent SQL.
 */
#include "DemoLogin.h"
#include "TestDb.h"
#include "ScriptedMessages.h"
#include "components/ui/DataGrid.h"
#include "components/ui/GridTableView.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "shell/LocalConfig.h"
#include "shell/LogView.h"
#include "shell/ui/LinkLabel.h"
#include "shell/ui/LogTab.h"
#include "shell/ui/TFormBudgetInterval.h"
#include "shell/ui/TFormWait.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Records on the 4th and the 7th sit just outside this day, one on each side.
const QDate Day(2006, 6, 5);
const QString Tag = QStringLiteral("lt");

// Records of our own around the demo day; the demo itself logs only data receipts at month starts.
const QStringList Records{
    "('2006-06-04 23:59:59', 'Редактирование', '2006-06-04', 'До дня', 'u1', 'Иванов П.С.', 0, 'AL')",
    "('2006-06-05 10:00:00', 'Редактирование', '2006-06-05', 'Разрешен  платеж АЛ', 'u1', 'Иванов П.С.', 0, 'AL')",
    "('2006-06-05 11:00:00', 'Безопасность', NULL, 'Зарегистрирован пользователь Петров И.И.', 'u2', 'Петров И.И.', 0, '')",
    "('2006-06-05 12:00:00', 'Ошибка', NULL, 'Не могу синхронизировать время с сервером.', 'u2', 'Петров И.И.', 0, '')",
    // Written on the 6th about the 5th: listed for both days.
    "('2006-06-06 09:00:00', 'Редактирование', '2006-06-05', 'Запрещен  платеж ЛУ', 'u1', 'Иванов П.С.', 1, 'LU')",
    "('2006-06-07 08:00:00', 'Редактирование', '2006-06-07', 'Разрешен  платеж АЛ 7', 'u1', 'Иванов П.С.', 0, 'AL')",
};
} // namespace

// The event log tab in the main window, logged in on a copy of the demo database.
class TestLogTab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void daySelectionListsTheDaysEdits();
    void intervalDialogChangesLabelAndRows();
    void categoryChoice_data();
    void categoryChoice();
    void branchChoice();
    void daySelectionResetsFiltersButNotCombos();
    void serviceFlagShowsTheCategory_data();
    void serviceFlagShowsTheCategory();
    void changeDuringAReloadWaitsForIt();

private:
    void login(const QString &user);
    void selectDay(const QDate &day);
    void choose(QComboBox *combo, const QString &text);
    QStringList messages() const;
    QStringList expected(const QString &where);
    bool categoryShown() const;

    QString m_db = QStringLiteral("qt_logtab");
    QTemporaryDir m_dir;
    Connection m_admin;
    DemoLogin::Script m_script;
    std::unique_ptr<DemoLogin::Window> m_window;
    std::unique_ptr<ScriptedMessages> m_messages;
    LogTab *m_tab = nullptr;
};

void TestLogTab::initTestCase()
{
    // Test mode keeps standard paths apart from the user's real locations while the window runs.
    QStandardPaths::setTestModeEnabled(true);
    DemoLogin::create(m_db, Tag);
    TestDb::exec(m_db, {"INSERT INTO WorkLog (RecordTime, MessKind, DataDate, Message, UserName, UserFIO, RedLine, "
                        "PlantPrefix) VALUES " + Records.join(", ")});
    TestDb::connect(m_admin, m_db);
    // The ini gets the host and port but no default user name.
    LoginFixture::writeLocalIni(LocalConfig::pathIn(m_dir.path()));
}

void TestLogTab::init()
{
    m_script = DemoLogin::Script();
    // Every modal dialog run through ModalRunner is passed to the script, whose user, date and
    // other fields the tests set before acting.
    ModalRunner::setHook([this](QDialog &d) { return m_script.answer(d); });
    m_messages = std::make_unique<ScriptedMessages>();
    m_window = std::make_unique<DemoLogin::Window>(m_db, LocalConfig::pathIn(m_dir.path()));
    // install is expected to put the log tab on the form and return it; a null return fails init.
    m_tab = LogTab::install(*m_window->form);
    QVERIFY(m_tab);
}

void TestLogTab::cleanup()
{
    // Any message box shown during a test fails it, with the box texts as the failure message.
    QVERIFY2(m_messages->shown.isEmpty(), qPrintable(m_messages->texts().join("; ")));
    m_window.reset();
    m_messages.reset();
    ModalRunner::setHook(nullptr);
}

void TestLogTab::login(const QString &user)
{
    m_script.user = user;
    // Logging in runs the form's own action; the session name check confirms that the scripted
    // dialog supplied the user.
    m_window->form->ActionLoginExecute();
    QCOMPARE(m_window->form->session().UserName, user);
}

void TestLogTab::selectDay(const QDate &day)
{
    m_script.date = day;
    m_window->form->action("ActionDaySelect")->trigger();
    QCOMPARE(m_window->form->session().CurrentDay, day);
}

void TestLogTab::choose(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so it is emitted by hand, as a user's choice would
    // emit it.
    emit combo->activated(index);
}

QStringList TestLogTab::messages() const
{
    const DataGrid *grid = m_tab->DBGridEhLog();
    // The column is found by field name, so the check does not depend on column order.
    const int column = grid->columnIndex("Message");
    QStringList out;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        out << grid->model()->index(row, column).data().toString();
    return out;
}

// Our own statement for the rows the tab should list, in record time order.
QStringList TestLogTab::expected(const QString &where)
{
    QStringList out;
    // Rows are ordered by RecordTime, the order the tab is expected to list them in.
    for (const auto &row : m_admin.fetch("SELECT Message FROM WorkLog WHERE " + where + " ORDER BY RecordTime").rows)
        out << row[0].toString();
    return out;
}

bool TestLogTab::categoryShown() const
{
    const DataGrid *grid = m_tab->DBGridEhLog();
    return !grid->view()->isColumnHidden(grid->columnIndex("MessKind"));
}

void TestLogTab::daySelectionListsTheDaysEdits()
{
    login(DemoLogin::service(Tag));
    QVERIFY(!m_tab->view()->SQLClientDataSetLogRead()->isOpen()); // nothing before a day
    selectDay(Day);
    // A day means records written on that day or about that day, and by default only the editing
    // category. Here that gives the 10:00 edit and the one written on the 6th about the 5th.
    const QStringList want = expected("((RecordTime BETWEEN '2006-06-05 00:00:00' AND '2006-06-05 23:59:59') "
                                      "OR DataDate = '2006-06-05') AND MessKind = 'Редактирование'");
    QCOMPARE(want, (QStringList{"Разрешен  платеж АЛ", "Запрещен  платеж ЛУ"}));
    QCOMPARE(messages(), want);
    QCOMPARE(m_tab->LabelLogInterval()->text(), QString("за 05.06.2006"));
    // With the default category the category column is expected to be hidden.
    QVERIFY(!categoryShown());

    // The grid: two text lines per row, the columns and widths of the log.
    const DataGrid *grid = m_tab->DBGridEhLog();
    QCOMPARE(grid->rowLines(), 2);
    QStringList fields;
    for (int c = 0; c < grid->columnCount(); ++c)
        fields << grid->columnAt(c).field + ":" + grid->columnAt(c).title + ":"
                      + QString::number(grid->columnWidth(grid->columnAt(c).field));
    // Designed widths, widened by the grid for its font.
    auto width = [grid](int designed) { return QString::number(grid->scaledWidth(designed)); };
    QCOMPARE(fields, (QStringList{"RecordTime:Дата время:" + width(141), "UserFIO:Пользователь:" + width(124),
                                  "Message:Событие:" + width(400), "MessKind:Категория:" + width(150)}));
    // Row 0, column 0 is RecordTime, shown as day.month.year with seconds.
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QString("05.06.2006 10:00:00"));

    // The next day lists the record written on the 6th about the 5th too.
    selectDay(Day.addDays(1));
    QCOMPARE(messages(), QStringList{"Запрещен  платеж ЛУ"});
}

void TestLogTab::intervalDialogChangesLabelAndRows()
{
    login(DemoLogin::service(Tag));
    selectDay(Day);
    QString caption;
    QDate shownStart, shownStop;
    bool accept = false;
    // This lambda answers the interval dialog: it notes the title and the preset dates, then
    // either rejects or sets 5 to 7 June and accepts. Any other dialog is rejected.
    m_script.other = [&](QDialog &d) {
        auto *interval = qobject_cast<TFormBudgetInterval *>(&d);
        if (!interval)
            return int(QDialog::Rejected);
        caption = interval->windowTitle();
        shownStart = interval->startDate();
        shownStop = interval->stopDate();
        if (!accept)
            return int(QDialog::Rejected);
        interval->MonthCalendarStart()->setSelectedDate(Day);
        interval->MonthCalendarStop()->setSelectedDate(Day.addDays(2));
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(m_tab->LabelLogInterval(), Qt::LeftButton);
    QCOMPARE(caption, QString("Интервал просмотра журнала событий"));
    // The dialog is expected to open with both ends on the chosen day.
    QCOMPARE(shownStart, Day);
    QCOMPARE(shownStop, Day);
    QCOMPARE(m_tab->LabelLogInterval()->text(), QString("за 05.06.2006")); // cancelled: nothing changes
    QCOMPARE(messages().size(), 2);

    accept = true;
    QTest::mouseClick(m_tab->LabelLogInterval(), Qt::LeftButton);
    QCOMPARE(m_tab->LabelLogInterval()->text(), QString("за период с 05.06.2006 по 07.06.2006"));
    QCOMPARE(messages(), expected("((RecordTime BETWEEN '2006-06-05 00:00:00' AND '2006-06-07 23:59:59') "
                                  "OR DataDate BETWEEN '2006-06-05' AND '2006-06-07') AND MessKind = 'Редактирование'"));
    // 5 to 7 June adds the 7th's edit to the day's two, giving three; the 4th's edit stays out.
    QCOMPARE(messages().size(), 3);
}

void TestLogTab::categoryChoice_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("column");
    const QString day = "((RecordTime BETWEEN '2006-06-05 00:00:00' AND '2006-06-05 23:59:59') OR DataDate = '2006-06-05')";
    // Все shows every category of the day: both edits plus the registration and the error record,
    // four rows, with the category column visible.
    QTest::newRow("Все") << "Все" << day << 4 << true;
    // The program's own error records are "Ошибка", not "Ошибки".
    QTest::newRow("Ошибки") << "Ошибки" << day + " AND MessKind = 'Ошибки'" << 0 << false;
    QTest::newRow("Безопасность") << "Безопасность" << day + " AND MessKind = 'Безопасность'" << 1 << false;
    QTest::newRow("Редактирование") << "Редактирование" << day + " AND MessKind = 'Редактирование'" << 2 << false;
}

void TestLogTab::categoryChoice()
{
    QFETCH(QString, item);
    QFETCH(QString, where);
    QFETCH(int, rows);
    QFETCH(bool, column);
    login(DemoLogin::service(Tag));
    selectDay(Day);
    choose(m_tab->ComboBoxLogKind(), item);
    QCOMPARE(messages(), expected(where));
    QCOMPARE(messages().size(), rows);
    QCOMPARE(categoryShown(), column);
    // Все leaves the category filter empty; any other item becomes the filter itself.
    QCOMPARE(m_tab->view()->state().LogKindFilter, item == "Все" ? QString() : item);
}

void TestLogTab::branchChoice()
{
    login(DemoLogin::service(Tag));
    const Session &s = m_window->form->session();
    QComboBox *plant = m_tab->ComboBoxLogPlant();
    QCOMPARE(plant->count(), s.PlantPrefixList.size());
    QCOMPARE(plant->itemText(0), s.AllUnitsCaption);
    const int lu = s.PlantPrefixList.indexOf("LU");
    // LU must exist as a branch prefix and sit after the all-units entry at index 0.
    QVERIFY(lu > 0);

    // Before a day is chosen the choice only sets the filter.
    plant->setCurrentIndex(lu);
    emit plant->activated(lu);
    QCOMPARE(m_tab->view()->state().LogPlantFilter, QString("LU"));
    QVERIFY(!m_tab->view()->SQLClientDataSetLogRead()->isOpen());

    selectDay(Day);
    // Selecting a day clears the branch filter set before it, so the LU choice has to be made
    // again.
    QCOMPARE(m_tab->view()->state().LogPlantFilter, QString()); // the day selection clears it
    plant->setCurrentIndex(lu);
    emit plant->activated(lu);
    QCOMPARE(messages(), QStringList{"Запрещен  платеж ЛУ"});
    plant->setCurrentIndex(0);
    emit plant->activated(0);
    // Back to all units: both edits of the day are listed again.
    QCOMPARE(messages().size(), 2);
}

void TestLogTab::daySelectionResetsFiltersButNotCombos()
{
    login(DemoLogin::service(Tag));
    selectDay(Day);
    choose(m_tab->ComboBoxLogKind(), "Все");
    choose(m_tab->ComboBoxLogPlant(), m_tab->ComboBoxLogPlant()->itemText(
                                          m_window->form->session().PlantPrefixList.indexOf("LU")));
    QCOMPARE(messages(), QStringList{"Запрещен  платеж ЛУ"});
    QVERIFY(categoryShown());
    const QString plantText = m_tab->ComboBoxLogPlant()->currentText();

    // Selecting the same day again puts the category back to the default edits and the branch back
    // to all, while the combo texts are left as they were.
    selectDay(Day);
    // Edits of every branch again, although the combos still read as chosen.
    QCOMPARE(messages(), (QStringList{"Разрешен  платеж АЛ", "Запрещен  платеж ЛУ"}));
    QVERIFY(!categoryShown());
    QCOMPARE(m_tab->ComboBoxLogKind()->currentText(), QString("Все"));
    QCOMPARE(m_tab->ComboBoxLogPlant()->currentText(), plantText);
}

void TestLogTab::serviceFlagShowsTheCategory_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("category");
    QTest::newRow("ServiceFlag") << DemoLogin::service(Tag) << true;
    QTest::newRow("no ServiceFlag") << DemoLogin::plain(Tag) << false;
    // The level-0 user is expected to see the category choice, as the ServiceFlag user does.
    QTest::newRow("AccessLevel 0") << DemoLogin::level0(Tag) << true;
}

void TestLogTab::serviceFlagShowsTheCategory()
{
    QFETCH(QString, user);
    QFETCH(bool, category);
    // These checks run before the login, so the hidden state and the default category are those of
    // the tab as built.
    QVERIFY(m_tab->ComboBoxLogKind()->isHidden()); // before a login
    QVERIFY(m_tab->LabelLogKindLabel()->isHidden());
    QCOMPARE(m_tab->ComboBoxLogKind()->currentText(), QString("Редактирование"));
    login(user);
    QCOMPARE(!m_tab->ComboBoxLogKind()->isHidden(), category);
    QCOMPARE(!m_tab->LabelLogKindLabel()->isHidden(), category);
    // The log follows every day selection, whatever the rights.
    selectDay(Day);
    QCOMPARE(messages().size(), 2);
}

void TestLogTab::changeDuringAReloadWaitsForIt()
{
    // The wait window exists for the whole test so that each reload of the log data set can check
    // that it was shown.
    TFormWait wait;
    login(DemoLogin::service(Tag));
    selectDay(Day);
    DataSet *ds = m_tab->view()->SQLClientDataSetLogRead();
    int opens = 0;
    bool waitShown = true;
    // Each reset that ends with the data set open counts as a reload and must happen while the
    // wait window is visible.
    connect(ds, &DataSet::reset, this, [&] {
        if (ds->isOpen()) {
            ++opens;
            waitShown = waitShown && wait.isVisible();
        }
    });
    // The category is chosen while the branch's reload lets events run.
    QMetaObject::invokeMethod(this, [this] { choose(m_tab->ComboBoxLogKind(), "Все"); }, Qt::QueuedConnection);
    choose(m_tab->ComboBoxLogPlant(),
           m_tab->ComboBoxLogPlant()->itemText(m_window->form->session().PlantPrefixList.indexOf("AL")));
    QVERIFY(opens >= 1);
    QVERIFY2(waitShown, "a reload ran outside the wait window: reloads nested");
    // Once every reload is done the wait window must be hidden again.
    QVERIFY(wait.isHidden());
    // Both choices end up applied: category Все with an empty filter and a shown column, and
    // branch AL, listing only the AL edit of the day.
    QCOMPARE(m_tab->view()->state().LogKindFilter, QString());
    QCOMPARE(messages(), QStringList{"Разрешен  платеж АЛ"});
    QVERIFY(categoryShown());
}

QTEST_MAIN(TestLogTab)
#include "tst_logtab.moc"
