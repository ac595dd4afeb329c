/*
 * Tests BankLinesView's SQL text, caption and rows on a fixture of eleven BankPayReg lines from
 * June 2006. kBase and kTail spell out the statement expected for the default June period. Each
 * filter inserts its condition between them, and the order field ends the statement. init rebuilds
 * the view before every test so no state leaks between tests. docs lists the DocNum values in data
 * set order, and tableRows counts the whole table to show that filter text never changed any data.
 */
#include "TestDb.h"
#include "bank/BankLineSelection.h"
#include "bank/BankLinesView.h"
#include "data/Connection.h"
#include "data/DataSet.h"

#include <QtTest>

// The statement lines view against the real server, on a small fixture of June 2006.
class TestBankLinesView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void initialPeriodIsTheMonth_data();
    void initialPeriodIsTheMonth();
    void defaultState();
    void filters_data();
    void filters();
    void pickedComboValuesFilterByCode();
    void titleClickSortsAscending();
    void startAfterEndIsEmpty();
    void gridColumnsExistInTheStatement();

private:
    QStringList docs() const; // DocNum of the shown rows, in order
    int tableRows();

    // Name of the fixture database created in initTestCase.
    QString m_db;
    Connection m_c;
    // Replaced by init before each test; the old view is deleted first.
    BankLinesView *m_view = nullptr;
};

// The fixed head of every statement: access level up to 10 and the period bounds taken from the
// state.
static const QString kBase = "select * from BankPayReg where AccessLevel <= 10  and PayDate >= "
                             "'2006-06-01' and PayDate <= '2006-06-30'";
// CONCAT turns the numeric account into text so LIKE '2600%' keeps only accounts that begin with
// 2600. The ORDER BY field is appended last.
static const QString kTail = " AND CONCAT(AccountNum) LIKE '2600%' order by ";

void TestBankLinesView::initTestCase()
{
    m_db = TestDb::createFresh("qt_banklines");
    // Holder names are passed already quoted, so d8 can carry a backslash-escaped apostrophe. The
    // first arg fills %1 and the multi-argument arg fills %2 to %10 in order.
    auto row = [](QString docNum, int level, QString day, QString okpo, QString account, QString holder,
                  QString plus, QString minus, QString agentOkpo, QString agentName) {
        return QString("INSERT INTO BankPayReg (AccessLevel, BankName, PayDate, AccountOKPO, AccountMFO, "
                       "AccountNum, AccountHolder, MoneyId, PlusSum, MinusSum, Reason, DocNum, AgentOKPO, "
                       "AgentMFO, AgentAccount, AgentName) VALUES (%1, 'Аваль', '%2', %3, 300335, %4, %5, "
                       "'UAH', %6, %7, 'оплата', '%8', %9, 300001, 26000000000099, '%10')")
            .arg(level).arg(day, okpo, account, holder, plus, minus, docNum, agentOkpo, agentName);
    };
    // d1 to d4 are the normal shown lines (access levels 0, 5 and 10). d5, d6, d7 and d11 each
    // fail exactly one condition of kBase or kTail.
    TestDb::exec(m_db, {
        row("d1", 0, "2006-06-05", "305012", "26001000000001", "'Алчевск'", "100", "0", "111", "Мука"),
        row("d2", 0, "2006-06-06", "305012", "26001000000001", "'Алчевск'", "0", "50", "222", "Сахар"),
        row("d3", 5, "2006-06-05", "404040", "26002000000002", "'Харьков'", "300", "0.5", "111", "Мука"),
        row("d4", 10, "2006-06-07", "404040", "26002000000002", "'Харьков'", "0", "20", "222", "Сахар"),
        // never shown: not a 2600 account, access level above 10, July, 2600 not at the start
        row("d5", 0, "2006-06-05", "305012", "31001000000009", "'Алчевск'", "0", "70", "111", "Мука"),
        row("d6", 11, "2006-06-05", "305012", "26001000000001", "'Алчевск'", "0", "80", "111", "Мука"),
        row("d7", 0, "2006-07-01", "305012", "26001000000001", "'Алчевск'", "0", "90", "111", "Мука"),
        row("d11", 0, "2006-06-04", "305012", "12600000000001", "'Алчевск'", "3", "0", "111", "Мука"),
        row("d8", 0, "2006-06-08", "505050", "26003000000003", "'O\\'Brien'", "0", "10", "333", "Агент"),
        // twenty-digit accounts differing in the last digit; a holder code 0
        row("d9", 0, "2006-06-09", "0", "26009876543210987654", "'Без кода'", "0", "5", "0", "Никто"),
        row("d10", 0, "2006-06-09", "606060", "26009876543210987655", "'Двадцать'", "0", "7", "444", "Соль"),
    });
    TestDb::connect(m_c, m_db);
}

void TestBankLinesView::init()
{
    // On the first call m_view is null, and deleting null does nothing.
    delete m_view;
    // The test object is the parent, so the last view is freed with it. 15 June gives the June
    // period that kBase expects.
    m_view = new BankLinesView(&m_c, this, QDate(2006, 6, 15));
}

QStringList TestBankLinesView::docs() const
{
    QStringList out;
    const DataSet *ds = m_view->dataSet();
    for (int r = 0; r < ds->rowCount(); ++r)
        out << ds->value(r, "DocNum").toString();
    return out;
}

int TestBankLinesView::tableRows()
{
    // Counts every row without the view's filters, so a changed count would mean the table was
    // modified.
    return m_c.fetch("select count(*) from BankPayReg").rows[0][0].toInt();
}

void TestBankLinesView::initialPeriodIsTheMonth_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::newRow("june") << QDate(2006, 6, 15) << QDate(2006, 6, 1) << QDate(2006, 6, 30);
    QTest::newRow("leap february") << QDate(2008, 2, 29) << QDate(2008, 2, 1) << QDate(2008, 2, 29);
    // On the first of a month, the start of the period is that same day.
    QTest::newRow("december first") << QDate(2006, 12, 1) << QDate(2006, 12, 1) << QDate(2006, 12, 31);
}

void TestBankLinesView::initialPeriodIsTheMonth()
{
    QFETCH(QDate, today);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    BankLinesView view(&m_c, nullptr, today);
    QCOMPARE(view.state().BankPeriodStart, start);
    QCOMPARE(view.state().BankPeriodEnd, end);
    // With no title clicked, the view sorts by PayDate.
    QCOMPARE(view.state().BankOrderField, QString("PayDate"));
}

void TestBankLinesView::defaultState()
{
    // The spy checks that one reload emits the caption change exactly once.
    QSignalSpy captions(m_view, &BankLinesView::captionChanged);
    m_view->ButBankReloadClick();
    QCOMPARE(m_view->dataSet()->commandText(), kBase + kTail + "PayDate");
    QCOMPARE(m_view->caption(), QString("Данные за период с 01.06.2006 по 30.06.2006"));
    QCOMPARE(captions.count(), 1);
    QStringList shown = docs();
    DataSet *ds = m_view->dataSet();
    for (int r = 1; r < ds->rowCount(); ++r)
        QVERIFY(ds->value(r - 1, "PayDate").toDate() <= ds->value(r, "PayDate").toDate());
    shown.sort();
    // These seven lines pass the access, month and 2600 rules. String sorting puts "d10" before
    // "d2".
    QCOMPARE(shown, QStringList({"d1", "d10", "d2", "d3", "d4", "d8", "d9"}));
    // Codes arrive whole, twenty digits included.
    QVERIFY(ds->locate("DocNum", "d9"));
    QCOMPARE(ds->fieldValue("AccountNum").toString(), QString("26009876543210987654"));
}

void TestBankLinesView::filters_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("okpo");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("agent");
    QTest::addColumn<QString>("conditions");
    QTest::addColumn<QString>("captionTail");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("holder") << "Алчевск" << "" << "" << ""
                            << " and AccountHolder = 'Алчевск'" << " по филиалу \"Алчевск\""
                            << QStringList({"d1", "d2"});
    // An OKPO filter is compared as quoted text, like the other filters.
    QTest::newRow("okpo") << "" << "305012" << "" << "" << " and AccountOKPO = '305012'"
                          << " по ОКПО \"305012\"" << QStringList({"d1", "d2"});
    QTest::newRow("account") << "" << "" << "26002000000002" << ""
                             << " and AccountNum = '26002000000002'" << " по № счета \"26002000000002\""
                             << QStringList({"d3", "d4"});
    // Agent 111 matches d1 and d3 only, because its other lines (d5, d6, d7, d11) are cut by kBase
    // or kTail.
    QTest::newRow("agent") << "" << "" << "" << "111" << " and AgentOKPO = '111'"
                           << " по ОКПО контрагента \"111\"" << QStringList({"d1", "d3"});
    // When several filters are set, the conditions and caption parts always follow the same order:
    // holder, OKPO, account, agent.
    QTest::newRow("all four, in order")
        << "Алчевск" << "305012" << "26001000000001" << "222"
        << " and AccountHolder = 'Алчевск' and AccountOKPO = '305012' and AccountNum = '26001000000001'"
           " and AgentOKPO = '222'"
        << " по филиалу \"Алчевск\" по ОКПО \"305012\" по № счета \"26001000000001\" по ОКПО контрагента \"222\""
        << QStringList({"d2"});
    QTest::newRow("twenty digits exactly") << "" << "" << "26009876543210987654" << ""
                                           << " and AccountNum = '26009876543210987654'"
                                           << " по № счета \"26009876543210987654\"" << QStringList({"d9"});
    // "0" is a real filter value, not an empty one; only d9 has OKPO 0.
    QTest::newRow("code zero") << "" << "0" << "" << "" << " and AccountOKPO = '0'" << " по ОКПО \"0\""
                               << QStringList({"d9"});
    // The filter matches d5, but kTail still removes it, so the result is empty.
    QTest::newRow("not a 2600 account") << "" << "" << "31001000000009" << ""
                                        << " and AccountNum = '31001000000009'"
                                        << " по № счета \"31001000000009\"" << QStringList();
    QTest::newRow("2600 inside the number") << "" << "" << "12600000000001" << ""
                                            << " and AccountNum = '12600000000001'"
                                            << " по № счета \"12600000000001\"" << QStringList();
    // Not a number: the server would read 'abc' as 0 and show the code-0 line.
    QTest::newRow("code that is no number") << "" << "abc" << "" << "" << " and CONCAT(AccountOKPO) = 'abc'"
                                            << " по ОКПО \"abc\"" << QStringList();
    // A quote inside a filter is escaped with a backslash and then searched for literally, so only
    // d8 matches.
    QTest::newRow("apostrophe is searched") << "O'Brien" << "" << "" << ""
                                            << " and AccountHolder = 'O\\'Brien'" << " по филиалу \"O'Brien\""
                                            << QStringList({"d8"});
    // The SQL text stays inside one quoted value. It finds no holder, and tableRows below shows
    // nothing was deleted.
    QTest::newRow("statement in a holder") << "x'; DELETE FROM BankPayReg; --" << "" << "" << ""
                                           << " and AccountHolder = 'x\\'; DELETE FROM BankPayReg; --'"
                                           << " по филиалу \"x'; DELETE FROM BankPayReg; --\"" << QStringList();
    QTest::newRow("statement in a code") << "" << "" << "" << "111' OR '1'='1"
                                         << " and CONCAT(AgentOKPO) = '111\\' OR \\'1\\'=\\'1'"
                                         << " по ОКПО контрагента \"111' OR '1'='1\"" << QStringList();
}

void TestBankLinesView::filters()
{
    QFETCH(QString, holder);
    QFETCH(QString, okpo);
    QFETCH(QString, account);
    QFETCH(QString, agent);
    QFETCH(QString, conditions);
    QFETCH(QString, captionTail);
    QFETCH(QStringList, expected);

    BankLinesState &s = m_view->state();
    s.BankHolderFilter = holder;
    s.BankOkpoFilter = okpo;
    s.BankAccountFilter = account;
    s.BankAgentOkpoFilter = agent;
    m_view->ButBankReloadClick();

    QCOMPARE(m_view->dataSet()->commandText(), kBase + conditions + kTail + "PayDate");
    QCOMPARE(m_view->caption(), "Данные за период с 01.06.2006 по 30.06.2006" + captionTail);
    QStringList shown = docs();
    shown.sort();
    QCOMPARE(shown, expected);
    // Eleven rows after every case: no filter text changed the table.
    QCOMPARE(tableRows(), 11);
}

void TestBankLinesView::pickedComboValuesFilterByCode()
{
    // Starts from the view's state, so the period is carried over unchanged.
    BankLineSelection picked = BankLineSelection::fromState(m_view->state());
    picked.holderText = "Алчевск";
    // Combo texts with an arrow are cut to their code by applyTo; the holder text is kept whole.
    picked.okpoText = "305012 -> Алчевск";
    picked.accountText = "26001000000001 -> Алчевск";
    picked.agentOkpoText = "222 -> Сахар";
    picked.applyTo(m_view->state());
    m_view->ButBankReloadClick();
    QCOMPARE(docs(), QStringList({"d2"}));
    // Only the end of the caption is checked; the holder part comes before the OKPO part.
    QVERIFY(m_view->caption().endsWith(" по ОКПО \"305012\" по № счета \"26001000000001\" по ОКПО контрагента \"222\""));

    // Reopened, the selector shows the bare codes.
    BankLineSelection reopened = BankLineSelection::fromState(m_view->state());
    QCOMPARE(reopened.okpoText, QString("305012"));
    QCOMPARE(reopened.accountText, QString("26001000000001"));
    QCOMPARE(reopened.agentOkpoText, QString("222"));
    QCOMPARE(reopened.start, QDate(2006, 6, 1));

    // Cleared combos drop their filters; the order field is not the selector's.
    m_view->state().BankOrderField = "MinusSum";
    reopened.okpoText.clear();
    reopened.agentOkpoText.clear();
    reopened.holderText.clear();
    reopened.applyTo(m_view->state());
    m_view->ButBankReloadClick();
    // Only the account filter is left, and the statement ends with the order field set above.
    QCOMPARE(m_view->dataSet()->commandText(),
             kBase + " and AccountNum = '26001000000001'" + kTail + "MinusSum");
    // Account 26001000000001 in June gives d1 (MinusSum 0) and d2 (MinusSum 50), in that order.
    QCOMPARE(docs(), QStringList({"d1", "d2"}));
}

void TestBankLinesView::titleClickSortsAscending()
{
    // The debit column's field is found by its title, so the test follows the grid layout instead
    // of a fixed name.
    const BankGridLayout layout = BankLinesView::gridLayout();
    QString debit;
    for (const GridColumnDef &c : layout.columns)
        if (c.title == "Дебит")
            debit = c.field;

    m_view->DBGridEhBankPayRepTitleClick(debit);
    QCOMPARE(m_view->state().BankOrderField, QString("MinusSum"));
    QCOMPARE(m_view->dataSet()->commandText(), kBase + kTail + "MinusSum");
    // MinusSum values give this order: d1 0, d3 0.5, d9 5, d10 7, d8 10, d4 20, d2 50.
    const QStringList byDebit({"d1", "d3", "d9", "d10", "d8", "d4", "d2"});
    QCOMPARE(docs(), byDebit);

    // A second click on the same title changes nothing.
    m_view->DBGridEhBankPayRepTitleClick(debit);
    QCOMPARE(m_view->dataSet()->commandText(), kBase + kTail + "MinusSum");
    QCOMPARE(docs(), byDebit);

    // Filters stay; a field that is no column of the grid is ignored.
    m_view->state().BankAgentOkpoFilter = "222";
    // Changing the order keeps the agent filter already in the state.
    m_view->DBGridEhBankPayRepTitleClick("PlusSum");
    QCOMPARE(m_view->dataSet()->commandText(), kBase + " and AgentOKPO = '222'" + kTail + "PlusSum");
    // Neither this text nor an empty field is a grid column, so both clicks leave PlusSum as the
    // order field.
    m_view->DBGridEhBankPayRepTitleClick("PlusSum; DELETE FROM BankPayReg");
    m_view->DBGridEhBankPayRepTitleClick(QString());
    QCOMPARE(m_view->state().BankOrderField, QString("PlusSum"));
    QCOMPARE(tableRows(), 11);
}

void TestBankLinesView::startAfterEndIsEmpty()
{
    // A period whose start is after its end is not corrected: the query opens with no rows and the
    // caption shows the dates as given.
    m_view->state().BankPeriodStart = QDate(2006, 6, 30);
    m_view->state().BankPeriodEnd = QDate(2006, 6, 1);
    m_view->ButBankReloadClick();
    QVERIFY(m_view->dataSet()->isOpen());
    QCOMPARE(m_view->dataSet()->rowCount(), 0);
    QCOMPARE(m_view->caption(), QString("Данные за период с 30.06.2006 по 01.06.2006"));
}

void TestBankLinesView::gridColumnsExistInTheStatement()
{
    // The view is loaded first so the data set has fields. The grid is then checked against the
    // columns the select returns.
    m_view->ButBankReloadClick();
    const BankGridLayout layout = BankLinesView::gridLayout();
    QCOMPARE(layout.columns.size(), 14);
    for (const GridColumnDef &c : layout.columns)
        QVERIFY2(m_view->dataSet()->hasField(c.field), qPrintable(c.field));
}

QTEST_GUILESS_MAIN(TestBankLinesView)
#include "tst_banklinesview.moc"
