/*
 * Tests that the event log view builds its WorkLog query from a date interval, a branch prefix and
 * a category, and lists the matching records in time order. initTestCase makes a fresh database
 * and writes four records through WorkLog with the server clock pinned by SET timestamp. It
 * inserts a fifth record directly as another program's record, then builds one LogView that every
 * test shares. init puts that view back on 5 March 2008 with every category before each test, so
 * each test starts from the same filter state. messages() cuts each listed row down to a short
 * message prefix, so the expected lists compare those prefixes in RecordTime order.
 */
#include "TestDb.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/DayData.h"
#include "shell/DaySelection.h"
#include "shell/DayViewState.h"
#include "shell/LogView.h"
#include "shell/Session.h"
#include "shell/WorkLog.h"

#include <QtTest>

// The event log view over records written by WriteWorkLog and by other programs.
class TestLogView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void intervalLabel_data();
    void intervalLabel();
    void statement_data();
    void statement();
    void recordAboutADayIsListedOnBothDays_data();
    void recordAboutADayIsListedOnBothDays();
    void serverTimeWhenTheClockWasNotSet();
    void categories_data();
    void categories();
    void branchFilter();
    void filterIsResetByDaySelection();
    void quotesStayInsideLiterals();

private:
    // Pins the server clock to serverTime, then writes one record through a fresh WorkLog on the
    // shared connection and session. Because the session says the clock sync failed, the record is
    // stamped with the server's pinned time. The clock stays pinned until someone sets it back to
    // DEFAULT.
    void writeAt(const QString &serverTime, const QString &message, const QString &kind, const QDate &dataDate,
                 const QString &plant);
    // Returns the first eight characters of each listed message, trimmed, in the view's row order.
    // For example, "Не могу синхронизировать..." becomes "Не могу" once the trailing space is
    // trimmed.
    QStringList messages();
    QString m_db;
    // The connection used both to write the records and by the view, which holds its address.
    Connection m_c;
    Session m_session;
    // Created once in initTestCase after all records exist, and parented to the test object so Qt
    // deletes it.
    LogView *m_view = nullptr;
};

void TestLogView::writeAt(const QString &serverTime, const QString &message, const QString &kind,
                          const QDate &dataDate, const QString &plant)
{
    // The session's NOW() is pinned, so the record carries this server time.
    m_c.execute("SET timestamp = UNIX_TIMESTAMP('" + serverTime + "')");
    WorkLog(m_c, m_session).WriteWorkLog(message, kind, dataDate, 0, plant);
}

void TestLogView::initTestCase()
{
    m_db = TestDb::createFresh("qt_logview");
    TestDb::connect(m_c, m_db);
    m_session.UserName = "buh";
    m_session.UserFIO = "Петренко П.П.";
    // With a failed sync, WorkLog stamps records with the server's NOW(), which writeAt pins.
    // serverTimeWhenTheClockWasNotSet checks this.
    m_session.TimeSyncFailed = true;
    // Written on 6 March about 5 March, so it is the record that should appear under either day.
    writeAt("2008-03-06 12:00:00", "Разрешен  платеж филиала Алчевский от 05.03.2008 №1", "Редактирование",
            QDate(2008, 3, 5), "AL");
    writeAt("2008-03-05 09:00:00", "Не могу синхронизировать время с сервером.", "Ошибка", QDate(), "");
    writeAt("2008-03-05 09:01:00", "Зарегистрирован пользователь Петренко П.П.", "Безопасность", QDate(), "");
    // The apostrophe in this message is read back intact by quotesStayInsideLiterals.
    writeAt("2008-03-05 11:00:00", "Запрещен  платеж филиала Брянковский от 05.03.2008 №2 (O'Brien)",
            "Редактирование", QDate(2008, 3, 5), "BR");
    // Unpins the server clock so that the direct insert and later writes are not held at the last
    // pinned time.
    m_c.execute("SET timestamp = DEFAULT");
    // A record of the loading program, which this program never writes.
    TestDb::exec(m_db, {"INSERT INTO WorkLog (RecordTime, MessKind, DataDate, Message, UserName, UserFIO, RedLine, "
                        "PlantPrefix) VALUES ('2008-03-05 10:00:00', 'Прием данных', '2008-03-05', 'Принят реестр', "
                        "'loader', '', 0, 'BR')"});
    m_view = new LogView(&m_c, this);
}

void TestLogView::init()
{
    // The day reset also sets the category and branch filters. filterIsResetByDaySelection shows
    // it leaves only editing records of every branch, so the combo call has to come after it to
    // widen the list back to every category.
    m_view->state().resetToDay(QDate(2008, 3, 5));
    m_view->setKindFromCombo("Все");
}

QStringList TestLogView::messages()
{
    QStringList out;
    const DataSet &ds = *m_view->SQLClientDataSetLogRead();
    for (int row = 0; row < ds.rowCount(); ++row)
        out << ds.value(row, "Message").toString().left(8).trimmed();
    return out;
}

void TestLogView::intervalLabel_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("stop");
    QTest::addColumn<QString>("label");
    // One day gives the short "за" label, and a longer interval gives the "с ... по ..." form.
    // Both dates are shown as dd.MM.yyyy.
    QTest::newRow("one day") << QDate(2008, 3, 5) << QDate(2008, 3, 5) << "за 05.03.2008";
    QTest::newRow("interval") << QDate(2008, 3, 1) << QDate(2008, 3, 5) << "за период с 01.03.2008 по 05.03.2008";
}

void TestLogView::intervalLabel()
{
    QFETCH(QDate, start);
    QFETCH(QDate, stop);
    QFETCH(QString, label);
    m_view->setInterval(start, stop);
    // The label is read only after RefreshLogView has run for the new interval.
    m_view->RefreshLogView();
    QCOMPARE(m_view->intervalLabel(), label);
}

void TestLogView::statement_data()
{
    QTest::addColumn<QString>("plantFilter");
    QTest::addColumn<QString>("kindCombo");
    QTest::addColumn<QString>("filters");
    // With every branch and category, no filter clauses at all are added between the date
    // condition and ORDER BY.
    QTest::newRow("every branch and category") << "" << "Все" << "";
    // Each added clause starts with " AND", ends with "\n\r", and names the branch before the
    // category.
    QTest::newRow("one branch, one category") << "AL" << "Редактирование"
                                              << " AND PlantPrefix = 'AL'\n\r AND MessKind = 'Редактирование'\n\r";
}

void TestLogView::statement()
{
    QFETCH(QString, plantFilter);
    QFETCH(QString, kindCombo);
    QFETCH(QString, filters);
    m_view->setInterval(QDate(2008, 3, 1), QDate(2008, 3, 5));
    m_view->state().LogPlantFilter = plantFilter;
    m_view->setKindFromCombo(kindCombo);
    m_view->RefreshLogView();
    // A record matches when it was written inside the interval or is about a day inside it. For
    // the interval 1–5 March, RecordTime runs from 2008-03-01 00:00:00 to 2008-03-05 23:59:59, and
    // DataDate runs from 2008-03-01 to 2008-03-05.
    QCOMPARE(m_view->SQLClientDataSetLogRead()->commandText(),
             "SELECT * from WorkLog\n\r"
             " where\n\r"
             " ((RecordTime >= '2008-03-01 00:00:00' AND RecordTime <= '2008-03-05 23:59:59')\n\r"
             " OR \n\r"
             "(DataDate >= '2008-03-01' AND DataDate <= '2008-03-05'))\n\r"
                 + filters + "ORDER BY RecordTime");
}

void TestLogView::recordAboutADayIsListedOnBothDays_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("listed");
    // The permission record has RecordTime 6 March 12:00 and DataDate 5 March. It matches 5 March
    // through DataDate and 6 March through RecordTime, and neither 4 nor 7 March.
    QTest::newRow("4 March") << QDate(2008, 3, 4) << false;
    QTest::newRow("5 March, the day it is about") << QDate(2008, 3, 5) << true;
    QTest::newRow("6 March, the day it was written") << QDate(2008, 3, 6) << true;
    QTest::newRow("7 March") << QDate(2008, 3, 7) << false;
}

void TestLogView::recordAboutADayIsListedOnBothDays()
{
    QFETCH(QDate, day);
    QFETCH(bool, listed);
    m_view->setInterval(day, day);
    m_view->RefreshLogView();
    QCOMPARE(messages().contains("Разрешен"), listed);
}

void TestLogView::serverTimeWhenTheClockWasNotSet()
{
    // Reads the table directly, with no view, to see the stored stamp and names.
    const auto stamped = m_c.fetch("SELECT RecordTime, UserName, UserFIO FROM WorkLog WHERE Message LIKE 'Разрешен%'");
    QCOMPARE(stamped.rows.size(), 1);
    // This is the pinned server time from initTestCase and not the workstation's time, because
    // TimeSyncFailed was set.
    QCOMPARE(stamped.rows[0][0].toDateTime(), QDateTime(QDate(2008, 3, 6), QTime(12, 0)));
    QCOMPARE(stamped.rows[0][2].toString(), QString("Петренко П.П."));

    // With the clock set, the workstation's time is used even when the server's differs.
    Session synced = m_session;
    // Only the sync flag changes, so the same user writes the record and only the time source
    // differs.
    synced.TimeSyncFailed = false;
    // The server is pinned to 2001. A later year in the record shows it took the workstation's
    // clock and not NOW().
    m_c.execute("SET timestamp = UNIX_TIMESTAMP('2001-01-01 00:00:00')");
    WorkLog(m_c, synced).WriteWorkLog("Проверка часов", "Безопасность", QDate(), 0, "");
    m_c.execute("SET timestamp = DEFAULT");
    const auto local = m_c.fetch("SELECT RecordTime FROM WorkLog WHERE Message = 'Проверка часов'");
    QVERIFY(local.rows[0][0].toDateTime().date().year() > 2001);
    // Removes the check record so the later list tests still see exactly five records.
    m_c.execute("DELETE FROM WorkLog WHERE Message = 'Проверка часов'");
}

void TestLogView::categories_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("categoryColumn");
    // With every category, all five records from 5 March are listed in time order, and the
    // category column is shown. Each single category hides that column.
    QTest::newRow("Все") << "Все"
                         << QStringList{"Не могу", "Зарегист", "Принят р", "Запрещен", "Разрешен"}
                         << true;
    // The program writes its errors as "Ошибка"; the filter entry "Ошибки" finds none of them.
    QTest::newRow("Ошибки") << "Ошибки" << QStringList{} << false;
    QTest::newRow("Безопасность") << "Безопасность" << QStringList{"Зарегист"} << false;
    QTest::newRow("Прием данных") << "Прием данных" << QStringList{"Принят р"} << false;
    QTest::newRow("Редактирование") << "Редактирование" << QStringList{"Запрещен", "Разрешен"} << false;
}

void TestLogView::categories()
{
    QFETCH(QString, combo);
    QFETCH(QStringList, listed);
    QFETCH(bool, categoryColumn);
    // Each row's combo text must be one of the entries the view offers, so the test uses real
    // combo choices.
    QVERIFY(LogView::kindItems().contains(combo));
    m_view->setKindFromCombo(combo);
    m_view->RefreshLogView();
    QCOMPARE(messages(), listed);
    QCOMPARE(m_view->categoryColumnVisible(), categoryColumn);
    // MessKind stays the last column whichever filter is chosen; only its visibility changes.
    QCOMPARE(m_view->columns().last().field, QString("MessKind"));
    QCOMPARE(m_view->columns().last().visible, categoryColumn);
}

void TestLogView::branchFilter()
{
    // Index i of the branch combo maps to prefixes[i], and index 0 means every branch.
    const QStringList prefixes = {"", "AL", "BR"};
    // Index 1 picks "AL". The only AL record is the permission record, listed on 5 March through
    // its DataDate.
    QVERIFY(m_view->setPlantFromIndex(1, prefixes));
    m_view->RefreshLogView();
    QCOMPARE(messages(), QStringList{"Разрешен"});
    // Indexes outside the list are refused, and LogPlantFilter keeps "AL", as the next check
    // confirms.
    QVERIFY(!m_view->setPlantFromIndex(3, prefixes));
    QVERIFY(!m_view->setPlantFromIndex(-1, prefixes));
    QCOMPARE(m_view->state().LogPlantFilter, QString("AL"));
    // The empty prefix removes the branch clause, so all five records of the day come back.
    QVERIFY(m_view->setPlantFromIndex(0, prefixes));
    m_view->RefreshLogView();
    QCOMPARE(messages().size(), 5);
}

void TestLogView::filterIsResetByDaySelection()
{
    // The combos still read "Все" and a branch; the day selection resets only the state.
    m_view->setKindFromCombo("Все");
    m_view->state().LogPlantFilter = "AL";
    m_view->setInterval(QDate(2008, 3, 1), QDate(2008, 3, 10));
    // What the log tab's refresher does after a day selection.
    m_view->state().resetToDay(QDate(2008, 3, 5));
    m_view->RefreshLogView();
    QCOMPARE(m_view->intervalLabel(), QString("за 05.03.2008"));
    QCOMPARE(messages(), (QStringList{"Запрещен", "Разрешен"}));
    QVERIFY(!m_view->categoryColumnVisible());
}

void TestLogView::quotesStayInsideLiterals()
{
    // A prefix with a quote matches nothing. The query must still run and return an empty list.
    m_view->state().LogPlantFilter = "A'";
    m_view->RefreshLogView();
    QCOMPARE(messages(), QStringList{});
    m_view->state().LogPlantFilter = "BR";
    m_view->setKindFromCombo("Редактирование");
    m_view->RefreshLogView();
    // The BR editing record is the one with an apostrophe in its text. It comes back unchanged as
    // the first row.
    QCOMPARE(m_view->SQLClientDataSetLogRead()->value(0, "Message").toString(),
             QString("Запрещен  платеж филиала Брянковский от 05.03.2008 №2 (O'Brien)"));
}

// The view is used with no window, so a core application is enough here.
QTEST_GUILESS_MAIN(TestLogView)
#include "tst_logview.moc"
