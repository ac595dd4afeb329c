/*
 * Exercises DayData, the loader of one register day, against a fresh database that initTestCase
 * fills with four branches, three cost items, payments, start money and constants. Each test
 * builds its own DayData on the shared connection m_c and calls LoadDay with a date and a branch
 * prefix, empty for all branches. It then checks the statements the data sets carry, the rows they
 * hold, and the header sums, labels and signals DayData derives from them. Later tests cover a
 * second load or a close that arrives in the middle of a load, and an SQL failure part-way
 * through.
 */
#include "TestDb.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/DayData.h"
#include "data/SqlError.h"

#include <QtTest>

// Loading one register day for one or all branches, against a small fixture.
class TestDayData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void statementsAreTheSystemsText_data();
    void statementsAreTheSystemsText();
    void rowsOfTheDay_data();
    void rowsOfTheDay();
    void forbiddenSwitch_data();
    void forbiddenSwitch();
    void costItemOutsideItsValidityKeepsRow();
    void headerSums_data();
    void headerSums();
    void plantListHidesSwitchedOffBranches();
    void dataModulesPlantListIsReloaded();
    void aLoadCostsEightQueries();
    void loadAskedForDuringALoadRunsAfterIt();
    void closeAskedForDuringALoadRunsAfterIt();
    void failedLoadLeavesLaterSetsClosed();

private:
    static QStringList keys(const DataSet &ds);
    // Name of the database createFresh made for this run; initTestCase fills it and only then
    // connects m_c to it.
    QString m_db;
    // Opened once in initTestCase and shared by every DayData the tests create.
    Connection m_c;
};

// Fixture days: D5 has payments for AL and BR, D6 one BR payment and a CC start sum only, D7 ten
// CC payments of 0.1 against two small CC start sums.
static const QDate D5(2008, 3, 5);
static const QDate D6(2008, 3, 6);
static const QDate D7(2008, 3, 7);

void TestDayData::initTestCase()
{
    m_db = TestDb::createFresh("qt_daydata");
    // Rules the tests rely on: OF is the one branch with OFF_FLAG 'True'; cost item (2,2) is valid
    // only in 2007, so it finds no KindList match on 2008 days; AL3 and AL5 carry Flags 1 and are
    // hidden unless forbidden rows are shown; Level1 1 rows are income and Level1 2 and 0 rows are
    // expenses; '<Income>' start money rows are the expected income, not a bank balance.
    QStringList fixture = {
        "INSERT INTO plantlist (SENDPREFIX, PLANT_NAME, ShortName, NPP, OFF_FLAG, OKPO) VALUES "
        "('AL','Алчевский хлебокомбинат','Алчевский х/к',1,'False',111),"
        "('BR','Брянковский хлебокомбинат','Брянковский х/к',2,'False',222),"
        "('CC','Стахановский хлебокомбинат','Стахановский х/к',3,'False',333),"
        "('OF','Закрытый хлебокомбинат','Закрытый х/к',4,'True',444)",
        "INSERT INTO KindList (Level1, Level2, Level3, Level4, Level5, Name1, Name2, StartDate, StopDate) VALUES "
        "(2,1,0,0,0,'Расходы','Сырье','2008-01-01','2008-12-31'),"
        "(1,1,0,0,0,'Доходы','Выручка','2008-01-01','2008-12-31'),"
        "(2,2,0,0,0,'Расходы','Старая статья','2007-01-01','2007-12-31')",
        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, SUBJECT, PAY_SUM, BANK, Level1, Level2, Level3, "
        "Level4, Level5, Flags) VALUES "
        "('AL','2008-03-05',1,'Мукомол','Мука',100.10,'Аваль',2,1,0,0,0,0),"
        "('AL','2008-03-05',2,'Энерго','Свет',50.05,'Аваль',0,0,0,0,0,0),"
        "('AL','2008-03-05',3,'Мукомол','Мука',1000,'Аваль',2,1,0,0,0,1),"
        "('AL','2008-03-05',4,'Покупатель','Хлеб',300,'Аваль',1,1,0,0,0,0),"
        "('AL','2008-03-05',5,'Покупатель','Хлеб',70,'Аваль',1,1,0,0,0,1),"
        "('AL','2008-03-05',6,'Старый','Старое',20,'ПУМБ',2,2,0,0,0,0),"
        "('BR','2008-03-05',1,'Мукомол','Мука',200.20,'Аваль',2,1,0,0,0,0),"
        "('BR','2008-03-06',2,'Энерго','Свет',15,'Аваль',0,0,0,0,0,0)",
        "INSERT INTO startmoney (PlantPrefix, PAY_DATA, BANK_NAME, START_SUM, PostMoment) VALUES "
        "('AL','2008-03-05','Аваль',1000.10,'2008-03-05 08:00:00'),"
        "('AL','2008-03-05','ПУМБ',500.05,'2008-03-05 08:00:00'),"
        "('AL','2008-03-05','<Income>',250.25,'2008-03-05 08:00:00'),"
        "('BR','2008-03-05','Аваль',3000,'2008-03-05 08:00:00'),"
        "('BR','2008-03-05','<Income>',100,'2008-03-05 08:00:00'),"
        "('CC','2008-03-06','<Income>',400,'2008-03-06 08:00:00'),"
        "('CC','2008-03-07','Аваль',0.1,'2008-03-07 08:00:00'),"
        "('CC','2008-03-07','ПУМБ',0.2,'2008-03-07 08:00:00')",
        "INSERT INTO constlog (PlantPrefix, PAY_DATA, ConstName, ViewName, ConstVal, PostMoment) VALUES "
        "('AL','2008-03-05','DirFIO','Директор','Петренко П.П.','2008-03-05 08:00:00'),"
        "('AL','2008-03-05','BuhgFIO','Главбух','Сидоренко С.С.','2008-03-05 08:00:00'),"
        "('BR','2008-03-05','DirFIO','Директор','Бондаренко Б.Б.','2008-03-05 08:00:00')",
        "INSERT INTO banklist (BankName, npp) VALUES ('Аваль',1),('<Income>',2),('ПУМБ',3)",
    };
    // Ten payments of 0.1: a running double sum would not come to 1 exactly.
    for (int npp = 1; npp <= 10; ++npp)
        fixture << QString("INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, SUBJECT, PAY_SUM, BANK, "
                           "Level1, Level2, Level3, Level4, Level5, Flags) VALUES "
                           "('CC','2008-03-07',%1,'Мелочь','Мелочь',0.1,'Аваль',2,1,0,0,0,0)")
                       .arg(npp);
    TestDb::exec(m_db, fixture);
    TestDb::connect(m_c, m_db);
}

// Builds one key per row from PlantPrefix and NPP, e.g. branch AL with NPP 6 gives "AL6", then
// sorts them so checks ignore the order rows come back in; the expected lists in the data tables
// are written already sorted.
QStringList TestDayData::keys(const DataSet &ds)
{
    QStringList out;
    for (int row = 0; row < ds.rowCount(); ++row)
        out << ds.value(row, "PlantPrefix").toString() + ds.value(row, "NPP").toString();
    out.sort();
    return out;
}

// Each row gives the branch, the show-forbidden switch, the WHERE text DayData must build from
// them and the Flags filter it must add; an empty branch leaves out the PlantPrefix condition and
// showing forbidden rows drops the Flags condition.
void TestDayData::statementsAreTheSystemsText_data()
{
    QTest::addColumn<QString>("plant");
    QTest::addColumn<bool>("showForbidden");
    QTest::addColumn<QString>("w");
    QTest::addColumn<QString>("forbiddenPart");
    QTest::newRow("all branches") << "" << false << "PAY_DATA = '2008-03-05'" << " AND daydata.Flags = 0 ";
    QTest::newRow("one branch") << "AL" << false << "PAY_DATA = '2008-03-05' AND PlantPrefix = 'AL'"
                                << " AND daydata.Flags = 0 ";
    QTest::newRow("one branch, forbidden shown") << "AL" << true << "PAY_DATA = '2008-03-05' AND PlantPrefix = 'AL'"
                                                 << "";
}

// The comparisons are on the exact statement text, spaces included, so any change to how DayData
// assembles its SQL must be mirrored here.
void TestDayData::statementsAreTheSystemsText()
{
    QFETCH(QString, plant);
    QFETCH(bool, showForbidden);
    QFETCH(QString, w);
    QFETCH(QString, forbiddenPart);
    DayData dd(m_c);
    dd.setShowForbidden(showForbidden);
    dd.LoadDay(D5, plant);

    // Shared head of both payment statements: the left outer join with the validity dates in its
    // ON clause keeps a payment whose cost item has no KindList row valid on the day, with NULL
    // names.
    const QString s =
        "select NPP, KOMU, SUBJECT, PAY_SUM, BANK, PAY_DATA, PlantPrefix, daydata.Level1 Level1, daydata.Level2 "
        "Level2, daydata.Level3 Level3, daydata.Level4 Level4, daydata.Level5 Level5, daydata.Flags Flags, "
        "daydata.ApproveTime ApproveTime,KindList.Name1, KindList.Name2, KindList.Name3, KindList.Name4,  "
        "KindList.Name5, LastWriter from daydata left outer join KindList ON daydata.Level1 = KindList.Level1 AND "
        "daydata.Level2 = KindList.Level2 AND daydata.Level3 = KindList.Level3 AND daydata.Level4 = "
        "KindList.Level4 AND daydata.Level5 = KindList.Level5  AND KindList.StartDate <= '2008-03-05' AND "
        "KindList.StopDate >= '2008-03-05' where "
        + w;
    // Expenses take Level1 2 or 0 and incomes Level1 1; the Flags part sits just before ORDER BY
    // and is empty when forbidden rows are shown.
    QCOMPARE(dd.SQLClientDataSetDayData()->commandText(),
             s + " AND (daydata.Level1 = 2 OR daydata.Level1 = 0) " + forbiddenPart + "  ORDER BY daydata.NPP");
    QCOMPARE(dd.SQLClientDataSetDayIncome()->commandText(),
             s + " AND daydata.Level1 = 1 " + forbiddenPart + "  ORDER BY daydata.NPP");
    // Start money and constants use the same date and branch filter with no further condition.
    QCOMPARE(dd.SQLClientDataSetStartMoney()->commandText(), "select *from startmoney where " + w);
    QCOMPARE(dd.SQLClientDataSetConstLog()->commandText(), "select *from constlog where " + w);
    // The expected income sums the '<Income>' rows per bank name, while the balance statement
    // below sums every other bank name.
    QCOMPARE(dd.SQLClientDataSetIncome()->commandText(),
             "select PostMoment, BANK_NAME, SUM(START_SUM) START_SUM, PAY_DATA, PlantPrefix from startmoney where "
             "BANK_NAME = '<Income>' AND "
                 + w + " group by BANK_NAME");
    const QString ostatok = plant.isEmpty()
                                ? "select PostMoment, BANK_NAME, SUM(START_SUM) START_SUM, PAY_DATA, PlantPrefix from "
                                  "startmoney where BANK_NAME <> '<Income>' AND PAY_DATA = '2008-03-05' group by "
                                  "BANK_NAME"
                                : "select PostMoment, BANK_NAME, SUM(START_SUM) START_SUM, PAY_DATA, PlantPrefix from "
                                  "startmoney where BANK_NAME <> '<Income>' AND PAY_DATA = '2008-03-05' AND "
                                  "PlantPrefix = 'AL' group by BANK_NAME";
    QCOMPARE(dd.SQLClientDataSetOstatok()->commandText(), ostatok);
    // Plant and bank lists carry no filter in their statement; plantListHidesSwitchedOffBranches
    // still finds the switched-off branch absent from the rows.
    QCOMPARE(dd.SQLClientDataSetPlantList()->commandText(), QString("select * from plantlist"));
    QCOMPARE(dd.SQLClientDataSetBankList()->commandText(), QString("select * from banklist"));
}

// For all branches on D5, the first bank's balance is AL's 1000.10 plus BR's 3000, giving
// 4000.1000. The five start money rows are AL's three and BR's two. AL3 stays out of the expenses
// and AL5 out of the incomes because both carry Flags 1.
void TestDayData::rowsOfTheDay_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("plant");
    QTest::addColumn<QStringList>("expenses");
    QTest::addColumn<QStringList>("incomes");
    QTest::addColumn<int>("startMoneyRows");
    QTest::addColumn<QStringList>("banks"); // start money per bank, without '<Income>'
    QTest::addColumn<int>("constRows");

    QTest::newRow("all branches") << D5 << "" << QStringList{"AL1", "AL2", "AL6", "BR1"} << QStringList{"AL4"} << 5
                                  << QStringList{"Аваль=4000.1000", "ПУМБ=500.0500"} << 3;
    QTest::newRow("one branch") << D5 << "AL" << QStringList{"AL1", "AL2", "AL6"} << QStringList{"AL4"} << 3
                                << QStringList{"Аваль=1000.1000", "ПУМБ=500.0500"} << 2;
    QTest::newRow("other branch") << D5 << "BR" << QStringList{"BR1"} << QStringList{} << 2
                                  << QStringList{"Аваль=3000.0000"} << 1;
    // The Level1 0 payment of 6 March belongs to that day and branch only.
    QTest::newRow("Level1 0 on its own day") << D6 << "BR" << QStringList{"BR2"} << QStringList{} << 0
                                             << QStringList{} << 0;
    // CC on 6 March has only an '<Income>' start money row, so it counts among the start money
    // rows but yields no per-bank balance.
    QTest::newRow("only the income row") << D6 << "CC" << QStringList{} << QStringList{} << 1 << QStringList{}
                                         << 0;
}

void TestDayData::rowsOfTheDay()
{
    QFETCH(QDate, day);
    QFETCH(QString, plant);
    QFETCH(QStringList, expenses);
    QFETCH(QStringList, incomes);
    QFETCH(int, startMoneyRows);
    QFETCH(QStringList, banks);
    QFETCH(int, constRows);

    DayData dd(m_c);
    dd.LoadDay(day, plant);
    QCOMPARE(keys(*dd.ClientDataSetDayData()), expenses);
    // The SQL data set and its client copy must hold the same expense rows.
    QCOMPARE(keys(*dd.SQLClientDataSetDayData()), expenses);
    QCOMPARE(keys(*dd.ClientDataSetDayIncome()), incomes);
    QCOMPARE(dd.ClientDataSetStartMoney()->rowCount(), startMoneyRows);
    QCOMPARE(dd.ClientDataSetConstLog()->rowCount(), constRows);
    QStringList perBank;
    const DataSet &ostatok = *dd.SQLClientDataSetOstatok();
    for (int row = 0; row < ostatok.rowCount(); ++row)
        perBank << ostatok.value(row, "BANK_NAME").toString() + "="
                       + Currency::fromVariant(ostatok.value(row, "START_SUM")).toString();
    perBank.sort();
    QCOMPARE(perBank, banks);
    // After a load DayData reports the day and branch it was asked for, the empty branch of an
    // all-branches load included.
    QCOMPARE(dd.loadedDay(), day);
    QCOMPARE(dd.loadedPlantPrefix(), plant);
}

// With forbidden rows hidden, AL's D5 expenses are AL1 100.10 + AL2 50.05 + AL6 20 = 170.15;
// showing them adds AL3's 1000 for 1170.15. The income rows AL4 and AL5 do not enter the pay sum.
void TestDayData::forbiddenSwitch_data()
{
    QTest::addColumn<bool>("showForbidden");
    QTest::addColumn<QStringList>("expenses");
    QTest::addColumn<QStringList>("incomes");
    QTest::addColumn<QString>("paySum");
    QTest::newRow("off") << false << QStringList{"AL1", "AL2", "AL6"} << QStringList{"AL4"} << "170.1500";
    QTest::newRow("on") << true << QStringList{"AL1", "AL2", "AL3", "AL6"} << QStringList{"AL4", "AL5"}
                        << "1170.1500";
}

void TestDayData::forbiddenSwitch()
{
    QFETCH(bool, showForbidden);
    QFETCH(QStringList, expenses);
    QFETCH(QStringList, incomes);
    QFETCH(QString, paySum);
    DayData dd(m_c);
    dd.setShowForbidden(showForbidden);
    dd.LoadDay(D5, "AL");
    QCOMPARE(keys(*dd.ClientDataSetDayData()), expenses);
    QCOMPARE(keys(*dd.ClientDataSetDayIncome()), incomes);
    QCOMPARE(dd.DayPaySum().toString(), paySum);
}

// NPP 1 points at cost item (2,1), valid through 2008, and gets its name; NPP 6 points at (2,2),
// valid only in 2007, so no KindList row matches on 5 March, yet the payment stays with NULL names
// and its own Level2 of 2 taken from daydata.
void TestDayData::costItemOutsideItsValidityKeepsRow()
{
    DayData dd(m_c);
    dd.LoadDay(D5, "AL");
    DataSet &ds = *dd.ClientDataSetDayData();
    QVERIFY(ds.locate("NPP", 1));
    QCOMPARE(ds.fieldValue("Name2").toString(), QString("Сырье"));
    QVERIFY(ds.locate("NPP", 6));
    QVERIFY(ds.fieldValue("Name1").isNull());
    QCOMPARE(ds.fieldValue("Level2").toInt(), 2);
}

// For AL on D5 the expected income is the '<Income>' row, 250.25. The start sum adds it to the two
// banks: 1000.10 + 500.05 + 250.25 = 1750.40. The end sum is start minus pay, 1750.40 − 170.15 =
// 1580.25, without AL4's 300. Labels print two decimals with a space between thousands, e.g. "1
// 580.25".
void TestDayData::headerSums_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("plant");
    QTest::addColumn<QString>("expectedIncome");
    QTest::addColumn<QString>("startSum");
    QTest::addColumn<QString>("paySum");
    QTest::addColumn<QString>("endSum");
    QTest::addColumn<QString>("incomeLabel");
    QTest::addColumn<QString>("endLabel");

    QTest::newRow("one branch") << D5 << "AL" << "250.2500" << "1750.4000" << "170.1500" << "1580.2500" << "250.25"
                                << "1 580.25";
    // All branches add BR: income 250.25 + 100 = 350.25, start 1750.40 + 3000 + 100 = 4850.40, pay
    // 170.15 + 200.20 = 370.35, end 4850.40 − 370.35 = 4480.05.
    QTest::newRow("all branches") << D5 << "" << "350.2500" << "4850.4000" << "370.3500" << "4480.0500"
                                  << "350.25" << "4 480.05";
    // The '<Income>' row counts in the start sum and is the expected income.
    QTest::newRow("only the income row") << D6 << "CC" << "400.0000" << "400.0000" << "0.0000" << "400.0000"
                                         << "400.00" << "400.00";
    // On D7 the ten payments of 0.1 must sum to exactly 1.0000 against a start of 0.1 + 0.2 = 0.3,
    // leaving −0.70; with no '<Income>' row the expected income is zero.
    QTest::newRow("sums stay exact") << D7 << "CC" << "0.0000" << "0.3000" << "1.0000" << "-0.7000" << "0.00"
                                     << "-0.70";
}

void TestDayData::headerSums()
{
    QFETCH(QDate, day);
    QFETCH(QString, plant);
    QFETCH(QString, expectedIncome);
    QFETCH(QString, startSum);
    QFETCH(QString, paySum);
    QFETCH(QString, endSum);
    QFETCH(QString, incomeLabel);
    QFETCH(QString, endLabel);

    DayData dd(m_c);
    // Before any load the income label already reads zero.
    QCOMPARE(dd.incomeSumText(), QString("0.00"));
    // The spy exists before LoadDay, so signals emitted during the load are counted.
    QSignalSpy changed(&dd, &DayData::sumsChanged);
    dd.LoadDay(day, plant);
    QVERIFY(changed.count() > 0);
    QCOMPARE(dd.ExpectedIncome().toString(), expectedIncome);
    QCOMPARE(dd.DayStartSum().toString(), startSum);
    QCOMPARE(dd.DayPaySum().toString(), paySum);
    QCOMPARE(dd.DayEndSum().toString(), endSum);
    QCOMPARE(dd.incomeSumText(), incomeLabel);
    QCOMPARE(dd.dayOstatokText(), endLabel);
}

void TestDayData::plantListHidesSwitchedOffBranches()
{
    // Loading all branches fills the plant list with every branch except OF, whose OFF_FLAG is
    // 'True', and the bank list with all three banks.
    DayData dd(m_c);
    dd.LoadDay(D5, "");
    QStringList codes;
    for (int row = 0; row < dd.SQLClientDataSetPlantList()->rowCount(); ++row)
        codes << dd.SQLClientDataSetPlantList()->value(row, "SENDPREFIX").toString();
    codes.sort();
    QCOMPARE(codes, (QStringList{"AL", "BR", "CC"}));
    QCOMPARE(dd.SQLClientDataSetBankList()->rowCount(), 3);
}

void TestDayData::dataModulesPlantListIsReloaded()
{
    // A plant list held outside DayData, with the same statement as DayData's own.
    DataSet plantList(&m_c, "SQLClientDataSetPlantList");
    plantList.setCommandText("select * from plantlist");
    DayData dd(m_c);
    dd.usePlantList(&plantList);
    QCOMPARE(dd.SQLClientDataSetPlantList(), &plantList);
    // After usePlantList DayData reads through the outside list; 11 children is one below the 12 a
    // DayData has on its own, so its own plant list is no longer among its children.
    QCOMPARE(dd.findChildren<DataSet *>().size(), 11);
    // LoadDay opens the outside list and CloseDayDatasets closes it again, like DayData's own
    // sets.
    dd.LoadDay(D5, "AL");
    QVERIFY(plantList.isOpen());
    dd.CloseDayDatasets();
    QVERIFY(!plantList.isOpen());
}

// Reads the server's Com_select session counter around one load: eight SELECTs match the eight
// data sets that carry a statement, so the client copies, open afterwards, cost no SELECT of their
// own.
void TestDayData::aLoadCostsEightQueries()
{
    auto selects = [this] {
        return m_c.fetch("SHOW SESSION STATUS LIKE 'Com_select'").rows.value(0).value(1).toLongLong();
    };
    DayData dd(m_c);
    const qint64 before = selects();
    dd.LoadDay(D5, "AL");
    QCOMPARE(selects() - before, qint64(8));
    QVERIFY(dd.ClientDataSetDayData()->isOpen());
    QVERIFY(dd.ClientDataSetConstLog()->isOpen());
}

// Each data set's reset is watched while it is open, recording which branch its statement names;
// only statements with a PlantPrefix condition add an entry, and one load adds six.
void TestDayData::loadAskedForDuringALoadRunsAfterIt()
{
    DayData dd(m_c);
    // Every statement that carries a branch, in the order the data sets opened.
    QStringList opened;
    for (DataSet *ds : dd.findChildren<DataSet *>()) {
        connect(ds, &DataSet::reset, this, [ds, &opened] {
            if (!ds->isOpen())
                return;
            const QString sql = ds->commandText();
            if (sql.contains("PlantPrefix = 'AL'"))
                opened << "AL";
            else if (sql.contains("PlantPrefix = 'BR'"))
                opened << "BR";
        });
    }
    bool nestedReturnedAtOnce = false;
    // A branch change arriving while the first load lets events run.
    QTimer::singleShot(0, this, [&] {
        const int before = opened.size();
        dd.LoadDay(D5, "BR");
        nestedReturnedAtOnce = opened.size() == before && dd.isLoading();
    });
    QSignalSpy loaded(&dd, &DayData::dayLoaded);
    dd.LoadDay(D5, "AL");
    QVERIFY(nestedReturnedAtOnce);
    // The second request is queued rather than mixed in: all six AL opens come before any BR open.
    // The last request decides the result, BR with start sum 3000 + 100 = 3100, and dayLoaded
    // fires once for both requests.
    QCOMPARE(opened, (QStringList{"AL", "AL", "AL", "AL", "AL", "AL", "BR", "BR", "BR", "BR", "BR", "BR"}));
    QCOMPARE(dd.loadedPlantPrefix(), QString("BR"));
    QCOMPARE(keys(*dd.ClientDataSetDayData()), QStringList{"BR1"});
    QCOMPARE(dd.DayStartSum().toString(), QString("3100.0000"));
    QVERIFY(!dd.isLoading());
    QCOMPARE(loaded.count(), 1);
}

void TestDayData::closeAskedForDuringALoadRunsAfterIt()
{
    DayData dd(m_c);
    bool keptOpenInside = false;
    // The shutdown arrives half-way: after the start money has opened.
    connect(dd.ClientDataSetStartMoney(), &DataSet::reset, this, [&] {
        if (!dd.ClientDataSetStartMoney()->isOpen())
            return;
        QTimer::singleShot(0, this, [&] {
            dd.CloseDayDatasets();
            // The close must be deferred: while the load runs, the payment and start money sets it
            // already opened stay open.
            keptOpenInside = dd.isLoading() && dd.ClientDataSetDayData()->isOpen()
                             && dd.ClientDataSetStartMoney()->isOpen();
        });
    });
    dd.LoadDay(D5, "AL");
    QVERIFY(keptOpenInside);
    // After LoadDay returns, the deferred close has run and each of the twelve data sets is
    // closed.
    for (DataSet *ds : dd.findChildren<DataSet *>())
        QVERIFY2(!ds->isOpen(), qPrintable(ds->objectName()));
    QCOMPARE(dd.findChildren<DataSet *>().size(), 12);
}

void TestDayData::failedLoadLeavesLaterSetsClosed()
{
    // With constlog dropped, the load throws SqlError at the constants. Sets opened before it,
    // payments and start money, stay open, and the expected income set opened after it stays
    // closed. isLoading() is cleared, so the next LoadDay runs at once instead of being queued
    // behind the failed one.
    const QString db = TestDb::createFresh("qt_daydata_broken");
    TestDb::exec(db, {"DROP TABLE constlog"});
    Connection c;
    TestDb::connect(c, db);
    DayData dd(c);
    bool failed = false;
    try {
        dd.LoadDay(D5, "AL");
    } catch (const SqlError &) {
        failed = true;
    }
    QVERIFY(failed);
    QVERIFY(!dd.isLoading());
    QVERIFY(dd.ClientDataSetDayData()->isOpen());
    QVERIFY(dd.ClientDataSetStartMoney()->isOpen());
    QVERIFY(!dd.SQLClientDataSetConstLog()->isOpen());
    QVERIFY(!dd.SQLClientDataSetIncome()->isOpen());
    // The next load runs normally once the table is back.
    TestDb::exec(db, {"CREATE TABLE constlog (PlantPrefix CHAR(2), PAY_DATA DATE, ConstName CHAR(15), "
                      "ViewName CHAR(50), ConstVal CHAR(130), PostMoment DATETIME NOT NULL)"});
    dd.LoadDay(D5, "AL");
    QVERIFY(dd.SQLClientDataSetIncome()->isOpen());
}

// QTEST_GUILESS_MAIN provides a QCoreApplication, whose event loop serves the timers and signal
// spies above.
QTEST_GUILESS_MAIN(TestDayData)
#include "tst_daydata.moc"
