/*
 * Tests the payment search. It covers the regular-expression word groups from BuildWordCondition,
 * the select that BuildPaymentSearch assembles and the messages it refuses with, and the rows that
 * select returns. It also covers resorting on a title click and the TFormQueryParam window driven
 * through its buttons. All tests share the fixture from initTestCase: a fresh database with four
 * plants, five March 2006 payments, one April payment outside the interval and 3000 one-unit
 * January 2007 payments for the progress test. komuOf reduces result rows to payee/sum strings, so
 * expectations read as short lists.
 */
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "analysis/PaymentSearch.h"
#include "analysis/ui/TFormQueryParam.h"
#include "components/ui/DataGrid.h"
#include "data/ComputationGuard.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/FetchProgress.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QDateEdit>
#include <QtTest>

namespace {
// The builder ends its condition lines with CR LF, so the expected fragments in selectText append
// it.
const QString Crlf = QStringLiteral("\r\n");

// March 2006 with all other fields left at their defaults, which, as selectText checks, search all
// branches with no payee or subject condition.
PaymentSearchParams interval()
{
    PaymentSearchParams p;
    p.from = QDate(2006, 3, 1);
    p.to = QDate(2006, 3, 31);
    return p;
}
} // namespace

// The payment search: the word groups, the select built from the choices, its rows on a small
// fixture, and the window.
class TestPaymentSearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void wordCondition_data();
    void wordCondition();
    void selectText();
    void refusals_data();
    void refusals();
    void rows_data();
    void rows();
    void groupingPutsTheLargestFirst();
    void titleClickResorts();
    void windowSearches();
    void secondClickDuringASearchIsIgnored();

private:
    QStringList komuOf(const QString &sql);

    QString m_db = QStringLiteral("qt_an_search");
    Connection m_connection;
};

void TestPaymentSearch::initTestCase()
{
    TestDb::createFresh(m_db);
    // The payee OBrien is stored without a quote so that "O'Brien" still matches after the quote
    // is removed. Bakery Trade is paid twice in March, 300 by CC and 350 by DD, which gives the
    // grouped 650.
    TestDb::exec(m_db, {
        "INSERT INTO plantlist (SENDPREFIX, PLANT_NAME, ShortName, OKPO) VALUES "
        "('AA','Plant A','A',1),('BB','Plant B','B',2),('CC','Plant C','C',3),('DD','Plant D','D',4)",
        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, SUBJECT, PAY_SUM, BANK) VALUES "
        "('AA','2006-03-02',1,'Bakery Supply Ltd','Payment for flour',100,'B1'),"
        "('BB','2006-03-03',1,'Supply Bakery','sugar and salt',200,'B1'),"
        "('CC','2006-03-04',1,'Bakery Trade','yeast',300,'B1'),"
        "('DD','2006-03-05',1,'OBrien Holding','flour mill',400,'B1'),"
        "('DD','2006-03-06',2,'Bakery Trade','yeast',350,'B1'),"
        "('AA','2006-04-02',1,'Bakery Supply Ltd','outside the interval',999,'B1')",
        "INSERT INTO subjectlist (SUBJECT, NPP) VALUES ('flour', 1), ('yeast', 2)",
        // A long result in January 2007, for a search that reports its progress.
        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, SUBJECT, PAY_SUM, BANK) "
        "SELECT 'AA', '2007-01-10', seq, 'Bakery Trade', 'yeast', 1, 'B1' FROM seq_1_to_3000",
    });
    TestDb::connect(m_connection, m_db);
}

void TestPaymentSearch::wordCondition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("joiner");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("group");
    // "OOO" is shorter than the minimum of 5 and is dropped. Each remaining word becomes a REGEXP
    // term with two blanks after its quote, joined by the joiner and wrapped in parentheses.
    QTest::newRow("example") << "OOO Bakery Supply" << " AND " << 5
                             << " ( KOMU REGEXP 'Bakery'  AND KOMU REGEXP 'Supply'  )";
    QTest::newRow("runs of blanks") << "Bakery    Supply  " << " AND " << 5
                                    << " ( KOMU REGEXP 'Bakery'  AND KOMU REGEXP 'Supply'  )";
    QTest::newRow("quote removed") << "O'Brien" << " AND " << 5 << " ( KOMU REGEXP 'OBrien'  )";
    QTest::newRow("double quote removed") << "\"Bakery\"" << " OR " << 4 << " ( KOMU REGEXP 'Bakery'  )";
    // With a minimum of 4, "mill" (4) and "yeast1" (6) are kept and "ink" (3) is left out.
    QTest::newRow("four and six, three left out") << "mill yeast1 ink" << " OR " << 4
                                                  << " ( KOMU REGEXP 'mill'  OR KOMU REGEXP 'yeast1'  )";
    // When no word is long enough, only the closing " )" remains.
    QTest::newRow("nothing long enough") << "abc" << " AND " << 5 << " )";
    // The backslash is doubled inside the SQL string literal.
    QTest::newRow("backslash stays a literal backslash") << "a\\dbcd" << " OR " << 4
                                                         << " ( KOMU REGEXP 'a\\\\dbcd'  )";
}

void TestPaymentSearch::wordCondition()
{
    QFETCH(QString, text);
    QFETCH(QString, joiner);
    QFETCH(int, minimum);
    QFETCH(QString, group);
    QCOMPARE(BuildWordCondition(text, QStringLiteral("KOMU"), joiner, minimum), group);
}

void TestPaymentSearch::selectText()
{
    PaymentSearchParams p = interval();
    QString sql = BuildPaymentSearch(p).sql;
    QVERIFY(sql.startsWith("select daydata.NPP, daydata.KOMU, daydata.SUBJECT, daydata.PAY_SUM PaySum, "
                           "daydata.BANK, daydata.PAY_DATA, plantlist.ShortName, PlantPrefix from daydata join "
                           "plantlist on daydata.PlantPrefix = plantlist.SENDPREFIX\r\n where daydata.PAY_DATA >= "
                           "'2006-03-01' AND  daydata.PAY_DATA <= '2006-03-31'"));
    QVERIFY(!sql.contains("(PlantPrefix ="));
    QVERIFY(sql.endsWith(" ORDER BY PaySum DESC"));

    p.allBranches = false;
    p.branchCodes = {"BB", "DD"};
    p.group = PaymentSearchParams::Group::Komu;
    p.selectedKomu = true;
    // The blanks around the pattern are trimmed and the empty line is dropped; the two lines that
    // remain become LIKE terms joined by OR.
    p.komuLines = {"  Bak%  ", "", "x_y"};
    p.selectedSubject = true;
    // CR LF and tab separate subject words just as blanks do; the subject uses OR with a minimum
    // of 4.
    p.subjectText = "mill\r\nyeast1\tink";
    sql = BuildPaymentSearch(p).sql;
    QVERIFY(sql.contains("SUM(daydata.PAY_SUM) PaySum"));
    QVERIFY(sql.contains(" AND (PlantPrefix = 'BB' OR PlantPrefix = 'DD') " + Crlf));
    QVERIFY(sql.contains(" AND (  KOMU LIKE 'Bak%' OR  KOMU LIKE 'x_y') " + Crlf));
    QVERIFY(sql.contains(" AND ( SUBJECT REGEXP 'mill'  OR SUBJECT REGEXP 'yeast1'  ) " + Crlf));
    // Grouping by payee sums PAY_SUM and puts GROUP BY before the ordering.
    QVERIFY(sql.endsWith(" GROUP BY KOMU  ORDER BY PaySum DESC"));

    // A line of short words only is skipped; the others still count.
    p.komuLines = {"ab cd", "Bakery Supply"};
    sql = BuildPaymentSearch(p).sql;
    QVERIFY(sql.contains(" AND (  ( KOMU REGEXP 'Bakery'  AND KOMU REGEXP 'Supply'  )) "));
}

void TestPaymentSearch::refusals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("no branch") << 0 << PaymentSearchText::NoBranch;
    QTest::newRow("empty payee list") << 1 << PaymentSearchText::NoKomu;
    QTest::newRow("blank payee lines") << 2 << PaymentSearchText::NoKomu;
    QTest::newRow("payee words all short") << 3 << PaymentSearchText::NoKomu;
    QTest::newRow("empty subject") << 4 << PaymentSearchText::NoSubject;
    QTest::newRow("subject of a three-letter word") << 5 << PaymentSearchText::NoSubject;
}

void TestPaymentSearch::refusals()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    PaymentSearchParams p = interval();
    // Each kind asks for a choice and leaves it empty or too short: no branch codes, no payee
    // lines, blank lines only, words under five letters, no subject text, or a subject word under
    // four letters.
    switch (kind) {
    case 0: p.allBranches = false; break;
    case 1: p.selectedKomu = true; break;
    case 2: p.selectedKomu = true; p.komuLines = {"  ", ""}; break;
    case 3: p.selectedKomu = true; p.komuLines = {"OOO Ltd", "abc"}; break;
    case 4: p.selectedSubject = true; break;
    case 5: p.selectedSubject = true; p.subjectText = " ink "; break;
    }
    const PaymentSearchQuery q = BuildPaymentSearch(p);
    QCOMPARE(q.error, message);
    // A refused search carries its message and no SQL.
    QVERIFY(q.sql.isEmpty());
}

QStringList TestPaymentSearch::komuOf(const QString &sql)
{
    DataSet rez(&m_connection);
    rez.reopen(sql);
    QStringList out;
    for (int row = 0; row < rez.rowCount(); ++row)
        out << rez.value(row, "KOMU").toString() + "/" + QString::number(rez.value(row, "PaySum").toDouble());
    return out;
}

void TestPaymentSearch::rows_data()
{
    QTest::addColumn<QStringList>("branches");
    QTest::addColumn<QStringList>("komu");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("expected");
    // The April payment of 999 falls outside the interval, and the rows come largest first.
    QTest::newRow("all") << QStringList() << QStringList() << QString()
                         << QStringList{"OBrien Holding/400", "Bakery Trade/350", "Bakery Trade/300",
                                        "Supply Bakery/200", "Bakery Supply Ltd/100"};
    QTest::newRow("branches 2 and 4") << QStringList{"BB", "DD"} << QStringList() << QString()
                                      << QStringList{"OBrien Holding/400", "Bakery Trade/350", "Supply Bakery/200"};
    // Both words must occur, in either order, so "Bakery Trade" is left out.
    QTest::newRow("two long words in any order") << QStringList() << QStringList{"Bakery Supply"} << QString()
                                                 << QStringList{"Supply Bakery/200", "Bakery Supply Ltd/100"};
    QTest::newRow("like line") << QStringList() << QStringList{"%Trade"} << QString()
                               << QStringList{"Bakery Trade/350", "Bakery Trade/300"};
    QTest::newRow("O'Brien") << QStringList() << QStringList{"O'Brien"} << QString()
                             << QStringList{"OBrien Holding/400"};
    // "flour" and "salt" each match a subject; "ink" is too short and is dropped.
    QTest::newRow("subject words, any") << QStringList() << QStringList() << "flour salt ink"
                                        << QStringList{"OBrien Holding/400", "Supply Bakery/200",
                                                       "Bakery Supply Ltd/100"};
}

void TestPaymentSearch::rows()
{
    QFETCH(QStringList, branches);
    QFETCH(QStringList, komu);
    QFETCH(QString, subject);
    QFETCH(QStringList, expected);
    PaymentSearchParams p = interval();
    p.allBranches = branches.isEmpty();
    p.branchCodes = branches;
    p.selectedKomu = !komu.isEmpty();
    p.komuLines = komu;
    p.selectedSubject = !subject.isEmpty();
    p.subjectText = subject;
    QCOMPARE(komuOf(BuildPaymentSearch(p).sql), expected);
}

void TestPaymentSearch::groupingPutsTheLargestFirst()
{
    PaymentSearchParams p = interval();
    p.group = PaymentSearchParams::Group::Komu;
    // Bakery Trade's 300 and 350 sum to 650, which comes first.
    QCOMPARE(komuOf(BuildPaymentSearch(p).sql),
             (QStringList{"Bakery Trade/650", "OBrien Holding/400", "Supply Bakery/200", "Bakery Supply Ltd/100"}));
}

void TestPaymentSearch::titleClickResorts()
{
    // The resort replaces the existing order; resorting again by the same column must give
    // identical text. Ascending by KOMU, "Bakery Supply Ltd" comes first.
    const QString sql = ResortPaymentSearch(BuildPaymentSearch(interval()).sql, "KOMU");
    QVERIFY(sql.endsWith(" ORDER BY KOMU"));
    QCOMPARE(ResortPaymentSearch(sql, "KOMU"), sql);
    QCOMPARE(komuOf(sql).first(), QString("Bakery Supply Ltd/100"));

    // The words typed into a pattern are no place to cut: the statement's own ORDER BY is.
    PaymentSearchParams p = interval();
    p.selectedKomu = true;
    // A typed pattern containing "ORDER BY" must not be taken for the statement's own clause.
    p.komuLines = {"ООО% ORDER BY %", "%Trade"};
    const QString typed = ResortPaymentSearch(BuildPaymentSearch(p).sql, "KOMU");
    QVERIFY(typed.contains(" KOMU LIKE 'ООО% ORDER BY %' OR  KOMU LIKE '%Trade') "));
    QVERIFY(typed.endsWith(" ORDER BY KOMU"));
    // Only the two %Trade rows match.
    QCOMPARE(komuOf(typed).size(), 2);
    const QString byPaySum = ResortPaymentSearch(typed, "PaySum");
    // chopped(4) removes "KOMU", so the text after the statement's last "ORDER BY " is the only
    // part that changes; the order is ascending, so 300 comes before 350.
    QCOMPARE(byPaySum, typed.chopped(4) + "PaySum");
    QCOMPARE(komuOf(byPaySum), (QStringList{"Bakery Trade/300", "Bakery Trade/350"}));
}

void TestPaymentSearch::windowSearches()
{
    ScriptedMessages messages;
    DataSet plants(&m_connection);
    // Ordered by SENDPREFIX, so the list items are AA, BB, CC and DD in that order.
    plants.reopen("select * from plantlist order by SENDPREFIX");
    TFormQueryParam form(m_connection, plants);
    form.show();
    form.findChild<QDateEdit *>("DateTimePicker1")->setDate(QDate(2006, 3, 1));
    form.findChild<QDateEdit *>("DateTimePicker2")->setDate(QDate(2006, 3, 31));
    auto *list = form.findChild<QListWidget *>("CheckListBoxPlants");
    QCOMPARE(list->count(), 4);

    form.findChild<QPushButton *>("ButClearPlantSelect")->click();
    // With every branch cleared, the search is refused with a warning.
    form.findChild<QPushButton *>("ButMakeQuery")->click();
    QCOMPARE(messages.texts(), QStringList{PaymentSearchText::NoBranch});
    QCOMPARE(messages.shown.last().icon, MessageService::Icon::Warning);
    QCOMPARE(messages.shown.last().caption, QString("Ошибка"));

    list->item(1)->setCheckState(Qt::Checked);
    list->item(3)->setCheckState(Qt::Checked);
    // Inverting BB and DD checks AA and CC; the second invert leaves BB and DD checked again.
    form.findChild<QPushButton *>("ButInvertPlantSelect")->click();
    QCOMPARE(list->item(0)->checkState(), Qt::Checked);
    QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    form.findChild<QPushButton *>("ButInvertPlantSelect")->click();

    // The payee picker: nothing selected, then the first payee.
    auto *pages = form.findChild<QTabWidget *>("PageControl1");
    pages->setCurrentIndex(1);
    auto *payees = form.findChild<QListWidget *>("ListBoxAllKOMU");
    // These are the four distinct payees in daydata.
    QCOMPARE(payees->count(), 4);
    // With no row selected, picking a payee only shows NoLine.
    form.findChild<QPushButton *>("ButSelectKOMU")->click();
    QCOMPARE(messages.texts().last(), PaymentSearchText::NoLine);
    payees->setCurrentRow(payees->count() - 1); // "Supply Bakery"
    form.findChild<QPushButton *>("ButSelectKOMU")->click();
    QVERIFY(form.findChild<QRadioButton *>("RadioButtonSelectedKOMU")->isChecked());

    form.findChild<QPushButton *>("ButMakeQuery")->click();
    // A successful search switches to the result tab; Supply Bakery was paid only by BB, which is
    // ticked.
    QCOMPARE(pages->currentIndex(), 3);
    DataSet *rez = form.SQLClientDataSetRez();
    QCOMPARE(rez->rowCount(), 1);
    QCOMPARE(rez->value(0, "KOMU").toString(), QString("Supply Bakery"));
    QCOMPARE(form.DBGridEh1()->footerText("ShortName"), QString("Итого:"));

    form.findChild<QPushButton *>("ButClear")->click();
    // Clearing sets the payee choice back to all payees.
    QVERIFY(form.findChild<QRadioButton *>("RadioButtonAllKOMU")->isChecked());
    pages->setCurrentIndex(2);
    auto *subjects = form.findChild<QListWidget *>("ListBoxAllSubject");
    QCOMPARE(subjects->count(), 2);
    subjects->setCurrentRow(1);
    form.findChild<QPushButton *>("ButSelectSubject")->click();
    // The chosen subject is appended to the memo with a leading blank.
    QCOMPARE(form.findChild<QPlainTextEdit *>("MemoSubjectList")->toPlainText(), QString(" yeast"));
    form.findChild<QPushButton *>("ButMakeQuery")->click();
    QCOMPARE(rez->rowCount(), 1); // only branches 2 and 4 ticked: the yeast of DD
    QCOMPARE(form.DBGridEh1()->footerValue("PaySum").toDouble(), 350.0);
    // A title click resorts the search by that column.
    form.DBGridEh1TitleClick("KOMU");
    QVERIFY(form.SearchQueryText().endsWith("ORDER BY KOMU"));
    form.resize(1000, 600);
    form.grab().save(QDir::temp().filePath("formqueryparam.png"));
}

void TestPaymentSearch::secondClickDuringASearchIsIgnored()
{
    // The fetch reports its progress (the wait window lets events run then); the user clicks
    // the search button and a title again from inside it.
    ScriptedMessages messages;
    DataSet plants(&m_connection);
    plants.reopen("select * from plantlist order by SENDPREFIX");
    TFormQueryParam form(m_connection, plants);
    form.show();
    form.findChild<QDateEdit *>("DateTimePicker1")->setDate(QDate(2007, 1, 1));
    form.findChild<QDateEdit *>("DateTimePicker2")->setDate(QDate(2007, 1, 31));
    auto *make = form.findChild<QPushButton *>("ButMakeQuery");
    int reports = 0;
    int fetchesEnded = 0;
    bool disabled = true;
    bool running = true;
    // A zero delay makes the fetch report progress at once; a negative row count marks the end of
    // a fetch.
    FetchProgress::setDelayMs(0);
    FetchProgress::setHandler([&](qint64 rows) {
        if (rows < 0) {
            ++fetchesEnded;
            return;
        }
        ++reports;
        // Both flags start true and are combined with AND, so a single report seen with the button
        // enabled or no guard running fails the test.
        disabled = disabled && !make->isEnabled();
        running = running && ComputationGuard::anyRunning();
        // Each repeated entry point must be dropped: no second fetch ends, no message is shown,
        // and the order stays by PaySum, where the title click would have changed it.
        make->click();
        form.ButMakeQueryClick();
        form.DBGridEh1TitleClick("KOMU");
    });
    // The handler and the delay are restored when the test leaves, even when a check returns
    // early.
    const auto restore = qScopeGuard([] {
        FetchProgress::setHandler(nullptr);
        FetchProgress::setDelayMs(500);
    });
    make->click();
    QVERIFY(reports > 0);
    QCOMPARE(fetchesEnded, 1);
    QVERIFY(disabled);
    QVERIFY(running);
    QCOMPARE(messages.texts(), QStringList());
    // All 3000 January payments are fetched.
    QCOMPARE(form.SQLClientDataSetRez()->rowCount(), 3000);
    QVERIFY(form.SearchQueryText().endsWith(" ORDER BY PaySum DESC"));
    QVERIFY(make->isEnabled());
    QVERIFY(!ComputationGuard::anyRunning());
}

QTEST_MAIN(TestPaymentSearch)
#include "tst_paymentsearch.moc"
