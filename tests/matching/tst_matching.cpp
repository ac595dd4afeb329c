/*
 * Tests the matching of bank statement lines with approved payments. It works mostly through
 * MatchRun, which reads the lines and payments of a scope and returns scored candidates and
 * states, and MatchStore, which records confirmations, marks, rejections and unmatches. Most tests
 * run the matcher, act through MatchStore, run again and compare states, because stored records
 * only show up in the next run's result. Helpers find lines by document number and amount and
 * payments by number within branch AA, so no test depends on the order of the input.
 */
#include "MatchFixture.h"
#include "TestDb.h"
#include "data/Connection.h"
#include "matching/MatchRun.h"
#include "matching/MatchScore.h"
#include "matching/MatchStore.h"
#include "matching/PaymentExecution.h"
#include "data/DataSet.h"
#include "data/MatchTables.h"
#include "shell/Session.h"

#include <QtTest>

// The matching of bank lines with approved payments against a fixture of seven lines and eight
// payments of one branch on Monday 05.06.2006; each line shows one case.
class TestMatching : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void workingDayWindow_data();
    void workingDayWindow();
    void names_data();
    void names();
    void longNumbersCompareExactly_data();
    void longNumbersCompareExactly();

    void firstRun_data();
    void firstRun();
    void paymentStates_data();
    void paymentStates();
    void secondRunChangesNothing();
    void rejectedPairNeverReturns();
    void unmatchRestoresAndLogs();
    void partialLeavesTheRestOpen();
    void manyToOneConfirmed();
    void feeMarkedWithReason();
    void lineNeverMatchedTwice();
    void otherBranchAndUnapprovedStayOut();
    void withoutTheTables();
    void executionOnTheDetailsPage();

private:
    // Builds a new MatchRun on the shared scope. The default as-of date falls inside the payment
    // window of the fixture day. With write set, the run stores the automatic matches it finds,
    // which Outcome::written counts.
    MatchRun::Outcome run(const QDate &asOf = QDate(2006, 6, 7), bool write = true);
    int lineIndex(const MatchRun::Outcome &o, const QString &doc, double amount) const;
    int paymentIndex(const MatchRun::Outcome &o, int npp) const;
    int count(const QString &sql);
    QString lastLog();

    // Name of the test database, created once in initTestCase and loaded with the fixture again
    // before each test.
    QString m_db;
    Connection m_c;
    // Session passed to every MatchRun and MatchStore; only the user name fields are set.
    Session m_session;
};

namespace {
// The fixture's scope, used by every run here and by the server pair query in
// rejectedPairNeverReturns; workingDayWindow builds its own wider scope.
const MatchScope &scope = MatchFixture::scope();
} // namespace

// The database is created once for the whole class; the fixture rows are loaded per test in init.
void TestMatching::initTestCase()
{
    m_db = TestDb::createFresh("qt_matching");
    TestDb::connect(m_c, m_db);
    m_session.UserName = "qtest";
    m_session.UserFIO = "Сверкин С.С.";
}

// Runs before each test, and the exact record, log and state counts below rely on every test
// starting from the same seven lines and eight payments.
void TestMatching::init()
{
    MatchFixture::load(m_db);
}

// A fresh MatchRun for each call, so every outcome reflects the database as it is at that moment,
// including records a test has just written.
MatchRun::Outcome TestMatching::run(const QDate &asOf, bool write)
{
    return MatchRun(m_c, m_session).run(scope, asOf, write);
}

// Needs both the document and the amount, since two fixture lines carry no document and differ
// only in amount (2500 and 500). Amounts are compared through MatchScore::sameMoney. Returns -1
// when no line fits.
int TestMatching::lineIndex(const MatchRun::Outcome &o, const QString &doc, double amount) const
{
    for (int i = 0; i < o.input.lines.size(); ++i)
        if (o.input.lines[i].docNum == doc && MatchScore::sameMoney(o.input.lines[i].amount, amount))
            return i;
    return -1;
}

// Only branch AA is searched, so another branch's payment with the same number, such as BB's
// number 1 added in otherBranchAndUnapprovedStayOut, is never returned; -1 when absent.
int TestMatching::paymentIndex(const MatchRun::Outcome &o, int npp) const
{
    for (int i = 0; i < o.input.payments.size(); ++i)
        if (o.input.payments[i].key.npp == npp && o.input.payments[i].key.plantPrefix == "AA")
            return i;
    return -1;
}

// First cell of the first row as an int; an empty result gives 0 because value() falls back to a
// default QVariant.
int TestMatching::count(const QString &sql)
{
    return m_c.fetch(sql).rows.value(0).value(0).toInt();
}

// Ordering by Message as well picks a single entry when several log entries share one RecordTime.
QString TestMatching::lastLog()
{
    return m_c.fetch("select Message from WorkLog order by RecordTime desc, Message desc limit 1").rows.value(0).value(0).toString();
}

// Each row gives a payday and its expected window, which opens on the working day before the
// payday and closes on the fifth working day after it. A Monday runs from the Friday before to the
// next Monday. Saturday and Sunday both count from the Friday before and end on the next Friday.
void TestMatching::workingDayWindow_data()
{
    QTest::addColumn<QDate>("payday");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::newRow("monday") << QDate(2006, 6, 5) << QDate(2006, 6, 2) << QDate(2006, 6, 12);
    QTest::newRow("wednesday") << QDate(2006, 6, 7) << QDate(2006, 6, 6) << QDate(2006, 6, 14);
    QTest::newRow("friday") << QDate(2006, 6, 9) << QDate(2006, 6, 8) << QDate(2006, 6, 16);
    QTest::newRow("saturday") << QDate(2006, 6, 10) << QDate(2006, 6, 9) << QDate(2006, 6, 16);
    QTest::newRow("sunday") << QDate(2006, 6, 11) << QDate(2006, 6, 9) << QDate(2006, 6, 16);
}

void TestMatching::workingDayWindow()
{
    QFETCH(QDate, payday);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    // The client-side bounds are checked first; the rest of the test checks that the server query
    // keeps the same window.
    QCOMPARE(MatchScore::windowStart(payday), start);
    QCOMPARE(MatchScore::windowEnd(payday), end);
    // The server's window is the same: a line on each bound is a pair, one day outside is not.
    TestDb::exec(m_db, {"DELETE FROM BankPayReg", QString("UPDATE daydata SET PAY_DATA = '%1' WHERE NPP = 1").arg(payday.toString(Qt::ISODate)),
                        "INSERT INTO BankPayReg (AccessLevel, PayDate, AccountOKPO, AccountNum, MinusSum, AgentName) VALUES "
                            + QString("(0, '%1', 11111, 1, 1, 'a'), (0, '%2', 11111, 1, 2, 'b'), (0, '%3', 11111, 1, 3, 'c'), (0, '%4', 11111, 1, 4, 'd')")
                                  .arg(start.toString(Qt::ISODate), end.toString(Qt::ISODate),
                                       start.addDays(-1).toString(Qt::ISODate), end.addDays(1).toString(Qt::ISODate))});
    // The scope reaches a week either way, so only the window, not the scope, can drop the two
    // outer lines.
    const MatchScope s{payday.addDays(-7), payday.addDays(7), "AA"};
    // Limited to payment 1, which the update moved onto the payday. The first column of each row
    // is a LineId, used to read that line's amount back.
    const auto rows = m_c.fetch(MatchSource::pairsStatement("BankPayReg", s) + " and d.NPP = 1 order by b.MinusSum").rows;
    QStringList amounts;
    for (const auto &r : rows)
        amounts << m_c.fetch("select MinusSum from BankPayReg where LineId = " + r[0].toString()).rows[0][0].toString();
    // Amounts 1 and 2 lie on the two bounds and must be paired; 3 and 4 lie a day outside and must
    // be missing.
    QCOMPARE(amounts, QStringList({"1", "2"}));
}

// A similarity of 0.9 or more counts as the same payee. Legal form, quotes, hyphen, letter case
// and a changed letter with a trailing dot in a long name stay above that threshold. Two unrelated
// names and two empty names fall below it.
void TestMatching::names_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("similar");
    QTest::newRow("legal form and quotes") << "ТОВ \"Альфа-Трейд\"" << "Альфа Трейд" << true;
    QTest::newRow("case") << "ооо альфа трейд" << "ООО АЛЬФА ТРЕЙД" << true;
    QTest::newRow("one letter in a long name") << "Харьковский мельничный комбинат" << "Харьковский мельничный комбинаТ." << true;
    QTest::newRow("other payee") << "Бета" << "Гамма" << false;
    QTest::newRow("empty") << "" << "" << false;
}

void TestMatching::names()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, similar);
    QCOMPARE(MatchScore::nameSimilarity(a, b) >= 0.9, similar);
}

void TestMatching::longNumbersCompareExactly_data()
{
    QTest::addColumn<QString>("lineCode");
    QTest::addColumn<QString>("paymentCode");
    QTest::addColumn<QString>("lineAccount");
    QTest::addColumn<QString>("paymentAccount");
    QTest::addColumn<int>("party");
    QTest::addColumn<bool>("conflict");
    const QString code = "12345678901234567890";
    const QString next = "12345678901234567891"; // the same double
    // Equal codes give a counterparty part of 25 and equal accounts give 20. Differing codes give
    // 0 and raise codeConflict, while differing accounts give 0 with no conflict.
    QTest::newRow("20-digit codes equal") << code << code << "" << "" << 25 << false;
    QTest::newRow("20-digit codes a unit apart") << code << next << "" << "" << 0 << true;
    QTest::newRow("20-digit accounts equal") << "" << "" << code << code << 20 << false;
    QTest::newRow("20-digit accounts a unit apart") << "" << "" << code << next << 0 << false;
}

// Codes and accounts of 20 digits are compared digit by digit, never through a double.
void TestMatching::longNumbersCompareExactly()
{
    QFETCH(QString, lineCode);
    QFETCH(QString, paymentCode);
    QFETCH(QString, lineAccount);
    QFETCH(QString, paymentAccount);
    QFETCH(int, party);
    QFETCH(bool, conflict);
    // The line and payment names differ, so any counterparty points can only come from the code or
    // the account.
    BankLine line;
    line.payDate = QDate(2006, 6, 5);
    line.amount = 100;
    line.agentOkpo = lineCode;
    line.agentAccount = lineAccount;
    line.agentName = "Альфа";
    RegisterPayment payment;
    payment.key.day = QDate(2006, 6, 5);
    payment.amount = 100;
    payment.komu = "Гамма";
    payment.agentOkpo = paymentCode;
    payment.agentAccount = paymentAccount;
    const ScoreParts parts = MatchScore::score(line, payment, 100);
    QCOMPARE(parts.counterparty, party);
    QCOMPARE(parts.codeConflict, conflict);
}

// Each row names one fixture line by document and amount and gives its expected state, proposed
// payment numbers, five score parts and total. The total is the plain sum of the parts:
// 40+25+20+10+3 = 98 for the automatic line and 40+0+0+10+2 = 52 for the ambiguous one.
void TestMatching::firstRun_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QList<int>>("npps");
    QTest::addColumn<QList<int>>("parts"); // amount, counterparty, document, date, text
    QTest::addColumn<bool>("conflict");
    QTest::addColumn<int>("score");
    QTest::newRow("1 amount, code and document") << "101" << 1000.0 << "авто" << QList<int>{1}
                                                 << QList<int>{40, 25, 20, 10, 3} << false << 98;
    QTest::newRow("2 two payees, one amount") << "" << 2500.0 << "неоднозначна" << QList<int>{2}
                                              << QList<int>{40, 0, 0, 10, 2} << false << 52;
    // A partial amount earns 10 instead of 40, so the total is 10+25+20+10+2 = 67.
    QTest::newRow("3 700 of 1000") << "404" << 700.0 << "предложена" << QList<int>{4} << QList<int>{10, 25, 20, 10, 2}
                                   << false << 67;
    // A document number found only in the purpose earns 15 rather than 20: 40+0+15+10+1 = 66.
    QTest::newRow("4 document in the purpose") << "9001" << 850.0 << "предложена" << QList<int>{5}
                                               << QList<int>{40, 0, 15, 10, 1} << false << 66;
    // The code conflict is flagged, yet the total is still the plain sum 72, and the line is only
    // suggested.
    QTest::newRow("5 codes differ") << "606" << 3000.0 << "предложена" << QList<int>{6} << QList<int>{40, 0, 20, 10, 2}
                                    << true << 72;
    // The fee has no candidate at all, so the row has no payments, no parts and a score of 0.
    QTest::newRow("6 bank fee") << "77" << 25.0 << "не сопоставлена" << QList<int>{} << QList<int>{} << false << 0;
    // The proposal joins two payments whose 300 and 200 make up the line's 500, scoring
    // 40+25+0+10+2 = 77.
    QTest::newRow("7 300 + 200") << "" << 500.0 << "предложена" << QList<int>{7, 8} << QList<int>{40, 25, 0, 10, 2}
                                 << false << 77;
}

void TestMatching::firstRun()
{
    QFETCH(QString, doc);
    QFETCH(double, amount);
    QFETCH(QString, state);
    QFETCH(QList<int>, npps);
    QFETCH(QList<int>, parts);
    QFETCH(bool, conflict);
    QFETCH(int, score);
    // Every row does a full writing run on the reloaded fixture, so the automatic match is stored
    // afresh each time.
    const auto o = run();
    QCOMPARE(o.input.lines.size(), 7);
    QCOMPARE(o.input.payments.size(), 8);
    const int l = lineIndex(o, doc, amount);
    QVERIFY(l >= 0);
    const LineResult &r = o.result.lines[l];
    QCOMPARE(lineStateText(r.state), state);
    // A line without candidates must also have no proposal index.
    if (npps.isEmpty()) {
        QCOMPARE(r.proposal, -1);
        QVERIFY(r.candidates.isEmpty());
        return;
    }
    QVERIFY(r.proposal >= 0);
    const Candidate &c = r.candidates[r.proposal];
    QList<int> got;
    for (int p : c.payments)
        got << o.input.payments[p].key.npp;
    // Sorted because the candidate may list its payments in any order.
    std::sort(got.begin(), got.end());
    QCOMPARE(got, npps);
    QCOMPARE((QList<int>{c.parts.amount, c.parts.counterparty, c.parts.document, c.parts.date, c.parts.text}), parts);
    QCOMPARE(c.parts.codeConflict, conflict);
    QCOMPARE(c.score, score);
    // The stored record keeps the same parts.
    if (state == "авто")
        QCOMPARE(m_c.fetch("select ScoreParts, Score, State from StatementMatch").rows.value(0),
                 (QVector<QVariant>{c.parts.stored(), score, "auto"}));
}

// The fixture day's window closes on the following Monday, so the last row is the first day on
// which unpaid payments turn overdue. Payment 1 is executed in every row by the automatic match.
void TestMatching::paymentStates_data()
{
    QTest::addColumn<QDate>("asOf");
    QTest::addColumn<QStringList>("states"); // payments 1 to 8
    QTest::newRow("inside the window") << QDate(2006, 6, 7)
                                       << QStringList{"исполнен", "ожидает", "ожидает", "ожидает", "ожидает", "ожидает", "ожидает", "ожидает"};
    QTest::newRow("last day of the window") << QDate(2006, 6, 12)
                                            << QStringList{"исполнен", "ожидает", "ожидает", "ожидает", "ожидает", "ожидает", "ожидает", "ожидает"};
    QTest::newRow("after the window") << QDate(2006, 6, 13)
                                      << QStringList{"исполнен", "просрочен", "просрочен", "просрочен", "просрочен", "просрочен", "просрочен", "просрочен"};
}

void TestMatching::paymentStates()
{
    QFETCH(QDate, asOf);
    QFETCH(QStringList, states);
    const auto o = run(asOf);
    QStringList got;
    for (int npp = 1; npp <= 8; ++npp)
        got << paymentStateText(o.result.payments[paymentIndex(o, npp)].state);
    QCOMPARE(got, states);
    // After the window seven payments are overdue: all but the one the automatic match paid.
    QCOMPARE(MatchRun::overduePayments(o).size(), asOf > QDate(2006, 6, 12) ? 7 : 0);
    // Every line but the automatic one still lacks an approved payment.
    QCOMPARE(MatchRun::unexplainedLines(o).size(), 6);
}

// Comparing by index also checks that both runs return lines and payments in the same order.
void TestMatching::secondRunChangesNothing()
{
    const auto first = run();
    QCOMPARE(first.written, 1);
    const int records = count("select count(*) from StatementMatch");
    const int logs = count("select count(*) from WorkLog");
    const auto second = run();
    QCOMPARE(second.written, 0);
    QCOMPARE(count("select count(*) from StatementMatch"), records);
    QCOMPARE(count("select count(*) from WorkLog"), logs);
    for (int i = 0; i < first.input.lines.size(); ++i) {
        QCOMPARE(second.input.lines[i].lineId, first.input.lines[i].lineId);
        QCOMPARE(second.result.lines[i].state, first.result.lines[i].state);
    }
    for (int i = 0; i < first.input.payments.size(); ++i)
        QCOMPARE(second.result.payments[i].state, first.result.payments[i].state);
}

// After a rejection, payment 5 must stay out of the line's candidates in later runs, and the line
// stays open.
void TestMatching::rejectedPairNeverReturns()
{
    auto o = run();
    const int l = lineIndex(o, "9001", 850);
    const PaymentKey five = o.input.payments[paymentIndex(o, 5)].key;
    // The free-text reason ends the log entry, after the payment's branch, date and number.
    MatchStore(m_c, m_session).reject(o.input.lines[l], five, "Другой счет");
    QVERIFY(lastLog().contains("не платеж филиала AA от 05.06.2006 №5: Другой счет"));
    // Two runs, so the exclusion holds beyond the first run after the rejection.
    for (int i = 0; i < 2; ++i) {
        o = run();
        for (const Candidate &c : o.result.lines[l].candidates)
            QVERIFY(!c.payments.contains(paymentIndex(o, 5)));
        QCOMPARE(o.result.lines[l].state, LineState::Open);
    }
    // Not even by hand.
    QVERIFY(count("select count(*) from StatementReject") == 1);
    // The server pair query itself leaves the rejected pair out, so the exclusion does not rest on
    // the client scoring alone.
    QVERIFY(m_c.fetch(MatchSource::pairsStatement("BankPayReg", scope) + " and d.NPP = 5 and b.LineId = "
                      + QString::number(o.input.lines[l].lineId)).rows.isEmpty());
}

// Unmatching the automatic pair returns payment 1 to waiting with nothing matched. The next run
// then proposes the pair instead of storing it again.
void TestMatching::unmatchRestoresAndLogs()
{
    auto o = run();
    const int l = lineIndex(o, "101", 1000);
    const int p = paymentIndex(o, 1);
    QCOMPARE(o.result.payments[p].state, PaymentState::Executed);
    MatchStore(m_c, m_session).unmatch(o.input.lines[l]);
    QVERIFY(lastLog().contains("сопоставление отменено: платеж филиала AA от 05.06.2006 №1 (1000.00)"));
    o = run();
    QCOMPARE(o.result.payments[p].state, PaymentState::Waiting);
    QCOMPARE(o.result.payments[p].matched, 0.0);
    QCOMPARE(o.result.lines[l].allocated, 0.0);
    // The pair a user took apart is proposed, never matched on its own again.
    QCOMPARE(o.result.lines[l].state, LineState::Suggested);
    QCOMPARE(o.written, 0);
    // The unmatch is kept as a new record with State 'unmatched', next to the automatic one.
    QCOMPARE(count("select count(*) from StatementMatch where State = 'unmatched'"), 1);
    QCOMPARE(count("select count(*) from StatementMatch"), 2); // records are never changed
    // Unmatching a line that has no match is refused and writes nothing.
    QVERIFY_THROWS_EXCEPTION(MatchRefused, MatchStore(m_c, m_session).unmatch(o.input.lines[l]));
    QCOMPARE(count("select count(*) from StatementMatch"), 2);
}

// Confirming 700 of payment 4's 1000 leaves 300 open on the payment. A later line of 300 then
// matches automatically and scores the full 40 for amount, because it is compared with the open
// rest rather than with the whole 1000.
void TestMatching::partialLeavesTheRestOpen()
{
    auto o = run();
    const int l = lineIndex(o, "404", 700);
    const LineResult &r = o.result.lines[l];
    const Candidate c = r.candidates[r.proposal];
    // A single part of 700 against payment 4, keeping the proposal's score parts.
    MatchStore(m_c, m_session).confirm(o.input.lines[l], {{o.input.payments[c.payments[0]].key, 700}}, c.parts, false);
    QVERIFY(lastLog().contains("сопоставлена: платеж филиала AA от 05.06.2006 №4 (700.00)"));
    o = run();
    const int p = paymentIndex(o, 4);
    QCOMPARE(paymentStateText(o.result.payments[p].state), QString("исполнен частично"));
    // 1000 - 700 = 300 still open on the payment.
    QCOMPARE(o.input.payments[p].amount - o.result.payments[p].matched, 300.0);
    QCOMPARE(o.result.lines[l].state, LineState::Confirmed);
    // The 300 left arrives two days later: an equal amount against what is open.
    TestDb::exec(m_db, {"INSERT INTO BankPayReg (AccessLevel, PayDate, AccountOKPO, AccountNum, MinusSum, DocNum, AgentOKPO, AgentName, Reason) "
                        "VALUES (0, '2006-06-07', 11111, 26001, 300, '404', 30000004, 'Дельта', 'Доплата за ремонт')"});
    o = run();
    const int rest = lineIndex(o, "404", 300);
    QCOMPARE(o.result.lines[rest].state, LineState::Auto);
    QCOMPARE(o.result.lines[rest].candidates.first().parts.amount, 40);
    QCOMPARE(o.result.payments[paymentIndex(o, 4)].state, PaymentState::Executed);
}

// The proposed pair 7 and 8 is confirmed with each payment's full amount, 300 + 200 = 500, which
// allocates the whole line.
void TestMatching::manyToOneConfirmed()
{
    auto o = run();
    const int l = lineIndex(o, "", 500);
    const Candidate c = o.result.lines[l].candidates[o.result.lines[l].proposal];
    QVector<MatchStore::Part> parts;
    for (int p : c.payments)
        parts.append({o.input.payments[p].key, o.input.payments[p].amount});
    MatchStore(m_c, m_session).confirm(o.input.lines[l], parts, c.parts, false);
    o = run();
    QCOMPARE(o.result.payments[paymentIndex(o, 7)].state, PaymentState::Executed);
    QCOMPARE(o.result.payments[paymentIndex(o, 8)].state, PaymentState::Executed);
    QCOMPARE(o.result.lines[l].allocated, 500.0);
    // Both parts of one confirmation share a single GroupId.
    QCOMPARE(count("select count(distinct GroupId) from StatementMatch where State = 'confirmed'"), 1);
}

// A reason made only of spaces is refused. An accepted reason is stored and logged exactly as
// typed, markup included.
void TestMatching::feeMarkedWithReason()
{
    auto o = run();
    const int l = lineIndex(o, "77", 25);
    QVERIFY_THROWS_EXCEPTION(MatchRefused, MatchStore(m_c, m_session).mark(o.input.lines[l], "  "));
    MatchStore(m_c, m_session).mark(o.input.lines[l], "Комиссия банка <b>РКО</b>");
    QVERIFY(lastLog().endsWith("отмечена: Комиссия банка <b>РКО</b>"));
    o = run();
    QCOMPARE(lineStateText(o.result.lines[l].state), QString("отмечена"));
    QCOMPARE(o.result.lines[l].markReason, QString("Комиссия банка <b>РКО</b>"));
    // Marked lines count as explained: 7 lines less the automatic one and the marked fee leave 5.
    QCOMPARE(MatchRun::unexplainedLines(o).size(), 5);
    // Unmarking puts the line back to open.
    MatchStore(m_c, m_session).unmark(o.input.lines[l]);
    o = run();
    QCOMPARE(o.result.lines[l].state, LineState::Open);
}

void TestMatching::lineNeverMatchedTwice()
{
    // Two payments of one payee, code, document and amount tie for one line: neither is automatic.
    TestDb::exec(m_db, {"DELETE FROM BankPayReg WHERE DocNum <> '101'",
                        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, SUBJECT, PAY_SUM, Level1, Flags, ApproveTime) VALUES "
                        "('AA', '2006-06-05', 9, 'ТОВ Альфа', 'Оплата за муку по счету 101', 1000, 2, 0, '2006-06-05 09:00:00')",
                        "INSERT INTO PayRequisites VALUES ('AA', '2006-06-05', 9, 30000001, NULL, '101')"});
    auto o = run();
    const int l = lineIndex(o, "101", 1000);
    QCOMPARE(o.result.lines[l].state, LineState::Ambiguous);
    // The second-best score equals the best one.
    QCOMPARE(o.result.lines[l].runnerUp, o.result.lines[l].candidates.first().score);
    // No automatic record is written for an ambiguous line.
    QCOMPARE(o.written, 0);
    // By hand the first goes in; the second is refused: the line has nothing open any more.
    MatchStore store(m_c, m_session);
    const BankLine bank = o.input.lines[l];
    // Confirmed with the last flag set; the count below finds the record under State 'hand'.
    store.confirm(bank, {{o.input.payments[paymentIndex(o, 1)].key, 1000}}, ScoreParts(), true);
    QVERIFY_THROWS_EXCEPTION(MatchRefused, store.confirm(bank, {{o.input.payments[paymentIndex(o, 9)].key, 1000}}, ScoreParts(), true));
    QCOMPARE(count("select count(*) from StatementMatch"), 1);
    QCOMPARE(count("select count(*) from StatementMatch where State = 'hand'"), 1);
    o = run();
    QCOMPARE(o.result.lines[l].state, LineState::Confirmed);
    // The refused payment 9 keeps waiting.
    QCOMPARE(o.result.payments[paymentIndex(o, 9)].state, PaymentState::Waiting);
}

void TestMatching::otherBranchAndUnapprovedStayOut()
{
    // Payment 2 loses its approval, payment 3 gets Flags 1, and two payments are added: one of
    // branch BB and one of AA with Level1 1.
    TestDb::exec(m_db, {"UPDATE daydata SET ApproveTime = NULL WHERE NPP = 2", "UPDATE daydata SET Flags = 1 WHERE NPP = 3",
                        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, SUBJECT, PAY_SUM, Level1, Flags, ApproveTime) VALUES "
                        "('BB', '2006-06-05', 1, 'Бета', 'Оплата за упаковку', 2500, 2, 0, '2006-06-05 09:00:00'),"
                        "('AA', '2006-06-05', 10, 'Бета', 'Возврат', 2500, 1, 0, '2006-06-05 09:00:00')"});
    const auto o = run();
    QCOMPARE(o.input.payments.size(), 7); // BB's own payment is read, AA's unapproved, forbidden and income are not
    const int l = lineIndex(o, "", 2500);
    // With payment 2 gone, the 2500 line finds no candidate and stays open.
    QCOMPARE(o.result.lines[l].state, LineState::Open);
    QVERIFY(o.result.lines[l].candidates.isEmpty());
}

// MatchTables::detect is true on the full test database and false on one without the matching
// tables and without the LineId and MatchRight columns.
void TestMatching::withoutTheTables()
{
    QVERIFY(MatchTables::detect(m_c));
    // A second database is used, so the shared one keeps its tables for the other tests.
    const QString plain = TestDb::createFresh("qt_matching_plain");
    TestDb::exec(plain, {"DROP TABLE StatementMatch", "DROP TABLE StatementReject", "DROP TABLE PayRequisites",
                         "ALTER TABLE BankPayReg DROP COLUMN LineId", "ALTER TABLE LevelList DROP COLUMN MatchRight"});
    Connection c;
    TestDb::connect(c, plain);
    QVERIFY(!MatchTables::detect(c));
}

// PaymentExecution adds an ExecState column to a day's payments. Its states are judged against
// today, so every unpaid fixture payment is long overdue while a payment dated today waits.
void TestMatching::executionOnTheDetailsPage()
{
    auto o = run();
    const int partial = lineIndex(o, "404", 700);
    // Payment 4 becomes partly paid. Then payment 8 loses its approval, payment 7 is forbidden,
    // and a payment dated today is added.
    MatchStore(m_c, m_session).confirm(o.input.lines[partial], {{o.input.payments[paymentIndex(o, 4)].key, 700}}, ScoreParts(), false);
    TestDb::exec(m_db, {"UPDATE daydata SET ApproveTime = NULL WHERE NPP = 8", "UPDATE daydata SET Flags = 1 WHERE NPP = 7",
                        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, PAY_SUM, Level1, Flags, ApproveTime) VALUES "
                        "('AA', CURDATE(), 1, 'Сегодня', 10, 2, 0, NOW())"});
    bool enabled = true;
    DataSet day(&m_c);
    // The lambda reads enabled by reference, so flipping it below changes what the next open
    // produces.
    PaymentExecution::attach(day, m_c, [&enabled] { return enabled; });
    // Ordered by date and number: the fixture's payments 1 to 8 come first, then today's payment.
    day.reopen("select * from daydata where PlantPrefix = 'AA' and (PAY_DATA = '2006-06-05' or PAY_DATA = CURDATE()) "
               "order by PAY_DATA, NPP");
    QStringList states;
    for (int r = 0; r < day.rowCount(); ++r)
        states << day.value(r, "ExecState").toString();
    // Paid, never paid (long overdue), partly paid; forbidden and unapproved show nothing;
    // today's payment waits.
    QCOMPARE(states, (QStringList{"исполнен", "просрочен", "просрочен", "исполнен частично", "просрочен", "просрочен", "", "",
                                  "ожидает"}));
    // With the switch off, reopening the same command leaves ExecState null.
    enabled = false;
    day.reopen(day.commandText());
    QVERIFY(day.value(0, "ExecState").isNull());
}

QTEST_GUILESS_MAIN(TestMatching)
#include "tst_matching.moc"
