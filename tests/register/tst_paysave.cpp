/*
 * Tests PayRowSaver, which stores an edited payment row before it is posted, and PayRowDisplay and
 * CostItemCode, which work out what the payment grids show. init reseeds KindList, plus daydata
 * for branch AA on 2006-06-05 and one row of branch ZZ, which is not in the session's prefix list.
 * openPayments adds the calculated KindCode field and its handler before opening, so every data
 * set here carries the dotted cost item code. The shared saver logs through the shared WorkLog and
 * counts reloads in m_reloads. stored and logRows read back what reached the server.
 */
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "register/CostItemCode.h"
#include "register/PayRowDisplay.h"
#include "register/PayRowSaver.h"
#include "shell/Session.h"
#include "shell/WorkLog.h"

#include <QtTest>

// Editing a payment row of either grid: the code check, the stored row, the log record, the
// reload; and the display rules of the payment grids.
class TestPaySave : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveCode_data();
    void saveCode();
    void statusChangeLogsAndStores();
    void branchMissingFromListIsLoggedAsUnknown();
    void forbiddenRowLeavesAtReload_data();
    void forbiddenRowLeavesAtReload();
    void failedUpdateLeavesNoRecord();

    void kindCodeFromFetchedLevels();
    void hint_data();
    void hint();
    void colour_data();
    void colour();
    void titleClickSortsExpenses_data();
    void titleClickSortsExpenses();

private:
    // One daydata row as read back. Empty levels and flags -1 mean no row was found.
    struct Stored {
        QVariantList levels;
        int flags = -1;
        QString lastWriter;
        QVariant postMoment;
    };
    Stored stored(const QString &prefix, int npp);
    QList<QVariantList> logRows();
    // Build the day's load statements; the expense and income texts differ only in the Level1
    // condition.
    static QString expenseStatement(bool showForbidden);
    static QString incomeStatement(bool showForbidden);

    QString m_db;
    Connection m_c;
    Session m_session;
    WorkLog *m_log = nullptr;
    PayRowSaver *m_saver = nullptr;
    int m_reloads = 0;
};

namespace {
const QDate day(2006, 6, 5);
const QString fio = QStringLiteral("Петров П.П.");
} // namespace

void TestPaySave::initTestCase()
{
    m_db = TestDb::createFresh("qt_paysave");
    TestDb::connect(m_c, m_db);
    m_session.UserName = "petrov";
    m_session.UserFIO = fio;
    m_session.PlantPrefixList = {"", "AA", "BB"};
    m_log = new WorkLog(m_c, m_session);
    m_saver = new PayRowSaver(m_c, m_session, *m_log, [this] { ++m_reloads; });
    // The names line up by position with PlantPrefixList, so AA is logged as "Хлебокомбинат №1".
    m_saver->setPlantNames({"Все подразделения ОАО", "Хлебокомбинат №1", "Хлебокомбинат №2"});
}

void TestPaySave::init()
{
    m_reloads = 0;
    // Seed: NPP 1 has levels 2.1.3, NPP 2 has 2.1.0, NPP 3 is the only income row (Level1 1), and
    // NPP 4 has 0.0.0. Every row has LastWriter 'Филиал' and no PostMoment, so a stored save shows
    // as a changed writer and a non-null PostMoment.
    TestDb::exec(m_db, {
        "DROP TRIGGER IF EXISTS daydata_refuse",
        "DELETE FROM daydata", "DELETE FROM WorkLog", "DELETE FROM KindList",
        "INSERT INTO KindList VALUES (2,1,0,0,0,'Расходы','Сырье',NULL,NULL,NULL,'2000-01-01','2030-12-31'),"
        " (2,1,3,0,0,'Расходы','Сырье','Мука',NULL,NULL,'2000-01-01','2030-12-31'),"
        " (1,1,0,0,0,'Доходы','Выручка',NULL,NULL,NULL,'2000-01-01','2030-12-31')",
        // NPP order differs from the cost item order on purpose.
        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, SUBJECT, PAY_SUM, BANK, Level1, Level2, Level3,"
        " Level4, Level5, Flags, LastWriter) VALUES"
        " ('AA','2006-06-05',1,'Мельница','Мука',300,'Банк',2,1,3,0,0,0,'Филиал'),"
        " ('AA','2006-06-05',2,'Завод','Дрожжи',100,'Банк',2,1,0,0,0,0,'Филиал'),"
        " ('AA','2006-06-05',3,'Магазин','Выручка',500,'Банк',1,1,0,0,0,0,'Филиал'),"
        " ('AA','2006-06-05',4,'Склад','Аренда',200,'Банк',0,0,0,0,0,0,'Филиал'),"
        " ('ZZ','2006-06-05',1,'Мельница','Мука',50,'Банк',2,1,0,0,0,0,'Филиал')",
    });
}

void TestPaySave::cleanup()
{
    TestDb::exec(m_db, {"DROP TRIGGER IF EXISTS daydata_refuse"});
}

TestPaySave::Stored TestPaySave::stored(const QString &prefix, int npp)
{
    const auto r = m_c.fetch(QStringLiteral("SELECT Level1, Level2, Level3, Level4, Level5, Flags, LastWriter, PostMoment"
                                            " FROM daydata WHERE PlantPrefix='%1' AND PAY_DATA='2006-06-05' AND NPP=%2")
                                 .arg(prefix)
                                 .arg(npp));
    Stored s;
    // No matching row returns the default Stored.
    if (r.rows.isEmpty())
        return s;
    for (int k = 0; k < 5; ++k)
        s.levels.append(r.rows[0][k].toInt());
    s.flags = r.rows[0][5].toInt();
    s.lastWriter = r.rows[0][6].toString();
    s.postMoment = r.rows[0][7];
    return s;
}

QList<QVariantList> TestPaySave::logRows()
{
    const auto r = m_c.fetch("SELECT Message, MessKind, DataDate, RedLine, PlantPrefix, UserFIO FROM WorkLog");
    QList<QVariantList> out;
    for (const auto &row : r.rows)
        out.append(QVariantList(row.begin(), row.end()));
    return out;
}

// The payment statements of a day load, enough of them for the rows a grid shows.
QString TestPaySave::expenseStatement(bool showForbidden)
{
    // Expenses are the rows with Level1 2 or 0. The Flags = 0 filter is left out only when
    // forbidden rows are to be shown.
    return QStringLiteral("select NPP, PAY_SUM, PAY_DATA, PlantPrefix, daydata.Level1 Level1, daydata.Level2 Level2,"
                          " daydata.Level3 Level3, daydata.Level4 Level4, daydata.Level5 Level5, daydata.Flags Flags,"
                          " daydata.ApproveTime ApproveTime, LastWriter from daydata"
                          " where PAY_DATA = '2006-06-05' AND PlantPrefix = 'AA'"
                          " AND (daydata.Level1 = 2 OR daydata.Level1 = 0) ")
           + (showForbidden ? QString() : QStringLiteral(" AND daydata.Flags = 0 "))
           + QStringLiteral("  ORDER BY daydata.NPP");
}

QString TestPaySave::incomeStatement(bool showForbidden)
{
    QString text = expenseStatement(showForbidden);
    // Swaps in Level1 = 1, so for AA the income statement finds only NPP 3.
    text.replace("(daydata.Level1 = 2 OR daydata.Level1 = 0)", "daydata.Level1 = 1");
    return text;
}

// The calculated field and its handler are set before reopen, so KindCode is filled for the
// fetched rows.
static void openPayments(DataSet &ds, const QString &sql)
{
    ds.addCalculatedField("KindCode");
    ds.setCalcFieldsHandler(&CostItemCode::SQLClientDataSetDayDataCalcFields);
    ds.reopen(sql);
}

void TestPaySave::saveCode_data()
{
    // A valid code has exactly five dot-separated integers, with blanks allowed only at the ends
    // and an optional sign on each part. Wrong counts, empty parts, letters, an inner blank, a
    // bare sign, a value too large for a level column, a quote or empty text are all refused.
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QVariantList>("levels");
    QTest::newRow("valid") << "2.1.0.0.0" << true << QVariantList{2, 1, 0, 0, 0};
    QTest::newRow("blanks around") << " 2.1.0.0.0 " << true << QVariantList{2, 1, 0, 0, 0};
    QTest::newRow("signed") << "-1.2.0.0.0" << true << QVariantList{-1, 2, 0, 0, 0};
    QTest::newRow("plus sign") << "+2.1.3.0.7" << true << QVariantList{2, 1, 3, 0, 7};
    QTest::newRow("two parts") << "2.1" << false << QVariantList{};
    QTest::newRow("six parts") << "2.1.0.0.0.0" << false << QVariantList{};
    QTest::newRow("empty part") << "2..0.0.0" << false << QVariantList{};
    QTest::newRow("empty first part") << ".2.1.0.0" << false << QVariantList{};
    QTest::newRow("empty fifth part") << "2.1.0.0." << false << QVariantList{};
    QTest::newRow("letters") << "2.a.0.0.0" << false << QVariantList{};
    QTest::newRow("letters in fifth") << "2.1.0.0.x" << false << QVariantList{};
    QTest::newRow("blank inside") << "2.1.0.0.0 5" << false << QVariantList{};
    QTest::newRow("sign alone") << "2.-.0.0.0" << false << QVariantList{};
    QTest::newRow("beyond the level column") << "40000.0.0.0.0" << false << QVariantList{};
    QTest::newRow("quote") << "2.1.0.0.0'" << false << QVariantList{};
    QTest::newRow("empty") << "" << false << QVariantList{};
}

// A valid code is stored in the five level columns; any other leaves the server untouched, shows
// the message and keeps the typed text in the grid.
void TestPaySave::saveCode()
{
    QFETCH(QString, code);
    QFETCH(bool, valid);
    QFETCH(QVariantList, levels);
    ScriptedMessages messages;
    DataSet ds(&m_c, "ClientDataSetDayData");
    openPayments(ds, expenseStatement(true));
    // NPP 2 starts as 2.1.0.0.0, which is what every invalid case must leave on the server.
    QVERIFY(ds.locate("NPP", 2));
    const int row = ds.recNo();
    // The typed text goes into the calculated KindCode field, and the saver reads it from there.
    ds.setValue(row, "KindCode", code);

    const bool saved = m_saver->ClientDataSetDayDataBeforePost(ds, row);

    QCOMPARE(saved, valid);
    if (valid) {
        QVERIFY(messages.shown.isEmpty());
        const Stored s = stored("AA", 2);
        QCOMPARE(s.levels, levels);
        QCOMPARE(s.lastWriter, fio);
        // Only a save sets PostMoment, since the seed left it NULL.
        QVERIFY(!s.postMoment.isNull());
        QCOMPARE(logRows().size(), 1);
        QCOMPARE(m_reloads, 1);
        QVERIFY(ds.isOpen());
    } else {
        QCOMPARE(messages.texts(), QStringList{"Статья затрат указана неверно."});
        QCOMPARE(messages.shown[0].caption, QString("Ошибка"));
        QCOMPARE(messages.shown[0].icon, MessageService::Icon::Error);
        const Stored s = stored("AA", 2);
        QCOMPARE(s.levels, (QVariantList{2, 1, 0, 0, 0}));
        QCOMPARE(s.lastWriter, QString("Филиал"));
        QVERIFY(s.postMoment.isNull());
        QVERIFY(logRows().isEmpty());
        QCOMPARE(m_reloads, 0);
        QVERIFY(ds.isOpen());
        QCOMPARE(ds.value(row, "KindCode").toString(), code);
    }
}

// Only the status changes: Flags 1 with the row's own levels, the user's name, and the record
// "Запрещен  платеж филиала ..." with its two blanks.
void TestPaySave::statusChangeLogsAndStores()
{
    ScriptedMessages messages;
    DataSet ds(&m_c, "ClientDataSetDayData");
    openPayments(ds, expenseStatement(true));
    QVERIFY(ds.locate("NPP", 1));
    ds.setValue(ds.recNo(), "Flags", 1);

    QVERIFY(m_saver->ClientDataSetDayDataBeforePost(ds, ds.recNo()));

    const Stored s = stored("AA", 1);
    QCOMPARE(s.flags, 1);
    QCOMPARE(s.levels, (QVariantList{2, 1, 3, 0, 0}));
    QCOMPARE(s.lastWriter, fio);
    // PostMoment comes from the moment of the save.
    QCOMPARE(s.postMoment.toDateTime().date(), QDate::currentDate());
    // Other rows are untouched: NPP 2 keeps the seeded writer.
    QCOMPARE(stored("AA", 2).lastWriter, QString("Филиал"));
    const auto log = logRows();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0][0].toString(), QString("Запрещен  платеж филиала Хлебокомбинат №1 от 05.06.2006 №1"));
    QCOMPARE(log[0][1].toString(), QString("Редактирование"));
    QCOMPARE(log[0][2].toDate(), day);
    // The data date is the payment's day, and the red line flag is 0.
    QCOMPARE(log[0][3].toInt(), 0);
    QCOMPARE(log[0][4].toString(), QString("AA"));
    QCOMPARE(log[0][5].toString(), fio);
    QVERIFY(messages.shown.isEmpty());

    // Allowing it again.
    QVERIFY(ds.locate("NPP", 1));
    ds.setValue(ds.recNo(), "Flags", 0);
    QVERIFY(m_saver->ClientDataSetDayDataBeforePost(ds, ds.recNo()));
    QCOMPARE(stored("AA", 1).flags, 0);
    // Allowing again writes "Разрешен" in place of "Запрещен", with the same two blanks.
    QCOMPARE(logRows().last()[0].toString(), QString("Разрешен  платеж филиала Хлебокомбинат №1 от 05.06.2006 №1"));

    // The statement as sent, for a fixed moment.
    CostItemCode code({2, 1, 0, 0, 0});
    // For the moment 2006-06-05 09:05:07 the statement writes PostMoment as '20060605090507'. It
    // sets Flags from the second argument and the five levels from the code, and takes the session
    // user's FIO as LastWriter. The row is keyed by prefix, day and NPP 3.
    QCOMPARE(m_saver->updateStatement(QDateTime(day, QTime(9, 5, 7)), 1, code, "AA", day, 3),
             QString("UPDATE daydata SET Flags = 1, PostMoment='20060605090507',  Level1 = 2,  Level2 = 1,  Level3 = 0,"
                     "  Level4 = 0,  Level5 = 0, LastWriter='Петров П.П.' WHERE PlantPrefix='AA' AND"
                     " PAY_DATA='2006-06-05' AND NPP=3"));
}

void TestPaySave::branchMissingFromListIsLoggedAsUnknown()
{
    ScriptedMessages messages;
    DataSet ds(&m_c);
    openPayments(ds, "select NPP, PAY_DATA, PlantPrefix, Level1, Level2, Level3, Level4, Level5, Flags from daydata"
                     " where PlantPrefix = 'ZZ'");
    ds.setValue(0, "Flags", 1);
    QVERIFY(m_saver->ClientDataSetDayDataBeforePost(ds, 0));
    QCOMPARE(stored("ZZ", 1).flags, 1);
    const auto log = logRows();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0][0].toString(), QString("Запрещен  платеж филиала ??? от 05.06.2006 №1"));
    QCOMPARE(log[0][4].toString(), QString("ZZ"));
}

// NPP 2 is an expense row and NPP 3 the only income row, so each case leaves its grid one row
// shorter.
void TestPaySave::forbiddenRowLeavesAtReload_data()
{
    QTest::addColumn<bool>("income");
    QTest::addColumn<int>("npp");
    QTest::newRow("expenses") << false << 2;
    QTest::newRow("incomes") << true << 3;
}

// One saver serves both grids. With "Включая запрещенные" off the row set to forbidden is gone
// after the reload the save asks for; the client data set is fed again from its SQL data set.
void TestPaySave::forbiddenRowLeavesAtReload()
{
    QFETCH(bool, income);
    QFETCH(int, npp);
    ScriptedMessages messages;
    const QString sql = income ? incomeStatement(false) : expenseStatement(false);
    DataSet provider(&m_c, income ? "SQLClientDataSetDayIncome" : "SQLClientDataSetDayData");
    DataSet client(&m_c, income ? "ClientDataSetDayIncome" : "ClientDataSetDayData");
    openPayments(provider, sql);
    client.openFrom(provider);
    const int before = client.rowCount();
    QVERIFY(client.locate("NPP", npp));
    client.setValue(client.recNo(), "Flags", 1);

    // A saver of its own whose reload reopens the provider with the same statement and refeeds the
    // client from it.
    PayRowSaver saver(m_c, m_session, *m_log, [&] {
        provider.reopen(sql);
        client.openFrom(provider);
    });
    QVERIFY(saver.ClientDataSetDayDataBeforePost(client, client.recNo(), &provider));

    QCOMPARE(stored("AA", npp).flags, 1);
    QVERIFY(client.isOpen());
    // The row is gone because the reopened statement keeps only Flags = 0.
    QCOMPARE(client.rowCount(), before - 1);
    QVERIFY(!client.locate("NPP", npp));
    QVERIFY(messages.shown.isEmpty());
}

// The record and the UPDATE commit together: a refused UPDATE leaves no record of a change, the
// server's text is shown and the data set stays closed until the next reload.
void TestPaySave::failedUpdateLeavesNoRecord()
{
    // The trigger refuses every UPDATE on daydata with its own message.
    TestDb::exec(m_db, {"CREATE TRIGGER daydata_refuse BEFORE UPDATE ON daydata FOR EACH ROW"
                        " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'daydata is read only'"});
    ScriptedMessages messages;
    DataSet ds(&m_c, "ClientDataSetDayData");
    openPayments(ds, expenseStatement(true));
    QVERIFY(ds.locate("NPP", 1));
    ds.setValue(ds.recNo(), "Flags", 1);

    QVERIFY(!m_saver->ClientDataSetDayDataBeforePost(ds, ds.recNo()));

    QCOMPARE(stored("AA", 1).flags, 0);
    QVERIFY(logRows().isEmpty());
    QCOMPARE(messages.shown.size(), 1);
    // The server's text reaches the message box.
    QVERIFY(messages.shown[0].text.contains("daydata is read only"));
    QCOMPARE(messages.shown[0].icon, MessageService::Icon::Error);
    QVERIFY(!ds.isOpen());
    QCOMPARE(m_reloads, 0);
    // The refused save leaves no reload and no open transaction on the shared connection.
    QVERIFY(!m_c.inTransaction());
}

// KindCode of fetched rows: the join stops at the first NULL level; a 0 still counts.
void TestPaySave::kindCodeFromFetchedLevels()
{
    TestDb::exec(m_db, {"INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, Level1, Level2, Level3, Level4, Level5) VALUES"
                        " ('CC','2006-06-05',1,2,1,3,4,5), ('CC','2006-06-05',2,2,1,NULL,0,0),"
                        " ('CC','2006-06-05',3,NULL,1,0,0,0), ('CC','2006-06-05',4,0,0,0,0,0),"
                        " ('CC','2006-06-05',5,2,1,3,4,NULL)"});
    DataSet ds(&m_c);
    openPayments(ds, "select NPP, Level1, Level2, Level3, Level4, Level5 from daydata where PlantPrefix='CC' order by NPP");
    QStringList codes;
    for (int r = 0; r < ds.rowCount(); ++r)
        codes.append(ds.value(r, "KindCode").toString());
    // Levels up to the first NULL are each followed by a dot, so 2,1,NULL gives "2.1." and a NULL
    // Level1 gives "". A full row has no trailing dot.
    QCOMPARE(codes, (QStringList{"2.1.3.4.5", "2.1.", "", "0.0.0.0.0", "2.1.3.4."}));
}

void TestPaySave::hint_data()
{
    // Each level's name sits on its own CRLF line, indented five blanks more per level. The hint
    // stops at the first zero level, so 2.0.3 shows only "Расходы". A zero first level or an empty
    // code gives no hint.
    QTest::addColumn<QString>("kindCode");
    QTest::addColumn<QVariantList>("levels");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    const QStringList names{"Расходы", "Сырье", "Мука", "Пшеничная", "Высший сорт"};
    QTest::newRow("two levels") << "2.1.0.0.0" << QVariantList{2, 1, 0, 0, 0} << names
                                << "Расходы\r\n     Сырье\r\n";
    QTest::newRow("five levels") << "2.1.3.4.5" << QVariantList{2, 1, 3, 4, 5} << names
                                 << "Расходы\r\n     Сырье\r\n          Мука\r\n               Пшеничная\r\n"
                                    "                    Высший сорт\r\n";
    QTest::newRow("stops at the first zero") << "2.0.3.0.0" << QVariantList{2, 0, 3, 0, 0} << names << "Расходы\r\n";
    QTest::newRow("first level zero: no hint") << "0.0.0.0.0" << QVariantList{0, 0, 0, 0, 0} << names << "";
    QTest::newRow("empty code: no hint") << "" << QVariantList{2, 1, 0, 0, 0} << names << "";
}

void TestPaySave::hint()
{
    QFETCH(QString, kindCode);
    QFETCH(QVariantList, levels);
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    // The data columns are copied into the five-element arrays that hintText takes.
    std::array<QVariant, 5> l;
    std::array<QVariant, 5> n;
    for (int k = 0; k < 5; ++k) {
        l[k] = levels[k];
        n[k] = names[k];
    }
    QCOMPARE(PayRowDisplay::hintText(kindCode, l, n), expected);
}

void TestPaySave::colour_data()
{
    using C = PayRowDisplay::CellColour;
    // The cases show the order: forbidden (Flags 1) is red over everything, then an approve time
    // is green, then focus is white, and otherwise the cell is navy.
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QVariant>("approveTime");
    QTest::addColumn<QVariant>("flags");
    QTest::addColumn<int>("colour");
    const QVariant approved(QDateTime(day, QTime(10, 0)));
    // A null QVariant of type QDateTime is the not-approved case; a non-null one is approved.
    const QVariant notApproved(QMetaType(QMetaType::QDateTime));
    QTest::newRow("plain") << false << notApproved << QVariant(0) << int(C::Navy);
    QTest::newRow("focused") << true << notApproved << QVariant(0) << int(C::White);
    QTest::newRow("approved") << false << approved << QVariant(0) << int(C::Green);
    QTest::newRow("approved wins over focus") << true << approved << QVariant(0) << int(C::Green);
    QTest::newRow("forbidden") << false << notApproved << QVariant(1) << int(C::Red);
    QTest::newRow("forbidden and approved") << false << approved << QVariant(1) << int(C::Red);
    QTest::newRow("forbidden, approved, focused") << true << approved << QVariant(1) << int(C::Red);
}

void TestPaySave::colour()
{
    QFETCH(bool, focused);
    QFETCH(QVariant, approveTime);
    QFETCH(QVariant, flags);
    QFETCH(int, colour);
    QCOMPARE(int(PayRowDisplay::DBGridEh1DrawColumnCell(focused, approveTime, flags)), colour);
}

void TestPaySave::titleClickSortsExpenses_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QList<int>>("order");
    // Levels: NPP 1 = 2.1.3, NPP 2 = 2.1.0, NPP 4 = 0.0.0; sums 300, 100, 200.
    QTest::newRow("cost item code") << "KindCode" << QList<int>{4, 2, 1};
    QTest::newRow("sum") << "PAY_SUM" << QList<int>{2, 4, 1};
}

// A title click re-sorts the expense pair; the cost item sorts by its five level columns.
void TestPaySave::titleClickSortsExpenses()
{
    QFETCH(QString, field);
    QFETCH(QList<int>, order);
    DataSet sql(&m_c, "SQLClientDataSetDayData");
    DataSet client(&m_c, "ClientDataSetDayData");
    openPayments(sql, expenseStatement(true));
    client.openFrom(sql);

    // The click rewrites the SQL data set's ordering and refills the client from it.
    PayRowDisplay::DBGridEh1TitleClick(sql, &client, field);

    QList<int> npps;
    for (int r = 0; r < client.rowCount(); ++r)
        npps.append(client.value(r, "NPP").toInt());
    QCOMPARE(npps, order);
    // The statement ends with the new ORDER BY and contains " ORDER" only once, so the NPP
    // ordering was replaced, not appended to.
    QVERIFY(sql.commandText().endsWith(" ORDER BY " + PayRowDisplay::orderFields(field)));
    QCOMPARE(sql.commandText().count(" ORDER"), 1);
}

QTEST_GUILESS_MAIN(TestPaySave)
#include "tst_paysave.moc"
