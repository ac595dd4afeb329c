/*
 * Tests MoneyMove's day movement per branch, BranchJump's target from the movement grid, and
 * GetDayConstant on a DayData. All of them use one database seeded once in initTestCase. The
 * movement is refreshed once for D5, and every test reads the same data sets, so no test may
 * change them. The seed gives each active branch one case: payments, no payment, only forbidden
 * payments, or nothing on the day.
 */
#include "TestDb.h"
#include "data/Connection.h"
#include "data/Currency.h"
#include "data/DataSet.h"
#include "data/DayData.h"
#include "register/BranchJump.h"
#include "register/DayConstant.h"
#include "register/MoneyMove.h"

#include <QtTest>

// The day movement per branch, the jump from its grid, and the day's constants.
class TestMoneyMove : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void statements();
    void rowsPerBranch_data();
    void rowsPerBranch();
    void footerSumsIncludeBranchesWithoutPayments();
    void jumpFromTheMovementGrid_data();
    void jumpFromTheMovementGrid();
    void dayConstants();

private:
    // Searches the pay-income data set row by row for a PlantPrefix and returns -1 when it is
    // absent.
    int rowOf(const QString &prefix) const;
    QString m_db;
    Connection m_c;
    // Created with this test object as its QObject parent.
    MoneyMove *m_move = nullptr;
};

static const QDate D5(2008, 3, 5);

void TestMoneyMove::initTestCase()
{
    m_db = TestDb::createFresh("qt_moneymove");
    // The 'OF' branch is switched off, so the movement leaves it out. AL's payment and CC's start
    // sum on 2008-03-04 lie on another day and must not count. The constants give AL two names
    // that differ only in case, and give BR a name AL lacks.
    TestDb::exec(m_db, {
        "INSERT INTO plantlist (SENDPREFIX, PLANT_NAME, ShortName, NPP, OFF_FLAG) VALUES "
        "('AL','Алчевский хлебокомбинат','Алчевский х/к',1,'False'),"
        "('BR','Брянковский хлебокомбинат','Брянковский х/к',2,'False'),"
        "('CC','Стахановский хлебокомбинат','Стахановский х/к',3,'False'),"
        "('DD','Пустой филиал','Пустой',4,'False'),"
        "('OF','Закрытый хлебокомбинат','Закрытый х/к',5,'True')",
        // AL: allowed payments of both kinds and a forbidden one; CC: only a forbidden payment;
        // BR: no payment at all.
        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, PAY_SUM, Level1, Flags) VALUES "
        "('AL','2008-03-05',1,100.10,2,0),('AL','2008-03-05',2,50.05,1,0),('AL','2008-03-05',3,1000,2,1),"
        "('AL','2008-03-04',1,77,2,0),('CC','2008-03-05',1,400,2,1)",
        "INSERT INTO startmoney (PlantPrefix, PAY_DATA, BANK_NAME, START_SUM, PostMoment) VALUES "
        "('AL','2008-03-05','Аваль',1000.10,'2008-03-05 08:00:00'),"
        "('AL','2008-03-05','ПУМБ',500.05,'2008-03-05 08:00:00'),"
        "('AL','2008-03-05','<Income>',250.25,'2008-03-05 08:00:00'),"
        "('BR','2008-03-05','Аваль',3000,'2008-03-05 08:00:00'),"
        "('BR','2008-03-05','<Income>',100,'2008-03-05 08:00:00'),"
        "('CC','2008-03-05','ПУМБ',700,'2008-03-05 08:00:00'),"
        "('CC','2008-03-05','<Income>',50,'2008-03-05 08:00:00'),"
        "('CC','2008-03-04','ПУМБ',1,'2008-03-04 08:00:00')",
        "INSERT INTO constlog (PlantPrefix, PAY_DATA, ConstName, ViewName, ConstVal, PostMoment) VALUES "
        "('AL','2008-03-05','DirFIO','Директор','Петренко П.П.','2008-03-05 08:00:00'),"
        "('AL','2008-03-05','dirfio','Директор','другой','2008-03-05 08:00:00'),"
        "('BR','2008-03-05','BuhgFIO','Главбух','Бондаренко Б.Б.','2008-03-05 08:00:00')",
    });
    TestDb::connect(m_c, m_db);
    m_move = new MoneyMove(&m_c, this);
    // The only refresh. Every test after this reads its result.
    m_move->RefreshMoneyMove(D5);
}

int TestMoneyMove::rowOf(const QString &prefix) const
{
    const DataSet &ds = *m_move->SQLClientDataSetPayIncome();
    for (int row = 0; row < ds.rowCount(); ++row)
        if (ds.value(row, "PlantPrefix").toString() == prefix)
            return row;
    return -1;
}

void TestMoneyMove::statements()
{
    // The start sum adds every bank row of the day except '<Income>', grouped by branch.
    QCOMPARE(m_move->SQLClientDataSetStartSum()->commandText(),
             QString("select SUM(START_SUM) START_SUM, PlantPrefix from startmoney  where PAY_DATA = '2008-03-05' "
                     "and startmoney.BANK_NAME <> '<Income>' group by PlantPrefix"));
    // The system's text, with the branch code taken from plantlist instead of daydata.
    QCOMPARE(m_move->SQLClientDataSetPayIncome()->commandText(),
             QString("select SUM(PAY_SUM) PAY_SUM, plantlist.SENDPREFIX PlantPrefix, plantlist.ShortName PlantName, "
                     "startmoney.START_SUM IncomeSum  from plantlist  LEFT OUTER JOIN daydata ON daydata.PlantPrefix "
                     "= plantlist.SENDPREFIX           and daydata.PAY_DATA = '2008-03-05'          and "
                     "daydata.Flags = 0  LEFT OUTER JOIN startmoney ON startmoney.PlantPrefix = plantlist.SENDPREFIX "
                     "          and startmoney.BANK_NAME = '<Income>'           and startmoney.PAY_DATA = "
                     "'2008-03-05' where plantlist.OFF_FLAG <> 'True' group by plantlist.NPP"));
}

void TestMoneyMove::rowsPerBranch_data()
{
    // The values follow stop = start − pay + income, with a NULL payment counting as zero. For AL:
    // start 1000.10 + 500.05 = 1500.15; pay 100.10 + 50.05 = 150.15, the 1000 with Flags 1 left
    // out; income 250.25; stop 1500.15 − 150.15 + 250.25 = 1600.25. Currency shows four decimals.
    QTest::addColumn<QString>("plant");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("pay");
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("stop");
    // Allowed payments of every Level1 count; the forbidden one does not.
    QTest::newRow("payments") << "AL" << "1500.1500" << "150.1500" << "250.2500" << "1600.2500";
    QTest::newRow("no payment") << "BR" << "3000.0000" << "NULL" << "100.0000" << "3100.0000";
    QTest::newRow("only forbidden payments") << "CC" << "700.0000" << "NULL" << "50.0000" << "750.0000";
    QTest::newRow("nothing on the day") << "DD" << "NULL" << "NULL" << "NULL" << "NULL";
}

void TestMoneyMove::rowsPerBranch()
{
    QFETCH(QString, plant);
    QFETCH(QString, start);
    QFETCH(QString, pay);
    QFETCH(QString, income);
    QFETCH(QString, stop);
    const DataSet &ds = *m_move->SQLClientDataSetPayIncome();
    // Four rows: the switched-off branch is left out, while DD stays even though it has nothing on
    // the day.
    QCOMPARE(ds.rowCount(), 4);
    const int row = rowOf(plant);
    QVERIFY(row >= 0);
    // A NULL value is shown as "NULL", so a missing value is told apart from a zero.
    auto text = [&](const char *field) {
        const QVariant v = ds.value(row, field);
        return v.isNull() ? QString("NULL") : Currency::fromVariant(v).toString();
    };
    QCOMPARE(text("StartSum"), start);
    QCOMPARE(text("PAY_SUM"), pay);
    QCOMPARE(text("IncomeSum"), income);
    QCOMPARE(text("StopSum"), stop);
}

void TestMoneyMove::footerSumsIncludeBranchesWithoutPayments()
{
    const DataSet &ds = *m_move->SQLClientDataSetPayIncome();
    // Footer totals add only the non-NULL rows. StartSum is 1500.15 + 3000 + 700 = 5200.15,
    // IncomeSum is 250.25 + 100 + 50 = 400.25, and StopSum is 1600.25 + 3100 + 750 = 5450.25. DD
    // adds nothing.
    QCOMPARE(Currency::sum(ds, "StartSum").toString(), QString("5200.1500"));
    QCOMPARE(Currency::sum(ds, "PAY_SUM").toString(), QString("150.1500"));
    QCOMPARE(Currency::sum(ds, "IncomeSum").toString(), QString("400.2500"));
    QCOMPARE(Currency::sum(ds, "StopSum").toString(), QString("5450.2500"));
    // The first of the five columns takes the given title and shows a text footer. The other four
    // show sums.
    const auto columns = MoneyMove::columns("Хлебокомбинат");
    QCOMPARE(columns.size(), 5);
    QCOMPARE(columns[0].title, QString("Хлебокомбинат"));
    QCOMPARE(columns[0].footerText, QString("Итого:"));
    for (int i = 1; i < columns.size(); ++i)
        QCOMPARE(columns[i].footer, GridColumnDef::Footer::Sum);
}

void TestMoneyMove::jumpFromTheMovementGrid_data()
{
    QTest::addColumn<QString>("plant");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("comboIndex"); // -2: the click does nothing
    // BR's short name "Брянковский х/к" only matches combo item 2 once "х/к" is written out. DD
    // matches no item, which gives index -1. A click on any column but PlantName gives no target.
    QTest::newRow("х/к written out") << "BR" << "PlantName" << 2;
    QTest::newRow("no matching item") << "DD" << "PlantName" << -1;
    QTest::newRow("another column") << "BR" << "StopSum" << -2;
}

void TestMoneyMove::jumpFromTheMovementGrid()
{
    QFETCH(QString, plant);
    QFETCH(QString, field);
    QFETCH(int, comboIndex);
    const QStringList combo = {"Все подразделения ОАО \"Колобра\"", "Алчевский хлебокомбинат",
                               "Брянковский хлебокомбинат"};
    const auto target = BranchJump::target(BranchJump::Source::MoneyMove, *m_move->SQLClientDataSetPayIncome(),
                                           rowOf(plant), field, combo, {"", "AL", "BR"});
    QCOMPARE(target.has_value(), comboIndex != -2);
    if (target) {
        QCOMPARE(target->comboIndex, comboIndex);
        // plantPrefix is the row's prefix only when an item was found; index -1 carries an empty
        // prefix.
        QCOMPARE(target->plantPrefix, comboIndex > 0 ? plant : QString());
    }
    // Only the first "х/к" is written out; the one at the end stays as it is.
    QCOMPARE(BranchJump::branchName(BranchJump::Source::MoneyMove, "х/к Алчевский х/к"),
             QString("хлебокомбинат Алчевский х/к"));
}

// With a null or unloaded DayData the call fails and leaves value untouched. Once a day is loaded,
// a missing name fails and clears value to empty.
void TestMoneyMove::dayConstants()
{
    QString value = "unchanged";
    QVERIFY(!GetDayConstant(nullptr, "DirFIO", value));
    QCOMPARE(value, QString("unchanged"));
    DayData dd(m_c);
    QVERIFY(!GetDayConstant(&dd, "DirFIO", value)); // constant log closed
    QCOMPARE(value, QString("unchanged"));

    dd.LoadDay(D5, "AL");
    QVERIFY(GetDayConstant(&dd, "DirFIO", value));
    QCOMPARE(value, QString("Петренко П.П."));
    QVERIFY(GetDayConstant(&dd, "dirfio", value)); // names are told apart by case
    QCOMPARE(value, QString("другой"));
    QVERIFY(!GetDayConstant(&dd, "BuhgFIO", value)); // another branch's constant
    QCOMPARE(value, QString());

    // Loading with an empty prefix finds BR's constant, so the constants are no longer limited to
    // one branch.
    dd.LoadDay(D5, "");
    QVERIFY(GetDayConstant(&dd, "BuhgFIO", value));
    QCOMPARE(value, QString("Бондаренко Б.Б."));
}

QTEST_GUILESS_MAIN(TestMoneyMove)
#include "tst_moneymove.moc"
