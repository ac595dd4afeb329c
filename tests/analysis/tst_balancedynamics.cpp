/*
 * Tests BalanceDynamics, which computes daily balance rows for one login into calctemp and reads
 * them back, together with the balance dynamics window built on it. The fresh database gets the
 * small March 2006 fixture for branches AA and BB and 120 days of 2007 for CC. Rows are compared
 * as text through datasetRows, one space-joined line per row, with "-" for a null value. The cases
 * cover rounding of amounts, rows kept apart per login, refused writes, clicks that arrive during
 * a computation, paging of the balance chart, and logins longer than an old column. Delete
 * statements are counted through the server's session status counters.
 */
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "analysis/BalanceDynamics.h"
#include "analysis/ui/TFormStartCheck.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/SqlText.h"
#include "shell/Session.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QValueAxis>
#include <QtTest>

namespace {
const QString User = QStringLiteral("qt_an_dyn");
QDate day(int d) { return QDate(2006, 3, d); }

// Dates print as their day of the month only and nulls as "-"; for example, a CheckDate of
// 2006-03-05 prints as 5.
QString row(const DataSet &set, int r)
{
    QStringList out;
    for (const char *field : {"CheckDate", "PlantPrefix", "FaktStart", "IncomeSum", "TotalMinus", "CalcStart", "Delta", "WorkRez"}) {
        const QVariant v = set.value(r, QString::fromLatin1(field));
        out << (v.isNull() ? QStringLiteral("-") : v.typeId() == QMetaType::QDate ? QString::number(v.toDate().day()) : v.toString());
    }
    return out.join(QLatin1Char(' '));
}

QStringList datasetRows(const DataSet &set)
{
    QStringList out;
    for (int r = 0; r < set.rowCount(); ++r)
        out << row(set, r);
    return out;
}

// Branches AA and BB over a few days of March 2006.
QStringList march2006()
{
    // sm adds balance rows. A BANK_NAME of '<Income>' carries the day's income rather than a bank
    // balance.
    const QString sm = "INSERT INTO startmoney (PlantPrefix, PAY_DATA, BANK_NAME, START_SUM, PostMoment) VALUES ";
    const QString dd = "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, PAY_SUM, Flags) VALUES ";
    return {
        // AA: days 1, 2 and 5 with balances 1000, 1300 (two banks) and 900; day 3 income only.
        sm + "('AA','2006-03-01','Bank1',1000,NOW()),('AA','2006-03-01','<Income>',500,NOW()),"
             "('AA','2006-03-02','Bank1',1000,NOW()),('AA','2006-03-02','Bank2',300,NOW()),"
             "('AA','2006-03-02','<Income>',0,NOW()),('AA','2006-03-03','<Income>',70,NOW()),"
             "('AA','2006-03-05','Bank1',900,NOW())",
        // Day 1: 150 allowed and 50 forbidden; day 2: 300; day 4 has payments but no balance.
        dd + "('AA','2006-03-01',1,'x',150,0),('AA','2006-03-01',2,'y',50,1),('AA','2006-03-02',1,'x',300,0),"
             "('AA','2006-03-04',1,'x',999,0)",
        // BB: one day of 1234.6 and one of 1234.4.
        sm + "('BB','2006-03-01','Bank1',1234.6,NOW()),('BB','2006-03-02','Bank1',1234.4,NOW())",
    };
}

// AA over the whole of March 2006; columns: day plant FaktStart IncomeSum TotalMinus CalcStart Delta WorkRez.
const QStringList AaMarch{"1 AA 1000 500 200 - - 300", "2 AA 1300 0 300 1300 0 -300", "5 AA 900 - - 1000 -100 0"};

// Reads one counter of this connection's server session. SHOW SESSION STATUS returns the name in
// column 0 and the value in column 1; a missing row reads as 0.
int sessionCounter(Connection &connection, const char *name)
{
    const auto result = connection.fetch("SHOW SESSION STATUS LIKE " + SqlQuote(QString::fromLatin1(name)));
    return result.rows.value(0).value(1).toInt();
}

// Returns the dates at the two ends of the first horizontal axis, that is, the page of days the
// chart shows.
QPair<QDate, QDate> shownDays(QChartView *view)
{
    const auto *x = static_cast<QDateTimeAxis *>(view->chart()->axes(Qt::Horizontal).first());
    return {x->min().date(), x->max().date()};
}

// Top of the first vertical axis; it follows the largest value on the shown page.
double shownTop(QChartView *view)
{
    return static_cast<QValueAxis *>(view->chart()->axes(Qt::Vertical).first())->max();
}

QLineSeries *series(QChartView *view, const QString &field)
{
    for (QAbstractSeries *s : view->chart()->series())
        if (s->objectName() == field)
            return static_cast<QLineSeries *>(s);
    return nullptr;
}
} // namespace

// The balance dynamics on a small fixture: two branches over a few days of March 2006.
class TestBalanceDynamics : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void amount_data();
    void amount();
    void compute_data();
    void compute();
    void anotherLoginsRowsStay();
    void refusedDeleteChangesNothing();
    void secondClickDuringComputationIsIgnored();
    void balanceChartPagesAt90Points();
    void longLoginComputes_data();
    void longLoginComputes();
    void loginLongerThanAnOldColumnIsRefused();

private:
    // Reads the stored rows through a new DataSet on the given connection, or on m_connection when
    // none is given.
    QStringList rows(BalanceDynamics &dynamics, Connection *connection = nullptr);
    // The balance dynamics window over all branches and the interval.
    std::unique_ptr<TFormStartCheck> window(Connection &connection, const Session &session, const QDate &start,
                                            const QDate &stop);
    Session m_session;
    // An empty dataset without a query, so the window's plant combo holds only the all-branches
    // item.
    DataSet *m_noPlants = nullptr;

    QString m_db = QStringLiteral("qt_an_dynamics");
    Connection m_connection;
};

void TestBalanceDynamics::initTestCase()
{
    TestDb::createFresh(m_db);
    TestDb::exec(m_db, march2006());
    // CC: 120 days of 2007, 1000 on each of the first 90 and 50000 on the rest.
    QStringList cc;
    // The first 90 days hold 1000 and the last 30 hold 50000, so the top of the vertical axis
    // tells the two chart pages apart.
    for (int i = 0; i < 120; ++i)
        cc << QString("('CC','%1','Bank1',%2,NOW())").arg(QDate(2007, 1, 1).addDays(i).toString(Qt::ISODate)).arg(i < 90 ? 1000 : 50000);
    TestDb::exec(m_db, {"INSERT INTO startmoney (PlantPrefix, PAY_DATA, BANK_NAME, START_SUM, PostMoment) VALUES " + cc.join(',')});
    TestDb::connect(m_connection, m_db);
    m_session.UserName = User;
    m_session.AccessLevel = 10;
    // Parented to the test object, which deletes it.
    m_noPlants = new DataSet(&m_connection, QString(), this);
}

std::unique_ptr<TFormStartCheck> TestBalanceDynamics::window(Connection &connection, const Session &session,
                                                             const QDate &start, const QDate &stop)
{
    // The dates are set after prepare(), which fills in defaults of its own.
    auto form = std::make_unique<TFormStartCheck>(connection, session, *m_noPlants);
    form->prepare();
    form->findChild<QDateEdit *>("DateTimePickerStart")->setDate(start);
    form->findChild<QDateEdit *>("DateTimePickerStop")->setDate(stop);
    form->show();
    return form;
}

void TestBalanceDynamics::amount_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("up") << 1234.6 << "1235";
    QTest::newRow("down") << 1234.4 << "1234";
    // Halves round away from zero in both directions: 2.5 gives 3 and -2.5 gives -3.
    QTest::newRow("half away from zero") << 2.5 << "3";
    QTest::newRow("negative half") << -2.5 << "-3";
    QTest::newRow("negative") << -100.4 << "-100";
    // A large amount stays in plain digits, with no exponent.
    QTest::newRow("large") << 12345678901.2 << "12345678901";
    QTest::newRow("zero") << 0.0 << "0";
}

void TestBalanceDynamics::amount()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(BalanceDynamics::SqlAmount(value), text);
}

QStringList TestBalanceDynamics::rows(BalanceDynamics &dynamics, Connection *connection)
{
    DataSet graph(connection ? connection : &m_connection);
    // openGraph fills the dataset with the rows of this object's login.
    dynamics.openGraph(graph);
    return datasetRows(graph);
}

void TestBalanceDynamics::compute_data()
{
    QTest::addColumn<QString>("plant");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("expected");
    // Columns: day plant FaktStart IncomeSum TotalMinus CalcStart Delta WorkRez.
    QTest::newRow("previous listed row") << "AA" << 1 << 31 << AaMarch;
    // 1234.6 rounds up to 1235. A day with no income and no payments has WorkRez 0.
    QTest::newRow("rounding, single day") << "BB" << 1 << 1 << QStringList{"1 BB 1235 - - - - 0"};
    QTest::newRow("rounding down") << "BB" << 2 << 2 << QStringList{"2 BB 1234 - - - - 0"};
    // An empty plant prints as an empty field, hence the double space. Day 2: FaktStart 1300 +
    // 1234.4 rounds to 2534, and CalcStart 2234.6 + 500 - 200 rounds to 2535. Delta matches the
    // rounded figures: 2534 - 2535 = -1.
    QTest::newRow("all branches") << "" << 1 << 2
        << QStringList{"1  2235 500 200 - - 300", "2  2534 0 300 2535 -1 -300"};
    // Day 3 has only income and day 4 only payments, with no balance on either, so no rows at all.
    QTest::newRow("income-only day") << "AA" << 3 << 4 << QStringList();
}

void TestBalanceDynamics::compute()
{
    QFETCH(QString, plant);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, expected);
    BalanceDynamics dynamics(m_connection, User);
    int pumps = 0;
    // Counts the calls through which compute lets events run; at least one is expected.
    dynamics.setPump([&pumps] { ++pumps; });
    QCOMPARE(dynamics.compute(plant, day(from), day(to)), BalanceDynamics::Result::Done);
    QCOMPARE(rows(dynamics), expected);
    QVERIFY(pumps > 0);
    // Every computation ends with its transaction closed.
    QVERIFY(!m_connection.inTransaction());
}

void TestBalanceDynamics::anotherLoginsRowsStay()
{
    // Both logins write into the same table. Computing for one must not touch the rows of the
    // other.
    BalanceDynamics other(m_connection, "qt_an_other");
    other.compute("BB", day(1), day(1));
    BalanceDynamics mine(m_connection, User);
    mine.compute("AA", day(1), day(2));
    QCOMPARE(rows(mine).size(), 2);
    QCOMPARE(rows(other), QStringList{"1 BB 1235 - - - - 0"});
}

void TestBalanceDynamics::refusedDeleteChangesNothing()
{
    BalanceDynamics before(m_connection, User);
    before.compute("AA", day(1), day(5));
    const QStringList kept = rows(before);

    const QString ro = QStringLiteral("qt_an_ro");
    QStringList grants;
    for (const char *host : {"127.0.0.1", "localhost"}) {
        const QString account = SqlQuote(ro) + "@" + SqlQuote(QString::fromLatin1(host));
        grants << "DROP USER IF EXISTS " + account << "CREATE USER " + account + " IDENTIFIED BY 'ro'"
               << "GRANT SELECT ON " + SqlIdent(m_db) + ".* TO " + account;
    }
    TestDb::exec(QString(), grants);
    Connection readOnly;
    readOnly.SetConnectionParam("HostName", TestDb::host());
    readOnly.SetConnectionParam("Port", QString::number(TestDb::port()));
    readOnly.SetConnectionParam("Database", m_db);
    readOnly.SetConnectionParam("User_Name", ro);
    readOnly.SetConnectionParam("Password", "ro");
    readOnly.open();
    // The same login on the read-only connection. Its delete is refused, so compute reports
    // AccessDenied, leaves no transaction open and keeps the rows computed before.
    BalanceDynamics refused(readOnly, User);
    QCOMPARE(refused.compute("BB", day(1), day(2)), BalanceDynamics::Result::AccessDenied);
    QVERIFY(!readOnly.inTransaction());
    QCOMPARE(rows(before), kept);
}

void TestBalanceDynamics::secondClickDuringComputationIsIgnored()
{
    // A double click, or Enter on the default button, arrives while the computation lets events
    // run: it must neither start a second run inside the first nor commit the first one's rows.
    ScriptedMessages messages;
    auto form = window(m_connection, m_session, day(1), day(31));
    auto *button = form->findChild<QPushButton *>("ButCalcStartCheck");
    // Baseline of this session's delete counter. One computation run shows as exactly one more.
    const int deletes = sessionCounter(m_connection, "Com_delete");
    int ticks = 0;
    QList<bool> enabledInside;
    QList<bool> visibleInside;
    QTimer again;
    // A zero interval fires only when the event loop runs. Here that is inside the computation,
    // whenever it pumps events.
    again.setInterval(0);
    connect(&again, &QTimer::timeout, this, [&] {
        // The timer stops itself after three ticks, so the clicks cannot go on without end.
        if (++ticks > 3) {
            again.stop();
            return;
        }
        enabledInside << button->isEnabled();
        button->click();               // the button, should it take a click
        form->ButCalcStartCheckClick(); // a click queued before the button went grey
        // Closing would let the main window open and reset the window inside the computation.
        form->findChild<QPushButton *>("BitBtn1")->click();
        QTest::keyClick(form.get(), Qt::Key_Escape);
        visibleInside << form->isVisible();
    });
    again.start();
    // Runs the whole computation before returning; the ticks happen inside this call.
    button->click();
    again.stop();

    QVERIFY(ticks > 0);
    QCOMPARE(sessionCounter(m_connection, "Com_delete") - deletes, 1); // one computation
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(!m_connection.inTransaction());
    // All branches over March. Day 5: FaktStart 900, and CalcStart 2534.4 + 0 - 300 rounds to
    // 2234, so Delta is 900 - 2234 = -1334.
    const QStringList all{"1  2235 500 200 - - 300", "2  2534 0 300 2535 -1 -300", "5  900 - - 2234 -1334 0"};
    QCOMPARE(datasetRows(*form->ClientDataSetGraph()), all);
    QCOMPARE(series(form->chart(0), "FaktStart")->count(), 3);
    // The button was grey on every tick and the window stayed open.
    QCOMPARE(enabledInside, QList<bool>(enabledInside.size(), false));
    QCOMPARE(visibleInside, QList<bool>(visibleInside.size(), true));
    // The button is enabled again once the computation ends, and closing then works.
    QVERIFY(button->isEnabled());
    form->findChild<QPushButton *>("BitBtn1")->click();
    QVERIFY(!form->isVisible());
}

void TestBalanceDynamics::balanceChartPagesAt90Points()
{
    // 120 days, January 1 to April 30, 2007.
    auto form = window(m_connection, m_session, QDate(2007, 1, 1), QDate(2007, 4, 30));
    form->findChild<QPushButton *>("ButCalcStartCheck")->click();
    QCOMPARE(form->ClientDataSetGraph()->rowCount(), 120);
    QChartView *balance = form->chart(0);
    // January to March holds 31 + 28 + 31 = 90 days.
    const QPair<QDate, QDate> first{QDate(2007, 1, 1), QDate(2007, 3, 31)}; // rows 1 to 90
    const QPair<QDate, QDate> second{QDate(2007, 4, 1), QDate(2007, 4, 30)};

    // The series keep every row; the axes show one page of 90 rows at a time.
    QCOMPARE(series(balance, "FaktStart")->count(), 120);
    QCOMPARE(shownDays(balance), first);
    // The first page holds only the 1000 values, so its top stays below 50000.
    QVERIFY(shownTop(balance) < 50000);
    balance->setFocus();
    QTest::keyClick(balance, Qt::Key_PageDown);
    QCOMPARE(shownDays(balance), second);
    QVERIFY(shownTop(balance) >= 50000);
    // PageDown on the last page leaves it where it is.
    QTest::keyClick(balance, Qt::Key_PageDown); // no page beyond the last
    QCOMPARE(shownDays(balance), second);
    QTest::keyClick(balance, Qt::Key_PageUp);
    QCOMPARE(shownDays(balance), first);

    // The popup turns the page of the shown chart.
    form->findChild<QTabWidget *>("PageControl1")->setCurrentIndex(1);
    auto *next = form->findChild<QAction *>("CmdNextPage");
    QVERIFY(next);
    next->trigger();
    QCOMPARE(shownDays(balance), second);
    form->resize(1100, 650);
    form->grab().save(QDir::temp().filePath("formstartcheck_page2.png"));
    form->findChild<QAction *>("CmdPriorPage")->trigger();
    QCOMPARE(shownDays(balance), first);

    // The other charts show all rows at once; a new computation starts at the first page.
    QCOMPARE(shownDays(form->chart(2)), (QPair<QDate, QDate>(QDate(2007, 1, 1), QDate(2007, 4, 30))));
    // The chart is left on page two so the next check can show that a new computation goes back to
    // page one.
    QTest::keyClick(balance, Qt::Key_PageDown);
    form->findChild<QPushButton *>("ButCalcStartCheck")->click();
    QCOMPARE(shownDays(balance), first);
}

void TestBalanceDynamics::longLoginComputes_data()
{
    QTest::addColumn<QString>("login");
    // Both logins are longer than the 15 characters of the old column used below.
    QTest::newRow("20 characters") << "qt_an_dyn_" + QString(10, 'l');
    QTest::newRow("60 characters") << "qt_an_dyn_" + QString(50, 'l');
}

void TestBalanceDynamics::longLoginComputes()
{
    QFETCH(QString, login);
    BalanceDynamics dynamics(m_connection, login);
    // A second run replaces the first one's rows.
    for (int run = 0; run < 2; ++run) {
        QCOMPARE(dynamics.compute("AA", day(1), day(31)), BalanceDynamics::Result::Done);
        QCOMPARE(rows(dynamics), AaMarch);
    }
    // BINARY makes the match exact to the byte, so only this login's rows are counted; the count 3
    // proves the second run replaced the first.
    const auto stored = m_connection.fetch("select count(*) from calctemp where BINARY UserName = " + SqlQuote(login));
    QCOMPARE(stored.rows.value(0).value(0).toInt(), AaMarch.size());
}

void TestBalanceDynamics::loginLongerThanAnOldColumnIsRefused()
{
    // A database made before calctemp held whole logins.
    const QString db = TestDb::createFresh("qt_an_dynamics_old");
    // The column is narrowed before the fixture is loaded.
    TestDb::exec(db, QStringList{"ALTER TABLE calctemp MODIFY UserName CHAR(15) NOT NULL"} + march2006());
    Connection old;
    TestDb::connect(old, db);
    // Counts the rows of every login, so any write at all would show.
    const auto count = [&old] { return old.fetch("select count(*) from calctemp").rows.value(0).value(0).toInt(); };
    // 20 characters, 5 more than the CHAR(15) column holds.
    const QString login = "qt_an_dyn_" + QString(10, 'l');

    BalanceDynamics refused(old, login);
    // Refused before anything is written: the count stays 0 and no transaction stays open.
    QCOMPARE(refused.compute("AA", day(1), day(31)), BalanceDynamics::Result::LoginTooLong);
    QCOMPARE(refused.refusalText(), BalanceDynamics::LoginTooLongText(15));
    QVERIFY(refused.refusalText().endsWith('.'));
    QCOMPARE(count(), 0);
    QVERIFY(!old.inTransaction());

    // A login that fits still computes there.
    BalanceDynamics fits(old, "qt_an_dyn_15chr");
    QCOMPARE(fits.compute("AA", day(1), day(31)), BalanceDynamics::Result::Done);
    QCOMPARE(rows(fits, &old), AaMarch);

    // The window shows the refusal and writes nothing.
    {
        ScriptedMessages messages;
        Session session = m_session;
        session.UserName = login;
        auto form = window(old, session, day(1), day(31));
        form->findChild<QPushButton *>("ButCalcStartCheck")->click();
        QCOMPARE(messages.texts(), QStringList{BalanceDynamics::LoginTooLongText(15)});
        // Still the three rows of the login that fits; the window added none.
        QCOMPARE(count(), AaMarch.size());
    }

    // The upgrade file (which may be applied again) makes room for the login.
    QFile file(QFINDTESTDATA("../../data/upgrade/001_calctemp_username.sql"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList upgrade;
    // Lines that start with "--" are dropped, then the text is split at ';' into trimmed
    // statements that are not empty.
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n'))
        if (!line.trimmed().startsWith("--"))
            upgrade << line;
    QStringList statements;
    for (const QString &statement : upgrade.join('\n').split(';'))
        if (!statement.trimmed().isEmpty())
            statements << statement.trimmed();
    QVERIFY(!statements.isEmpty());
    // Applied twice to show the upgrade can be run again.
    TestDb::exec(db, statements + statements);
    // The same object now computes; the rows of the 15-character login are kept beside the new
    // ones.
    QCOMPARE(refused.compute("AA", day(1), day(31)), BalanceDynamics::Result::Done);
    QCOMPARE(rows(refused, &old), AaMarch);
    QCOMPARE(rows(fits, &old), AaMarch);
}

QTEST_MAIN(TestBalanceDynamics)
#include "tst_balancedynamics.moc"
