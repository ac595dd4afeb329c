/*
 * Tests DaySelection over a fixture with branches AL and BR and three payment rows on 2008-03-05.
 * select loads DayData and sets the session day and the view periods. choosePlant and
 * setShowForbidden change session state that reloadQuietly then loads. DayReload decides automatic
 * and requested reloads from the session alone. init resets the session and views before each
 * test.
 */
#include "TestDb.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/DayData.h"
#include "data/SqlError.h"
#include "shell/DayReload.h"
#include "shell/DaySelection.h"
#include "shell/DayViewState.h"
#include "shell/DayRefreshRegistry.h"
#include "shell/Session.h"

#include <QtTest>

using Refresh = DaySelection::Refresh;
// Lets QVector<Refresh> serve as a QTest data column in refreshPlan_data.
Q_DECLARE_METATYPE(QVector<DaySelection::Refresh>)

// Choosing the day and the branch, and what that does to the other views and the reload timers.
class TestDaySelection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void selectingADay();
    void todayOrNot_data();
    void todayOrNot();
    void refreshPlan_data();
    void refreshPlan();
    void failedLoadLeavesTheViews();
    void branchChoice();
    void forbiddenSwitchReloads();
    void reloadOnlyAfterADayWasChosen_data();
    void reloadOnlyAfterADayWasChosen();
    void requestedReloadRunsOnce();

private:
    QString m_db;
    Connection m_c;
    Session m_session;
    DayViewState m_views;
};

void TestDaySelection::initTestCase()
{
    m_db = TestDb::createFresh("qt_dayselection");
    // AL has an allowed row of 10 and a forbidden row of 20 (Flags 1); BR has one allowed row of
    // 30.
    TestDb::exec(m_db, {
        "INSERT INTO plantlist (SENDPREFIX, PLANT_NAME, ShortName, NPP, OFF_FLAG) VALUES "
        "('AL','Алчевский хлебокомбинат','Алчевский х/к',1,'False'),"
        "('BR','Брянковский хлебокомбинат','Брянковский х/к',2,'False')",
        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, PAY_SUM, Level1, Flags) VALUES "
        "('AL','2008-03-05',1,10,2,0),('AL','2008-03-05',2,20,2,1),('BR','2008-03-05',1,30,2,0)",
    });
    TestDb::connect(m_c, m_db);
}

void TestDaySelection::init()
{
    m_session = Session();
    // Index 0 is the empty prefix that stands for all branches; AL and BR follow at 1 and 2.
    m_session.PlantPrefixList = {"", "AL", "BR"};
    m_views = DayViewState();
}

void TestDaySelection::selectingADay()
{
    DayData dd(m_c);
    DaySelection selection(m_session, dd, m_views);
    m_session.CurrentPlantPrefix = "AL";
    QVector<Refresh> ran;
    DayRefreshRegistry refreshers;
    // Every refresher is registered, but with default rights only LogView and StartMoneyPivot run,
    // in plan order.
    for (Refresh r : {Refresh::MoneyMove, Refresh::Budget, Refresh::SalesMode, Refresh::LogView,
                      Refresh::StartMoneyPivot, Refresh::BankViews, Refresh::CashReport})
        refreshers.add(r, [&ran, &dd, r] {
            QVERIFY(dd.SQLClientDataSetDayData()->isOpen()); // the day is loaded before any view refreshes
            ran << r;
        });
    // The second argument is the current date; select compares the chosen day with it.
    selection.select(QDate(2008, 3, 5), QDate(2008, 3, 5));
    refreshers.runPlan(m_session);

    QCOMPARE(m_session.CurrentDay, QDate(2008, 3, 5));
    QCOMPARE(dd.loadedDay(), QDate(2008, 3, 5));
    QCOMPARE(dd.loadedPlantPrefix(), QString("AL"));
    QCOMPARE(m_views.BudgetPeriodStart, QDate(2008, 3, 5));
    QCOMPARE(m_views.BudgetPeriodEnd, QDate(2008, 3, 5));
    // The sales interval runs from the first of the month to the chosen day: 1 to 5 March is 5
    // days.
    QCOMPARE(m_views.SalesIntervalStart, QDate(2008, 3, 1));
    QCOMPARE(m_views.SalesIntervalStop, QDate(2008, 3, 5));
    QCOMPARE(m_views.SalesDayCount, 5);
    QCOMPARE(m_views.PlantSortField, QString("ShipCount"));
    QCOMPARE(m_views.SvodSortField, QString("PLANT_NAME"));
    QCOMPARE(m_views.SalesSortOrder, QString("DESC"));
    QCOMPARE(m_views.CashPeriodStart, QDate(2008, 3, 5));
    QCOMPARE(m_views.CashPeriodEnd, QDate(2008, 3, 5));
    QCOMPARE(ran, (QVector<Refresh>{Refresh::LogView, Refresh::StartMoneyPivot}));
    QCOMPARE(DaySelection::dayCaption(m_session.CurrentDay), QString("на 05.03.2008"));

    // Once the sales views count their days, the count is theirs.
    selection.CountSalesDays = [](const QDate &from, const QDate &to) {
        return from == QDate(2008, 2, 1) && to == QDate(2008, 2, 29) ? 25 : -1;
    };
    selection.select(QDate(2008, 2, 29), QDate(2008, 3, 5));
    QCOMPARE(m_views.SalesDayCount, 25);
}

void TestDaySelection::todayOrNot_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("today");
    const QDate today = QDate(2008, 3, 5);
    QTest::newRow("today") << today << true;
    QTest::newRow("yesterday") << today.addDays(-1) << false;
}

void TestDaySelection::todayOrNot()
{
    QFETCH(QDate, day);
    QFETCH(bool, today);
    DayData dd(m_c);
    DaySelection selection(m_session, dd, m_views);
    // Preset to the opposite value so the check shows select wrote it.
    m_session.CurrentDayIsToday = !today;
    selection.select(day, QDate(2008, 3, 5));
    QCOMPARE(m_session.CurrentDayIsToday, today);
    QCOMPARE(DayReload::autoRefreshDue(m_session), today);
}

void TestDaySelection::refreshPlan_data()
{
    QTest::addColumn<int>("accessLevel");
    QTest::addColumn<bool>("moneyMove");
    QTest::addColumn<bool>("budget");
    QTest::addColumn<bool>("sales");
    QTest::addColumn<bool>("cash");
    QTest::addColumn<QVector<Refresh>>("plan");
    // LogView and StartMoneyPivot appear in every plan; the other refreshes depend on the rights
    // and the access level.
    QTest::newRow("no rights") << 0 << false << false << false << false
                               << QVector<Refresh>{Refresh::LogView, Refresh::StartMoneyPivot};
    QTest::newRow("every right") << 1 << true << true << true << true
                                 << QVector<Refresh>{Refresh::MoneyMove, Refresh::Budget, Refresh::SalesMode,
                                                     Refresh::LogView, Refresh::StartMoneyPivot,
                                                     Refresh::BankViews, Refresh::CashReport};
    QTest::newRow("bank views by access level") << 5 << false << false << false << true
                                                << QVector<Refresh>{Refresh::LogView, Refresh::StartMoneyPivot,
                                                                    Refresh::BankViews, Refresh::CashReport};
}

void TestDaySelection::refreshPlan()
{
    QFETCH(int, accessLevel);
    QFETCH(bool, moneyMove);
    QFETCH(bool, budget);
    QFETCH(bool, sales);
    QFETCH(bool, cash);
    QFETCH(QVector<Refresh>, plan);
    m_session.AccessLevel = accessLevel;
    m_session.rights.MoneyMoveTab = moneyMove;
    m_session.rights.BudgetTab = budget;
    m_session.rights.SalesReportTab = sales;
    m_session.rights.CashReportTab = cash;
    QCOMPARE(DaySelection::refreshPlan(m_session), plan);
}

void TestDaySelection::failedLoadLeavesTheViews()
{
    // A Connection never connected makes the load throw SqlError. The session day is already set,
    // but the view periods keep their old values and loading is not left on.
    Connection closed;
    DayData dd(closed);
    DaySelection selection(m_session, dd, m_views);
    m_views.CashPeriodStart = QDate(2008, 1, 1);
    QVERIFY_THROWS_EXCEPTION(SqlError, selection.select(QDate(2008, 3, 5), QDate(2008, 3, 5)));
    QCOMPARE(m_session.CurrentDay, QDate(2008, 3, 5));
    QCOMPARE(m_views.CashPeriodStart, QDate(2008, 1, 1));
    QVERIFY(!dd.isLoading());
    // The branch change swallows the same error.
    QVERIFY(!selection.reloadQuietly());
}

void TestDaySelection::branchChoice()
{
    DayData dd(m_c);
    DaySelection selection(m_session, dd, m_views);
    // Index 2 is BR; 3 is past the end and -1 below it, both refused without changing the prefix.
    QVERIFY(selection.choosePlant(2));
    QCOMPARE(m_session.CurrentPlantPrefix, QString("BR"));
    QVERIFY(!selection.choosePlant(3));
    QVERIFY(!selection.choosePlant(-1));
    QCOMPARE(m_session.CurrentPlantPrefix, QString("BR"));
    QVERIFY(!selection.reloadAllowed()); // no day chosen yet: the state changes, nothing loads

    selection.select(QDate(2008, 3, 5), QDate(2008, 3, 6));
    // BR's only row on the day.
    QCOMPARE(dd.ClientDataSetDayData()->rowCount(), 1);
    // The tab "Все" selects item 0: all branches.
    QVERIFY(selection.choosePlant(0));
    // All branches: no prefix is loaded, and the two allowed rows of AL and BR show while AL's
    // forbidden row stays hidden.
    QVERIFY(selection.reloadQuietly());
    QCOMPARE(dd.loadedPlantPrefix(), QString());
    QCOMPARE(dd.ClientDataSetDayData()->rowCount(), 2);
}

void TestDaySelection::forbiddenSwitchReloads()
{
    DayData dd(m_c);
    DaySelection selection(m_session, dd, m_views);
    m_session.CurrentPlantPrefix = "AL";
    selection.select(QDate(2008, 3, 5), QDate(2008, 3, 6));
    // Only AL's allowed 10 counts; after the switch the forbidden 20 is added, giving 30.
    QCOMPARE(dd.DayPaySum().toString(), QString("10.0000"));
    selection.setShowForbidden(true);
    QVERIFY(m_session.ShowForbidden);
    QVERIFY(selection.reloadQuietly());
    QCOMPARE(dd.ClientDataSetDayData()->rowCount(), 2);
    QCOMPARE(dd.DayPaySum().toString(), QString("30.0000"));
}

void TestDaySelection::reloadOnlyAfterADayWasChosen_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("allowed");
    // A null date and 1 January 2000 do not count as a chosen day; any later date does.
    QTest::newRow("none") << QDate() << false;
    QTest::newRow("1 January 2000") << QDate(2000, 1, 1) << false;
    QTest::newRow("2 January 2000") << QDate(2000, 1, 2) << true;
}

void TestDaySelection::reloadOnlyAfterADayWasChosen()
{
    QFETCH(QDate, day);
    QFETCH(bool, allowed);
    DayData dd(m_c);
    DaySelection selection(m_session, dd, m_views);
    m_session.CurrentDay = day;
    QCOMPARE(selection.reloadAllowed(), allowed);
}

void TestDaySelection::requestedReloadRunsOnce()
{
    // A posted request is stored, taken once, then cleared, so a second take finds nothing.
    QVERIFY(!DayReload::takeReloadRequest(m_session));
    const QDateTime posted(QDate(2008, 3, 5), QTime(10, 0));
    DayReload::requestReload(m_session, posted);
    QCOMPARE(m_session.ReloadRequestTime, posted);
    QVERIFY(DayReload::takeReloadRequest(m_session));
    QVERIFY(!m_session.ReloadRequestTime.isValid());
    QVERIFY(!DayReload::takeReloadRequest(m_session));
}

QTEST_GUILESS_MAIN(TestDaySelection)
#include "tst_dayselection.moc"
