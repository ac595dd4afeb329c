/*
 * Drives the statement matching window through widgets found by object name: grids of lines,
 * payments, candidates and accounts, the action buttons and the reason field. Each test gets a new
 * form on the reloaded fixture, with the scope set to the fixture day and branch AA. Setting the
 * scope already runs the matcher and stores the automatic match. Rows are chosen by making them
 * current, and the tests read back display text, tooltips and the messages collected by
 * ScriptedMessages.
 */
#include "MatchFixture.h"
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "data/Connection.h"
#include "matching/ui/MatchRowsModel.h"
#include "matching/ui/TFormStatementMatch.h"
#include "shell/Session.h"

#include <QPushButton>
#include <QTableView>
#include <QLineEdit>
#include <QtTest>

// The window "Сверка с выписками" on the fixture of seven lines and eight payments.
class TestMatchWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void gridsShowStates();
    void candidatesShowTicksAndBreakdown_data();
    void candidatesShowTicksAndBreakdown();
    void confirmMarkAndUnmatch();
    void refusalsAreMessages();

private:
    QString cell(const QString &grid, int row, int column, int role = Qt::DisplayRole) const;
    int rowOf(const QString &grid, int column, const QString &text) const;
    void choose(const QString &grid, int row);
    void click(const QString &button);

    QString m_db;
    Connection m_c;
    Session m_session;
    std::unique_ptr<TFormStatementMatch> m_form;
    // Collects the message texts the form shows; it is cleared in init, so each test sees only its
    // own messages.
    ScriptedMessages m_messages;
};

void TestMatchWindow::initTestCase()
{
    m_db = TestDb::createFresh("qt_matchwindow");
    TestDb::connect(m_c, m_db);
    m_session.UserName = "qtest";
    m_session.UserFIO = "Сверкин С.С.";
    m_session.PlantPrefixList = QStringList{QString(), "AA", "BB"};
    m_session.AllUnitsCaption = "Все подразделения";
}

void TestMatchWindow::init()
{
    MatchFixture::load(m_db);
    // A purpose that looks like markup is shown as written.
    TestDb::exec(m_db, {"UPDATE BankPayReg SET Reason = '<b>Комиссия</b> банка за РКО' WHERE DocNum = '77'"});
    m_messages.shown.clear();
    // A new form for every test, so selections and grid contents never carry over from one test to
    // the next.
    m_form = std::make_unique<TFormStatementMatch>(m_c, m_session, nullptr);
    // One day and branch AA; the grids afterwards show the automatic match, and the log counts
    // that run.
    m_form->setScope(QDate(2006, 6, 5), QDate(2006, 6, 5), "AA");
}

// Reads a cell of the named grid under the given role, through whatever model the view holds at
// that moment.
QString TestMatchWindow::cell(const QString &grid, int row, int column, int role) const
{
    auto *view = m_form->findChild<QTableView *>(grid);
    return view->model()->index(row, column).data(role).toString();
}

// Returns the first row whose display text in the column equals text, or -1.
int TestMatchWindow::rowOf(const QString &grid, int column, const QString &text) const
{
    auto *view = m_form->findChild<QTableView *>(grid);
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (view->model()->index(r, column).data().toString() == text)
            return r;
    return -1;
}

// Making a row current is what the form reacts to, for example by filling the candidates grid. A
// row of -1 fails the check here.
void TestMatchWindow::choose(const QString &grid, int row)
{
    auto *view = m_form->findChild<QTableView *>(grid);
    QVERIFY(row >= 0);
    view->setCurrentIndex(view->model()->index(row, 0));
}

void TestMatchWindow::click(const QString &button)
{
    m_form->findChild<QPushButton *>(button)->click();
}

// Columns used here: for lines, 3 is the amount, 4 the document, 6 the purpose and 8 the state;
// for payments, 2 is the number and 7 the state. Amounts show a space between thousands and two
// decimals.
void TestMatchWindow::gridsShowStates()
{
    auto *lines = m_form->findChild<QTableView *>("GridMatchLines");
    auto *payments = m_form->findChild<QTableView *>("GridMatchPayments");
    QCOMPARE(lines->model()->rowCount(), 7);
    QCOMPARE(payments->model()->rowCount(), 8);
    QCOMPARE(cell("GridMatchLines", rowOf("GridMatchLines", 4, "101"), 8), QString("авто"));
    QCOMPARE(cell("GridMatchLines", rowOf("GridMatchLines", 4, "77"), 8), QString("не сопоставлена"));
    QCOMPARE(cell("GridMatchPayments", rowOf("GridMatchPayments", 2, "1"), 7), QString("исполнен"));
    QCOMPARE(cell("GridMatchLines", rowOf("GridMatchLines", 4, "101"), 3), QString("1 000.00"));
    const QString tip = cell("GridMatchLines", rowOf("GridMatchLines", 4, "77"), 6, Qt::ToolTipRole);
    // The tooltip escapes the markup written into the purpose in init.
    QVERIFY(tip.contains("&lt;b&gt;Комиссия&lt;/b&gt;"));
    // One account: the statement's debit, what approved payments explain, what is open.
    auto *footer = m_form->findChild<QTableView *>("GridMatchAccounts");
    QCOMPARE(footer->model()->rowCount(), 1);
    // The seven lines sum to 1000+2500+700+850+3000+25+500 = 8575. The automatic line explains
    // 1000, which leaves 7575.
    QCOMPARE(cell("GridMatchAccounts", 0, 1), QString("8 575.00"));
    QCOMPARE(cell("GridMatchAccounts", 0, 2), QString("1 000.00"));
    QCOMPARE(cell("GridMatchAccounts", 0, 3), QString("7 575.00"));
    QCOMPARE(cell("GridMatchAccounts", 0, 4), QString("7 575.00"));
}

void TestMatchWindow::candidatesShowTicksAndBreakdown_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QStringList>("ticks"); // score, amount, code, document, date
    QTest::addColumn<QString>("words");
    // Scores match the firstRun totals. Crosses mark the parts that scored nothing, or for the
    // partial row the amount that earned only 10.
    QTest::newRow("document in the purpose") << "9001" << QStringList{"66", "✓", "✗", "✓", "✓"} << "номер в назначении";
    QTest::newRow("codes differ") << "606" << QStringList{"72", "✓", "✗", "✓", "✓"} << "коды ОКПО различны";
    QTest::newRow("partial") << "404" << QStringList{"67", "✗", "✓", "✓", "✓"} << "частичная оплата";
}

void TestMatchWindow::candidatesShowTicksAndBreakdown()
{
    QFETCH(QString, doc);
    QFETCH(QStringList, ticks);
    QFETCH(QString, words);
    choose("GridMatchLines", rowOf("GridMatchLines", 4, doc));
    QStringList got;
    for (int c = 0; c < 5; ++c)
        got << cell("GridMatchCandidates", 0, c);
    QCOMPARE(got, ticks);
    QVERIFY(cell("GridMatchCandidates", 0, 5).startsWith("▶ "));
    // The score cell's tooltip carries the words for the row's case.
    QVERIFY(cell("GridMatchCandidates", 0, 0, Qt::ToolTipRole).contains(words));
}

// Confirm takes the proposed candidate without any message, mark adds the typed reason to the
// state text, and unmatch returns the payment to unpaid.
void TestMatchWindow::confirmMarkAndUnmatch()
{
    choose("GridMatchLines", rowOf("GridMatchLines", 4, "9001"));
    click("ButConfirm");
    QVERIFY(m_messages.shown.isEmpty());
    QCOMPARE(cell("GridMatchLines", rowOf("GridMatchLines", 4, "9001"), 8), QString("сопоставлена"));
    QCOMPARE(cell("GridMatchPayments", rowOf("GridMatchPayments", 2, "5"), 7), QString("исполнен"));

    choose("GridMatchLines", rowOf("GridMatchLines", 4, "77"));
    m_form->findChild<QLineEdit *>("EditMatchReason")->setText("Комиссия банка");
    click("ButMark");
    QCOMPARE(cell("GridMatchLines", rowOf("GridMatchLines", 4, "77"), 8), QString("отмечена: Комиссия банка"));

    choose("GridMatchLines", rowOf("GridMatchLines", 4, "9001"));
    click("ButUnmatch");
    // Back to unpaid; the window judges by today, long after the payment's window.
    QCOMPARE(cell("GridMatchPayments", rowOf("GridMatchPayments", 2, "5"), 7), QString("просрочен"));
    const auto log = m_c.fetch("select count(*) from WorkLog where Message like 'Сверка с выписками:%'").rows;
    QCOMPARE(log.value(0).value(0).toInt(), 4); // the automatic run, the confirmation, the mark, the unmatch
}

// A mark without a reason shows one message. A hand match of the 25 fee against payment 4's 1000
// succeeds and leaves the payment partly paid. A second hand match of the now fully allocated line
// is refused with a second message.
void TestMatchWindow::refusalsAreMessages()
{
    choose("GridMatchLines", rowOf("GridMatchLines", 4, "77"));
    click("ButMark"); // no reason
    QCOMPARE(m_messages.texts(), QStringList{"Укажите причину отметки."});
    // By hand: the fee against a payment of 1000 leaves the line matched, the payment partly paid.
    choose("GridMatchPayments", rowOf("GridMatchPayments", 2, "4"));
    choose("GridMatchLines", rowOf("GridMatchLines", 4, "77"));
    click("ButHandMatch");
    QCOMPARE(cell("GridMatchPayments", rowOf("GridMatchPayments", 2, "4"), 7), QString("исполнен частично"));
    choose("GridMatchPayments", rowOf("GridMatchPayments", 2, "5"));
    choose("GridMatchLines", rowOf("GridMatchLines", 4, "77"));
    click("ButHandMatch");
    QCOMPARE(m_messages.texts().size(), 2);
    QCOMPARE(m_messages.texts().last(), QString("У строки или у платежа не осталось несопоставленной суммы."));
}

QTEST_MAIN(TestMatchWindow)
#include "tst_matchwindow.moc"
