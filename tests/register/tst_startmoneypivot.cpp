/*
 * Checks that StartMoneyPivot turns banklist and startmoney into a per-branch pivot of start
 * balances for one day. initTestCase builds a fresh database with four plants, one switched off,
 * and startmoney rows on two dates. init resets banklist to three entries, one of them '<Income>',
 * before every test. Most tests call BuildStartMoneyPivot for 2008-03-05 at 1280 pixels with
 * fakeWidth, then compare the SQL text, the cells read through cell(), the grid layout or a
 * BranchJump target. The static buildLayout is also called directly with a two-entry bank list to
 * check the column widths and narrow-screen titles.
 */
#include "TestDb.h"
#include "data/Connection.h"
#include "data/Currency.h"
#include "data/DataSet.h"
#include "register/BranchJump.h"
#include "register/StartMoneyPivot.h"

#include <QtTest>

// The start balance pivot: columns from banklist, cells from startmoney, narrow screen rules.
class TestStartMoneyPivot : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void statementForTheExampleBankList();
    void cellsAndTotals();
    void newBankAddsAColumn();
    void bankNameWithApostrophe();
    void columns_data();
    void columns();
    void jumpFromThePivot_data();
    void jumpFromThePivot();

private:
    // Measures text as 7 pixels per character, so widths are exact without any real font:
    // "Укргазбанк" has 10 characters and so measures 70.
    static int fakeWidth(const QString &text) { return int(text.size()) * 7; }
    QString cell(const QString &shortName, const QString &field) const;
    QString m_db;
    Connection m_c;
    StartMoneyPivot *m_pivot = nullptr;
};

// Every build uses this day, so AL's 9999 on 2008-03-04 must never show up in a cell or a total.
static const QDate D5(2008, 3, 5);

void TestStartMoneyPivot::initTestCase()
{
    m_db = TestDb::createFresh("qt_startmoneypivot");
    // The rows cover each rule the pivot keeps: OF is switched off, AL has an '<Income>' row and a
    // bank that starts outside banklist, and BR uses a bank name that contains an apostrophe.
    TestDb::exec(m_db, {
        "INSERT INTO plantlist (SENDPREFIX, PLANT_NAME, ShortName, NPP, OFF_FLAG) VALUES "
        "('AL','Алчевский хлебокомбинат','Алчевский х/к',1,'False'),"
        "('BR','Брянковский хлебокомбинат','Брянковский х/к',2,'False'),"
        "('CC','Стахановский хлебокомбинат','Стахановский х/к',3,'False'),"
        "('OF','Закрытый хлебокомбинат','Закрытый х/к',4,'True')",
        "INSERT INTO startmoney (PlantPrefix, PAY_DATA, BANK_NAME, START_SUM, PostMoment) VALUES "
        "('AL','2008-03-05','Аваль',1000.10,'2008-03-05 08:00:00'),"
        "('AL','2008-03-05','ПУМБ',500.05,'2008-03-05 08:00:00'),"
        "('AL','2008-03-05','<Income>',250.25,'2008-03-05 08:00:00'),"
        "('AL','2008-03-05','Укргазбанк',70,'2008-03-05 08:00:00'),"
        "('AL','2008-03-04','Аваль',9999,'2008-03-04 08:00:00'),"
        "('BR','2008-03-05','ПУМБ',2029002,'2008-03-05 08:00:00'),"
        "('BR','2008-03-05','Банк ''Надра''',40,'2008-03-05 08:00:00'),"
        "('OF','2008-03-05','Аваль',5,'2008-03-05 08:00:00')",
    });
    TestDb::connect(m_c, m_db);
    // One pivot, parented to the test object, serves every test; each test rebuilds it, so a test
    // sees only its own build.
    m_pivot = new StartMoneyPivot(&m_c, this);
}

// Two tests add banks, so banklist is restored before each test; otherwise the Bank<n> numbering
// would shift for the tests that follow.
void TestStartMoneyPivot::init()
{
    m_c.execute("DELETE FROM banklist");
    m_c.execute("INSERT INTO banklist (BankName, npp) VALUES ('Аваль',1),('<Income>',2),('ПУМБ',3)");
}

// Finds the first row whose PlantName equals shortName in the last build and formats the field
// through Currency, or returns "NULL" for an empty cell and "no row" when no branch matches.
QString TestStartMoneyPivot::cell(const QString &shortName, const QString &field) const
{
    DataSet &ds = *m_pivot->SQLClientDataSetStartMoney();
    for (int row = 0; row < ds.rowCount(); ++row)
        if (ds.value(row, "PlantName").toString() == shortName) {
            const QVariant v = ds.value(row, field);
            return v.isNull() ? QString("NULL") : Currency::fromVariant(v).toString();
        }
    return QString("no row");
}

void TestStartMoneyPivot::statementForTheExampleBankList()
{
    // Bank columns are numbered by position in banklist: Аваль (npp 1) is 0, '<Income>' at 1 gets
    // no column, and ПУМБ (npp 3) is 2. The total joins every startmoney row of the day except
    // '<Income>'. Each line ends in CRLF.
    const QString expected = "select distinct plantlist.ShortName PlantName, plantlist.PLANT_NAME LongName,\r\n"
                             "MAX( Bank0Money.START_SUM) Bank0Sum,\r\n"
                             "MAX( Bank2Money.START_SUM) Bank2Sum,\r\n"
                             " SUM(TotMoney.START_SUM) TotalSum\r\n"
                             "from plantlist\r\n"
                             "LEFT OUTER join startmoney AS Bank0Money\r\n"
                             "on Bank0Money.PlantPrefix = plantlist.SENDPREFIX and\r\n"
                             "Bank0Money.PAY_DATA = '2008-03-05' and Bank0Money.BANK_NAME = 'Аваль'\r\n"
                             "LEFT OUTER join startmoney AS Bank2Money\r\n"
                             "on Bank2Money.PlantPrefix = plantlist.SENDPREFIX and\r\n"
                             "Bank2Money.PAY_DATA = '2008-03-05' and Bank2Money.BANK_NAME = 'ПУМБ'\r\n"
                             "LEFT join startmoney AS TotMoney\r\n"
                             "on TotMoney.PlantPrefix = plantlist.SENDPREFIX and\r\n"
                             "TotMoney.PAY_DATA = '2008-03-05' and TotMoney.BANK_NAME <> '<Income>'\r\n"
                             "where plantlist.OFF_FLAG <> 'True'\r\n"
                             "group by plantlist.NPP\r\n"
                             "order by plantlist.NPP\r\n";
    m_pivot->BuildStartMoneyPivot(D5, 1280, fakeWidth, "Хлебокомбинат");
    QCOMPARE(m_pivot->SQLClientDataSetStartMoney()->commandText(), expected);
    // Ordering by npp fixes the positions that become the Bank<n> numbers.
    QCOMPARE(m_pivot->SQLQueryBankList()->commandText(), QString("select * from banklist order by npp"));
}

void TestStartMoneyPivot::cellsAndTotals()
{
    m_pivot->BuildStartMoneyPivot(D5, 1280, fakeWidth, "Хлебокомбинат");
    DataSet &ds = *m_pivot->SQLClientDataSetStartMoney();
    QCOMPARE(ds.fieldNames(),
             (QStringList{"PlantName", "LongName", "Bank0Sum", "Bank2Sum", "TotalSum"}));
    // Rows come from plantlist, so a branch with no start money still gets a row; only OF, with
    // OFF_FLAG 'True', is dropped.
    QCOMPARE(ds.rowCount(), 3); // the switched-off branch is left out
    QCOMPARE(cell("Алчевский х/к", "Bank0Sum"), QString("1000.1000"));
    QCOMPARE(cell("Алчевский х/к", "Bank2Sum"), QString("500.0500"));
    // Every bank of the branch counts in its total, '<Income>' does not.
    QCOMPARE(cell("Алчевский х/к", "TotalSum"), QString("1570.1500"));
    // BR has no Аваль row, and the outer join leaves the cell NULL, not zero.
    QCOMPARE(cell("Брянковский х/к", "Bank0Sum"), QString("NULL"));
    QCOMPARE(cell("Брянковский х/к", "Bank2Sum"), QString("2029002.0000"));
    // A branch without start money: empty cells and an empty total.
    QCOMPARE(cell("Стахановский х/к", "Bank0Sum"), QString("NULL"));
    QCOMPARE(cell("Стахановский х/к", "Bank2Sum"), QString("NULL"));
    QCOMPARE(cell("Стахановский х/к", "TotalSum"), QString("NULL"));
    // Rows are ordered by NPP, so AL comes first.
    QCOMPARE(ds.value(0, "LongName").toString(), QString("Алчевский хлебокомбинат"));
}

void TestStartMoneyPivot::newBankAddsAColumn()
{
    m_c.execute("INSERT INTO banklist (BankName, npp) VALUES ('Укргазбанк',4)");
    // The spy is attached before the build; one build with a changed bank list emits layoutChanged
    // once.
    QSignalSpy layoutChanged(m_pivot, &StartMoneyPivot::layoutChanged);
    m_pivot->BuildStartMoneyPivot(D5, 1280, fakeWidth, "Хлебокомбинат");
    QCOMPARE(layoutChanged.count(), 1);
    QStringList fields;
    for (const GridColumnDef &c : m_pivot->layout().columns)
        fields << c.field + "=" + c.title;
    // Укргазбанк (npp 4) comes fourth in banklist, so its field is Bank3Sum. The branch column
    // takes the given title, and the total column has a fixed title.
    QCOMPARE(fields, (QStringList{"PlantName=Хлебокомбинат", "Bank0Sum=Аваль", "Bank2Sum=ПУМБ",
                                  "Bank3Sum=Укргазбанк", "TotalSum=Итого по филиалу"}));
    QCOMPARE(cell("Алчевский х/к", "Bank3Sum"), QString("70.0000"));
}

void TestStartMoneyPivot::bankNameWithApostrophe()
{
    // The doubled quote is SQL for one apostrophe. npp 0 puts this bank first, so it takes index 0
    // and Аваль moves to 1.
    m_c.execute("INSERT INTO banklist (BankName, npp) VALUES ('Банк ''Надра''',0)");
    m_pivot->BuildStartMoneyPivot(D5, 1280, fakeWidth, "Хлебокомбинат");
    QCOMPARE(m_pivot->layout().columns.at(1).title, QString("Банк 'Надра'"));
    QCOMPARE(m_pivot->layout().columns.at(1).field, QString("Bank0Sum"));
    // BR's row with this exact name is found, so the apostrophe reaches the generated join
    // condition intact.
    QCOMPARE(cell("Брянковский х/к", "Bank0Sum"), QString("40.0000"));
    // AL has no row for this bank, so the cell is empty.
    QCOMPARE(cell("Алчевский х/к", "Bank0Sum"), QString("NULL"));
}

void TestStartMoneyPivot::columns_data()
{
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("firstTitle");
    QTest::addColumn<int>("firstWidth");
    QTest::addColumn<QString>("bankTitle");
    QTest::addColumn<int>("bankWidth");
    // Each row gives a screen width and the expected font, first-column title and width, bank
    // title and width, and total width; an empty font means no point size was set.
    QTest::addColumn<int>("totalWidth");
    // fakeWidth: 7 pixels a character; "## ### ###" is 70 pixels.
    QTest::newRow("wide: the name is wider than a number") << 1280 << "" << "Хлебокомбинат" << 170 << "Укргазбанк"
                                                           << 74 << 95;
    // 1000 pixels gives the narrow layout: Arial 8, the short "Филиал" title, a shortened bank
    // name and smaller widths.
    QTest::newRow("narrow: shortened, number width less 6") << 1000 << "Arial 8" << "Филиал" << 117 << "Укргаз."
                                                            << 66 << 80;
    // 1020 gives exactly the wide results, so the narrow rules start somewhere below 1020.
    QTest::newRow("1020 is not narrow") << 1020 << "" << "Хлебокомбинат" << 170 << "Укргазбанк" << 74 << 95;
}

void TestStartMoneyPivot::columns()
{
    QFETCH(int, screenWidth);
    QFETCH(QString, font);
    QFETCH(QString, firstTitle);
    QFETCH(int, firstWidth);
    QFETCH(QString, bankTitle);
    QFETCH(int, bankWidth);
    QFETCH(int, totalWidth);
    const auto layout =
        StartMoneyPivot::buildLayout({"<Income>", "Укргазбанк"}, screenWidth, fakeWidth, "Хлебокомбинат");
    // A font is reported as "family size" only when fontPointSize is non-zero; a zero size
    // compares as an empty string.
    QCOMPARE(layout.fontPointSize ? layout.fontFamily + " " + QString::number(layout.fontPointSize) : QString(),
             font);
    // Only the branch-name column stays fixed when the grid scrolls.
    QCOMPARE(layout.frozenColumns, 1);
    QCOMPARE(layout.columns.size(), 3);
    const GridColumnDef &first = layout.columns[0];
    QCOMPARE(first.title, firstTitle);
    QCOMPARE(first.width, firstWidth);
    // The first column's footer is a fixed caption, while each bank column's footer sums the
    // column.
    QCOMPARE(first.footer, GridColumnDef::Footer::StaticText);
    QCOMPARE(first.footerText, QString("Итого по банку:"));
    const GridColumnDef &bank = layout.columns[1];
    QCOMPARE(bank.field, QString("Bank1Sum"));
    QCOMPARE(bank.title, bankTitle);
    QCOMPARE(bank.width, bankWidth);
    QCOMPARE(bank.displayFormat, QString("## ### ###"));
    QCOMPARE(bank.footer, GridColumnDef::Footer::Sum);
    QCOMPARE(bank.fill, GridColumnDef::Fill::White);
    const GridColumnDef &total = layout.columns[2];
    QCOMPARE(total.field, QString("TotalSum"));
    QCOMPARE(total.width, totalWidth);
    QCOMPARE(total.displayFormat, QString("## ### ###"));
    QCOMPARE(total.fill, GridColumnDef::Fill::MoneyGreen);
}

void TestStartMoneyPivot::jumpFromThePivot_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("row");
    // -2 means no target is returned; -1 means a target is returned but no combo item matched.
    QTest::addColumn<int>("comboIndex"); // -2: the click does nothing
    QTest::addColumn<QString>("plant");
    // Row 1 is BR, because rows are in NPP order; its long name is combo item 2.
    QTest::newRow("branch name") << "PlantName" << 1 << 2 << "BR";
    QTest::newRow("a bank cell does nothing") << "Bank0Sum" << 1 << -2 << "";
    // Row 2 is Стахановский, which has no combo item, so the target keeps index -1 and an empty
    // prefix.
    QTest::newRow("no matching item") << "PlantName" << 2 << -1 << "";
}

void TestStartMoneyPivot::jumpFromThePivot()
{
    QFETCH(QString, field);
    QFETCH(int, row);
    QFETCH(int, comboIndex);
    QFETCH(QString, plant);
    m_pivot->BuildStartMoneyPivot(D5, 1280, fakeWidth, "Хлебокомбинат");
    const QStringList combo = {"Все подразделения ОАО \"Колобра\"", "Алчевский хлебокомбинат",
                               "Брянковский хлебокомбинат"};
    const QStringList prefixes = {"", "AL", "BR"};
    const auto target = BranchJump::target(BranchJump::Source::StartMoney, *m_pivot->SQLClientDataSetStartMoney(),
                                           row, field, combo, prefixes);
    // A target exists in every case except the -2 one.
    QCOMPARE(target.has_value(), comboIndex != -2);
    if (target) {
        QCOMPARE(target->comboIndex, comboIndex);
        QCOMPARE(target->plantPrefix, plant);
    }
}

QTEST_GUILESS_MAIN(TestStartMoneyPivot)
#include "tst_startmoneypivot.moc"
