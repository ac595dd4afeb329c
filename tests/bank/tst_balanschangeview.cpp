/*
 * BalansChangeView, BankLinesView's reload and BankViews::SelectDay are tested against a fresh
 * database holding four accounts, balances for 5 and 6 June 2006 and bank lines for those days.
 * The session has access level 1 and two parallel lists: holder captions and their OKPO codes,
 * with index 0 meaning all units and an empty code. init builds a new view for kDay before each
 * test, and rows() turns its data set into a map by account number so that keys and sums can be
 * compared directly.
 */
#include "TestDb.h"
#include "bank/BalansChangeView.h"
#include "bank/BankLinesView.h"
#include "bank/BankViews.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "shell/Session.h"

#include <QtTest>

// The balance change view and the day selection of both bank views, against the real server.
class TestBalansChangeView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void allHolders();
    void holderChoice_data();
    void holderChoice();
    void footerOfRezSum();
    void statementReloadRefreshesBalans();
    void daySelection_data();
    void daySelection();

private:
    // hasLines is true when TotalPlus is not null, so false marks an account with a balance but no
    // lines that day.
    struct Row {
        QString holder;
        double start, plus, minus, rez;
        bool hasLines;
    };
    // A QMap, so keys() comes back in account number order.
    QMap<QString, Row> rows(const DataSet &ds) const; // by account

    QString m_db;
    Connection m_c;
    Session m_session;
    BalansChangeView *m_view = nullptr;
};

static const QDate kDay(2006, 6, 5);

void TestBalansChangeView::initTestCase()
{
    m_db = TestDb::createFresh("qt_balanschange");
    // 26001000000011 has a balance but no lines, 26009999999999 has no AccountList row, and
    // 31002000000002 falls outside the 2600 filter; only 26001000000001 has data for 6 June.
    TestDb::exec(m_db, {
        "INSERT INTO AccountList (AccountHolder, AccountOKPO, AccountNum) VALUES "
        "('Алчевск', 305012, 26001000000001), ('Алчевск', 305012, 26001000000011), "
        "('Харьков', 404040, 26002000000002), ('Харьков', 404040, 31002000000002)",
        // 26009999999999 has no AccountList row; 31002000000002 is no current account
        "INSERT INTO BankBalans (AccountNum, Balans, InfoDate) VALUES "
        "(26001000000001, 1000, '2006-06-05'), (26001000000011, 500.25, '2006-06-05'), "
        "(26002000000002, 2000, '2006-06-05'), (26009999999999, 700, '2006-06-05'), "
        "(31002000000002, 50, '2006-06-05'), (26001000000001, 1070.5, '2006-06-06')",
        "INSERT INTO BankPayReg (AccessLevel, PayDate, AccountOKPO, AccountNum, AccountHolder, PlusSum, "
        "MinusSum, DocNum) VALUES "
        "(0, '2006-06-05', 305012, 26001000000001, 'Алчевск', 100, 30, 'a1'), "
        "(0, '2006-06-05', 305012, 26001000000001, 'Алчевск', 0.5, 0, 'a2'), "
        "(0, '2006-06-05', 404040, 26002000000002, 'Харьков', 200.25, 1000.1, 'b1'), "
        "(0, '2006-06-05', 0, 26009999999999, 'Нет в списке', 0, 100, 'c1'), "
        "(0, '2006-06-05', 404040, 31002000000002, 'Харьков', 5, 0, 'x1'), "
        "(0, '2006-06-06', 305012, 26001000000001, 'Алчевск', 9, 0, 'a3')",
    });
    TestDb::connect(m_c, m_db);

    m_session.AccessLevel = 1;
    m_session.AllUnitsCaption = "Все подразделения " + m_session.settings.CorpName;
    // The two lists are indexed together: index 1 means Алчевск and 305012, index 2 Харьков and
    // 404040.
    m_session.AccountHolderList = {m_session.AllUnitsCaption, "Алчевск", "Харьков"};
    m_session.BalansHolderOkpoList = {"", "305012", "404040"};
}

void TestBalansChangeView::init()
{
    // Deleting the previous view first keeps only one alive; on the first call the pointer is
    // null.
    delete m_view;
    m_view = new BalansChangeView(&m_c, m_session, this, kDay);
}

QMap<QString, TestBalansChangeView::Row> TestBalansChangeView::rows(const DataSet &ds) const
{
    QMap<QString, Row> out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out.insert(ds.value(r, "AccountNum").toString(),
                   {ds.value(r, "AccountHolder").toString(), ds.value(r, "StartSum").toDouble(),
                    ds.value(r, "TotalPlus").toDouble(), ds.value(r, "TotalMinus").toDouble(),
                    ds.value(r, "RezSum").toDouble(), !ds.value(r, "TotalPlus").isNull()});
    return out;
}

void TestBalansChangeView::allHolders()
{
    // The spy checks that a reload announces its new captions exactly once.
    QSignalSpy captions(m_view, &BalansChangeView::captionsChanged);
    m_view->ReloadBalansChange();
    QCOMPARE(captions.count(), 1);
    QCOMPARE(m_view->holderCaption(), QString("по всем филиалам ОАО \"Колобра\""));
    QCOMPARE(m_view->dayCaption(), QString("Изменение баланса 05.06.2006"));
    QCOMPARE(m_view->printTitle(), QString("Изменение баланса 05.06.2006\n\rпо всем филиалам ОАО \"Колобра\""));
    // The statement filters by the day and by account numbers starting with 2600, grouped by
    // account.
    QVERIFY(m_view->dataSet()->commandText().endsWith(
        "where BankBalans.InfoDate = '2006-06-05'  AND CONCAT(BankBalans.AccountNum) LIKE '2600%'"
        "group by BankBalans.AccountNum order by AccountList.AccountHolder "));

    const QMap<QString, Row> got = rows(*m_view->dataSet());
    QCOMPARE(got.keys(), QStringList({"26001000000001", "26001000000011", "26002000000002", "26009999999999"}));
    const Row &a = got["26001000000001"];
    QCOMPARE(a.holder, QString("Алчевск"));
    // 100 + 0.5 comes in and 30 goes out, so the end balance is 1000 + 100.5 − 30 = 1070.5.
    QCOMPARE(a.plus, 100.5);
    QCOMPARE(a.minus, 30.0);
    QCOMPARE(a.rez, 1070.5);
    // No lines that day: the end balance is the start balance.
    const Row &quiet = got["26001000000011"];
    QVERIFY(!quiet.hasLines);
    QCOMPARE(quiet.rez, 500.25);
    // 2000 + 200.25 − 1000.1 = 1200.15.
    QCOMPARE(got["26002000000002"].rez, 1200.15);
    // Missing from AccountList: listed, with an empty holder.
    const Row &stray = got["26009999999999"];
    QVERIFY(stray.holder.isEmpty());
    // 700 − 100 = 600, even with no AccountList row.
    QCOMPARE(stray.rez, 600.0);

    // Each grid column must name a field the statement returns.
    for (const GridColumnDef &c : BalansChangeView::gridLayout().columns)
        QVERIFY2(m_view->dataSet()->hasField(c.field), qPrintable(c.field));
}

void TestBalansChangeView::holderChoice_data()
{
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QStringList>("accounts");

    const QStringList all({"26001000000001", "26001000000011", "26002000000002", "26009999999999"});
    // Choosing index 1 filters by that holder's OKPO and quotes the holder in the caption.
    QTest::newRow("holder") << QList<int>{1} << "по \"Алчевск\""
                            << " AND AccountList.AccountOKPO = 305012 group by"
                            << QStringList({"26001000000001", "26001000000011"});
    // Only the last choice counts.
    QTest::newRow("other holder") << QList<int>{1, 2} << "по \"Харьков\""
                                  << " AND AccountList.AccountOKPO = 404040 group by"
                                  << QStringList({"26002000000002"});
    // Index 0 removes the OKPO filter and returns all four accounts, with the all-units caption
    // quoted.
    QTest::newRow("item 0 after a holder") << QList<int>{2, 0}
                                           << "по \"Все подразделения ОАО \"Колобра\"\""
                                           << "LIKE '2600%'group by" << all;
    // −1 leaves the previous choice in place.
    QTest::newRow("no item selected") << QList<int>{1, -1} << "по \"Алчевск\""
                                      << " AND AccountList.AccountOKPO = 305012 group by"
                                      << QStringList({"26001000000001", "26001000000011"});
    // An index past both lists leaves the caption empty and the data set closed.
    QTest::newRow("beyond the lists") << QList<int>{7} << "" << "" << QStringList();
}

void TestBalansChangeView::holderChoice()
{
    QFETCH(QList<int>, choices);
    QFETCH(QString, caption);
    QFETCH(QString, condition);
    QFETCH(QStringList, accounts);

    for (int index : choices)
        m_view->ComboBoxBankBalansHolderChange(index);
    QCOMPARE(m_view->holderCaption(), caption);
    if (condition.isEmpty()) {
        // No condition expected means the choice must not have opened the data set.
        QVERIFY(!m_view->dataSet()->isOpen());
        return;
    }
    QVERIFY(m_view->dataSet()->commandText().contains(condition));
    QCOMPARE(rows(*m_view->dataSet()).keys(), accounts);
}

void TestBalansChangeView::footerOfRezSum()
{
    m_view->ReloadBalansChange();
    const DataSet &ds = *m_view->dataSet();
    const double start = BalansChangeView::footerSum(ds, "StartSum");
    const double plus = BalansChangeView::footerSum(ds, "TotalPlus");
    const double minus = BalansChangeView::footerSum(ds, "TotalMinus");
    // 1000 + 500.25 + 2000 + 700 = 4200.25.
    QCOMPARE(start, 4200.25);
    QCOMPARE(plus, 300.75);
    QCOMPARE(minus, 1130.1);
    // 1070.5 + 500.25 + 1200.15 + 600 = 3370.9, which matches start + plus − minus.
    QCOMPARE(BalansChangeView::footerSum(ds, "RezSum"), 3370.9);
    QCOMPARE(BalansChangeView::footerSum(ds, "RezSum"), start + plus - minus);
}

void TestBalansChangeView::statementReloadRefreshesBalans()
{
    // No parent; the lines view only refreshes the balance view it is given.
    BankLinesView lines(&m_c, nullptr, kDay);
    lines.setBalansChangeView(m_view);
    // Never built: the refresh builds it for BalansDate.
    lines.ButBankReloadClick();
    QVERIFY(m_view->dataSet()->isOpen());
    QCOMPARE(m_view->dayCaption(), QString("Изменение баланса 05.06.2006"));
    QCOMPARE(rows(*m_view->dataSet())["26001000000011"].rez, 500.25);

    // Later refreshes re-run the current statement and see new lines.
    m_view->ComboBoxBankBalansHolderChange(1);
    const QString statement = m_view->dataSet()->commandText();
    // A temporary 49.75 receipt for the account that had no lines.
    m_c.execute("INSERT INTO BankPayReg (PayDate, AccountNum, PlusSum, MinusSum, DocNum) "
                "VALUES ('2006-06-05', 26001000000011, 49.75, 0, 'tmp')");
    // Closing first shows that the refresh itself reopens the data set.
    m_view->dataSet()->close();
    lines.ButBankReloadClick();
    // Removed right after the reload so it never reaches other tests; the rows are already loaded.
    m_c.execute("DELETE FROM BankPayReg WHERE DocNum = 'tmp'");
    QCOMPARE(m_view->dataSet()->commandText(), statement);
    // 500.25 + 49.75 = 550, still for the two Алчевск accounts only.
    QCOMPARE(rows(*m_view->dataSet())["26001000000011"].rez, 550.0);
    QCOMPARE(rows(*m_view->dataSet()).size(), 2);
}

void TestBalansChangeView::daySelection_data()
{
    QTest::addColumn<int>("accessLevel");
    QTest::addColumn<bool>("moves");
    QTest::newRow("access level 1") << 1 << true;
    // At level 0, SelectDay returns false and reloads neither view.
    QTest::newRow("access level 0") << 0 << false;
}

void TestBalansChangeView::daySelection()
{
    QFETCH(int, accessLevel);
    QFETCH(bool, moves);
    Session session = m_session;
    session.AccessLevel = accessLevel;
    BankViews views(&m_c, session);
    // The account filter, order field and holder choice set here must survive the day change.
    views.lines()->state().BankAccountFilter = "26001000000001";
    views.lines()->state().BankOrderField = "MinusSum";
    views.balans()->ComboBoxBankBalansHolderChange(1);
    // Kept to show that a refused selection leaves the period unchanged.
    const QDate before = views.lines()->state().BankPeriodStart;

    QCOMPARE(views.SelectDay(QDate(2006, 6, 6)), moves);
    if (!moves) {
        QCOMPARE(views.lines()->state().BankPeriodStart, before);
        QVERIFY(!views.lines()->dataSet()->isOpen());
        return;
    }
    QCOMPARE(views.lines()->caption(),
             QString("Данные за период с 06.06.2006 по 06.06.2006 по № счета \"26001000000001\""));
    QVERIFY(views.lines()->dataSet()->commandText().endsWith(" order by MinusSum"));
    // Only line a3 belongs to that account on 6 June.
    QCOMPARE(views.lines()->dataSet()->rowCount(), 1);
    QCOMPARE(views.lines()->dataSet()->value(0, "DocNum").toString(), QString("a3"));
    QCOMPARE(views.balans()->dayCaption(), QString("Изменение баланса 06.06.2006"));
    QCOMPARE(views.balans()->holderCaption(), QString("по \"Алчевск\""));
    const auto got = rows(*views.balans()->dataSet());
    QCOMPARE(got.keys(), QStringList({"26001000000001"}));
    // 1070.5 at the start of 6 June plus 9 from a3 gives 1079.5.
    QCOMPARE(got["26001000000001"].rez, 1079.5);
}

QTEST_GUILESS_MAIN(TestBalansChangeView)
#include "tst_balanschangeview.moc"
