/*
 * Checks the printed day register from end to end. It covers the rule that pads the item list with
 * blank lines, the PDF pages it prints (read back as text through pdftotext), the filling of its
 * data from a day loaded out of a test database, and the preview opened by the main window's print
 * action. sample() and payment() build the data, print() writes it through DayRegisterPrinter into
 * the test's temporary folder, and pdfPages() with hasLine() checks the layout one printed line at
 * a time. The last two tests need a database: a fresh fixture for one, and for the other a demo
 * login whose dialogs go through a hook that also captures the preview.
 */
#include "../shell/DemoLogin.h"
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "components/ui/DataGrid.h"
#include "data/Connection.h"
#include "data/DayData.h"
#include "data/FormatFloat.h"
#include "data/SqlText.h"
#include "printing/DayRegister.h"
#include "printing/DayRegisterPrinter.h"
#include "printing/DayReport.h"
#include "printing/ui/DayRegisterAction.h"
#include "printing/ui/TPrintPreview.h"
#include "register/ui/RegisterTabs.h"
#include "shell/LocalConfig.h"
#include "shell/ui/TFormWait.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QPdfWriter>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The day of every sample; its text "05.06.2006" appears in the titles, the continuation header
// and the expected report title.
const QDate Day(2006, 6, 5);
// Passed to DemoLogin::create and DemoLogin::service to set up and pick the demo user.
const QString Tag = QStringLiteral("dr");
const QString Branch = QStringLiteral("Ровеньковский хлебокомбинат");
// Printed at the top of the pages after the first when data.hasContinuationHeader() holds; pages()
// counts it on every page.
const QString Continuation = QStringLiteral("Продолжение реестра за 05.06.2006");

// The text of a PDF as pdftotext lays it out, one entry per page.
QStringList pdfPages(const QString &file)
{
    QProcess p;
    // "-" sends the text to standard output, and -layout keeps columns at their printed positions,
    // so leading blanks show how far a text stands from the left margin.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // On a failure or after 60 seconds the list is empty, so the tests fail on the page count
    // rather than read a broken text.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    // pdftotext ends each page with a form feed, so splitting leaves a blank last piece, which is
    // dropped below: a two-page file splits into three pieces and yields two pages.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

bool hasLine(const QString &page, const QString &pattern)
{
    // MultilineOption makes ^ and $ match at every line break, so a pattern anchored at both ends
    // must cover one whole printed line.
    return QRegularExpression(pattern, QRegularExpression::MultilineOption).match(page).hasMatch();
}

// Every field depends on npp so that printed lines can be told apart: npp 1 gives invoice №401 and
// the sum 15001.76, printed "15 001.76"; npp 2 gives 15 002.76.
DayRegisterItem payment(int npp)
{
    DayRegisterItem item;
    item.npp = QString::number(npp);
    item.komu = QStringLiteral("ООО \"Донбасс-Мука\" %1").arg(npp);
    item.subject = QStringLiteral("Оплата за муку по сч. №%1").arg(400 + npp);
    // Formatted with the register's own number format, so the text is what the printer shows for a
    // sum.
    item.paySum = FormatFloat(DayRegisterData::numberFormat(), 15000 + npp + 0.76);
    item.bank = QStringLiteral("ВПКБ");
    return item;
}

// Register data with `banks` start balances and `payments` items. The totals are fixed texts, not
// sums of the items, so the tests match them literally.
DayRegisterData sample(int banks, int payments)
{
    DayRegisterData data;
    data.branchName = Branch;
    data.day = Day;
    for (int b = 0; b < banks; ++b)
        data.banks.append({QStringLiteral("Приватбанк %1").arg(b + 1), FormatFloat("## ### ##0.00", 42668.12 + b)});
    QVector<DayRegisterItem> list;
    for (int i = 1; i <= payments; ++i)
        list.append(payment(i));
    // itemList inserts the blank items that itemRule checks, so a sample holds the payments plus
    // those blanks.
    data.items = DayRegister::itemList(list, banks);
    data.startTotal = QStringLiteral("215 355.62");
    data.payTotal = QStringLiteral("123 456.78");
    data.incomeSum = QStringLiteral("14 500.00");
    data.dayOstatok = QStringLiteral("106 398.84");
    data.dirFio = QStringLiteral("Сидоренко Б.Ф.");
    data.buhgFio = QStringLiteral("Демченко Д.А.");
    return data;
}

} // namespace

// The printed day register: its item rule, its pages as a PDF read back as text, its filling
// from a loaded day, and its preview opened from the main window.
class TestDayRegister : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void itemRule_data();
    void itemRule();
    void pages_data();
    void pages();
    void longTextsWrapInTheirCells();
    void signatures_data();
    void signatures();
    void progressAndCancel();
    void filledFromTheLoadedDay();
    void printedFromTheMainWindow();

private:
    // Prints the data into m_dir as name.pdf and returns its pages. A print error is only logged,
    // so the test fails on the checks that follow.
    QStringList print(const DayRegisterData &data, const QString &name);

    QTemporaryDir m_dir;
    // Database names: the fixture is used by filledFromTheLoadedDay and the demo by
    // printedFromTheMainWindow.
    QString m_fixture = QStringLiteral("qt_dayregister");
    QString m_demo = QStringLiteral("qt_dayregister_demo");
};

void TestDayRegister::initTestCase()
{
    // Test mode points QStandardPaths at test locations. findExecutable then looks for pdftotext
    // on the PATH; without it no page test can run.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils missing");
}

QStringList TestDayRegister::print(const DayRegisterData &data, const QString &name)
{
    const QString file = m_dir.filePath(name + QStringLiteral(".pdf"));
    QString error;
    if (!DayRegisterPrinter::printToPdf(data, file, &error))
        qWarning("%s", qPrintable(error));
    return pdfPages(file);
}

void TestDayRegister::itemRule_data()
{
    QTest::addColumn<int>("banks");
    QTest::addColumn<int>("payments");
    QTest::addColumn<int>("blanks");

    QTest::newRow("2 banks, 22 payments: the last on line 25") << 2 << 22 << 3;
    QTest::newRow("2 banks, 21 payments: not above the limit") << 2 << 21 << 0;
    QTest::newRow("3 banks, 30 payments: 25 - 30 is below 0") << 3 << 30 << 0;
    QTest::newRow("3 banks, 20 payments: at the limit") << 3 << 20 << 0;
    QTest::newRow("3 banks, 21 payments") << 3 << 21 << 4;
    QTest::newRow("2 banks, 24 payments") << 2 << 24 << 1;
    QTest::newRow("2 banks, 25 payments") << 2 << 25 << 0;
    QTest::newRow("10 payments") << 2 << 10 << 0;
    QTest::newRow("no payments") << 5 << 0 << 0;
}

void TestDayRegister::itemRule()
{
    QFETCH(int, banks);
    QFETCH(int, payments);
    QFETCH(int, blanks);

    // blankItems is checked on its own first; itemList must then add exactly that many items.
    QCOMPARE(DayRegister::blankItems(payments, banks), blanks);
    QVector<DayRegisterItem> list;
    for (int i = 1; i <= payments; ++i)
        list.append(payment(i));
    const QVector<DayRegisterItem> items = DayRegister::itemList(list, banks);
    QCOMPARE(items.size(), payments + blanks);
    // The payments keep their order; the blank items stand right before the last one.
    QStringList order;
    // Each item is written as its number, or "-" for a blank. With 2 banks and 22 payments the
    // expected order is "1".."21", then three "-", then "22".
    for (const DayRegisterItem &item : items)
        order << (item.blank ? QStringLiteral("-") : item.npp);
    QStringList expected;
    for (int i = 1; i < payments; ++i)
        expected << QString::number(i);
    for (int i = 0; i < blanks; ++i)
        expected << QStringLiteral("-");
    // With no payments there is no last item to place after the blanks, and blankItems gives 0, so
    // the expected list stays empty.
    if (payments > 0)
        expected << QString::number(payments);
    QCOMPARE(order, expected);
}

void TestDayRegister::pages_data()
{
    QTest::addColumn<int>("banks");
    QTest::addColumn<int>("payments");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<bool>("continuation");

    // The number of pages each sample prints, and whether a continuation header is expected. 21
    // payments under 2 banks fit on one page yet still report the header; 10 payments, or 15
    // payments under 8 banks, do not.
    QTest::newRow("2 banks, 22 payments") << 2 << 22 << 2 << true;
    QTest::newRow("2 banks, 21 payments") << 2 << 21 << 1 << true;
    QTest::newRow("3 banks, 30 payments") << 3 << 30 << 2 << true;
    QTest::newRow("10 payments") << 2 << 10 << 1 << false;
    QTest::newRow("8 banks, 15 payments") << 8 << 15 << 1 << false;
    QTest::newRow("80 payments") << 2 << 80 << 3 << true;
}

void TestDayRegister::pages()
{
    QFETCH(int, banks);
    QFETCH(int, payments);
    QFETCH(int, pageCount);
    QFETCH(bool, continuation);

    const DayRegisterData data = sample(banks, payments);
    // Compared before printing; the page loop then expects the header on every page after the
    // first exactly when this holds.
    QCOMPARE(data.hasContinuationHeader(), continuation);
    const QStringList pages = print(data, QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(pages.size(), pageCount);

    const QString &first = pages.first();
    // Each title must be alone on its line and set in by at least ten blanks, so no other column
    // shares its line.
    for (const QString &title : {QStringLiteral("Реестр"), QStringLiteral("текущих платежей"), Branch,
                                 QStringLiteral("за 05.06.2006")})
        QVERIFY2(hasLine(first, QStringLiteral("^\\s{10,}") + QRegularExpression::escape(title) + QStringLiteral("\\s*$")),
                 qPrintable(title));
    QVERIFY(hasLine(first, QStringLiteral("^\\s*Остатки на начало дня:\\s*$")));
    QVERIFY(hasLine(first, QStringLiteral("^\\s*Приватбанк 1\\s+42 668.12\\s*$")));
    QVERIFY(hasLine(first, QStringLiteral("^\\s*Итого остаток на начало дня:\\s+215 355.62\\s*$")));
    QVERIFY(first.contains(QStringLiteral("№ п/п")));
    // The column header appears once on the first page, never repeated within it.
    QCOMPARE(first.count(QStringLiteral("№ п/п")), 1);
    // There is a first item only when there are payments; its number, payee, subject, sum and bank
    // must stand as separate columns on one line.
    if (payments > 0)
        QVERIFY(hasLine(first, QStringLiteral("^\\s*1\\s+ООО \"Донбасс-Мука\" 1\\s+Оплата за муку по сч. №401\\s+15 001.76\\s+ВПКБ\\s*$")));

    for (int p = 0; p < pages.size(); ++p) {
        const QString &page = pages[p];
        // "Страница N" stands alone at the right of its line.
        QVERIFY2(hasLine(page, QStringLiteral("^\\s{60,}Страница %1\\s*$").arg(p + 1)), qPrintable(page));
        QCOMPARE(page.count(QStringLiteral("Страница")), 1);
        // Only pages after the first carry the continuation header, and only when the data asks
        // for it; the column header then repeats along with it.
        const bool header = p > 0 && continuation;
        QCOMPARE(page.count(Continuation), header ? 1 : 0);
        QCOMPARE(page.count(QStringLiteral("№ п/п")), (p == 0 || header) ? 1 : 0);
    }

    // The last payment and the totals end the register, on the last page.
    const QString &last = pages.last();
    QVERIFY(hasLine(last, QStringLiteral("^\\s*Итого:\\s+123 456.78\\s*$")));
    QVERIFY(hasLine(last, QStringLiteral("^\\s*Ожидаемые поступления за день:\\s+14 500.00\\s*$")));
    QVERIFY(hasLine(last, QStringLiteral("^\\s*Ожидаемый остаток на конец дня:\\s+106 398.84\\s*$")));
    if (payments > 0) {
        QVERIFY(hasLine(last, QStringLiteral("^\\s*%1\\s+ООО \"Донбасс-Мука\" %1\\s").arg(payments)));
        // The last payment's line must come before "Итого:" in the page text, so the totals follow
        // the last item.
        QVERIFY(last.indexOf(QStringLiteral("ООО \"Донбасс-Мука\" %1 ").arg(payments)) < last.indexOf("Итого:"));
    }
    // The totals appear only on the last page.
    for (int p = 0; p + 1 < pages.size(); ++p)
        QVERIFY(!pages[p].contains(QStringLiteral("Итого:")));
}

void TestDayRegister::longTextsWrapInTheirCells()
{
    // One bank and three payments fit on one page; items[1] is the payment numbered 2, whose cells
    // get the long texts.
    DayRegisterData data = sample(1, 3);
    const QString words = QStringLiteral("Оплата за муку пшеничную высшего сорта по счету номер 959 от 03.06.2006 "
                                         "и за доставку автотранспортом поставщика на склад хлебокомбината");
    data.items[1].subject = words;
    data.items[1].komu = QStringLiteral("Общество с ограниченной ответственностью \"Упакпласт\"");
    const QStringList pages = print(data, QStringLiteral("wrap"));
    QCOMPARE(pages.size(), 1);
    // Every word is printed, over several lines, and nothing of the cell runs into the next column.
    QString joined;
    QStringList cellLines;
    // Collects the lines that hold parts of the long subject; three or more show that it wrapped
    // over several lines.
    for (const QString &line : pages.first().split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("Оплата за муку пшеничную")) || line.contains(QStringLiteral("доставку"))
            || line.contains(QStringLiteral("хлебокомбината")))
            cellLines << line;
    }
    QVERIFY2(cellLines.size() >= 3, qPrintable(cellLines.join('\n')));
    // Every word must appear somewhere, so wrapping cut nothing off.
    for (const QString &word : words.split(QLatin1Char(' ')))
        QVERIFY2(pages.first().contains(word), qPrintable(word));
    // Item 2's sum and bank still end the line that starts with its number, so the taller cell did
    // not push the other columns out of place.
    QVERIFY(hasLine(pages.first(), QStringLiteral("^\\s*2\\s.*15 002.76\\s+ВПКБ\\s*$")));
}

void TestDayRegister::signatures_data()
{
    QTest::addColumn<QString>("dirFio");
    QTest::addColumn<QString>("buhgFio");

    // The rows cover both names, an empty chief accountant, and the design texts that remain when
    // no constants were loaded.
    QTest::newRow("both found") << QStringLiteral("Мельничук Р.Н.") << QStringLiteral("Демченко Д.Т.");
    QTest::newRow("one missing") << QStringLiteral("Мельничук Р.Н.") << QString();
    QTest::newRow("constants not loaded") << DayRegisterData::dirFioDesignText() << DayRegisterData::buhgFioDesignText();
}

void TestDayRegister::signatures()
{
    QFETCH(QString, dirFio);
    QFETCH(QString, buhgFio);

    DayRegisterData data = sample(2, 4);
    data.dirFio = dirFio;
    data.buhgFio = buhgFio;
    const QString page = print(data, QString::fromLatin1(QTest::currentDataTag())).value(0);
    // Builds a pattern of the caption, blanks, a line of 14 underscores, then the name if there is
    // one. With an empty name the line must end right after the underscores.
    auto pattern = [](const QString &caption, const QString &fio) {
        return QStringLiteral("^\\s*") + caption + QStringLiteral("\\s+_{14}")
               + (fio.isEmpty() ? QString() : QStringLiteral("\\s+") + QRegularExpression::escape(fio))
               + QStringLiteral("\\s*$");
    };
    QVERIFY2(hasLine(page, pattern(QStringLiteral("Директор:"), dirFio)), qPrintable(page));
    QVERIFY2(hasLine(page, pattern(QStringLiteral("Главный бухгалтер"), buhgFio)), qPrintable(page));
}

void TestDayRegister::progressAndCancel()
{
    // 400 payments make more than ten pages, so progress is reported many times.
    const DayRegisterData data = sample(2, 400);
    QList<qint64> done;
    qint64 total = 0;
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(300);
        DayRegisterPrinter printer(data);
        // The callback gets the work done and the total, and returns true to go on; print returns
        // true once the document is finished.
        QVERIFY(printer.print(pdf, [&](qint64 d, qint64 t) {
            done << d;
            total = t;
            return true;
        }));
        QVERIFY(printer.pageCount() > 10);
        // There are more reports than pages, so progress comes more often than once per page; it
        // never goes back and ends at the total.
        QVERIFY(done.size() > printer.pageCount());
        QVERIFY(std::is_sorted(done.begin(), done.end()));
        QCOMPARE(done.last(), total);
    }
    // Cancelled halfway: no document.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    int calls = 0;
    // The callback returns false once done reaches half the total, which stops the print; print
    // then returns false.
    QVERIFY(!DayRegisterPrinter(data).print(pdf, [&](qint64 d, qint64 t) {
        ++calls;
        return d < t / 2;
    }));
    // Stopping halfway means fewer callbacks than the full run recorded in `done`.
    QVERIFY(calls < done.size());
}

void TestDayRegister::filledFromTheLoadedDay()
{
    TestDb::createFresh(m_fixture);
    // In branch AL, one of the four payments has Flags 1 and another has Level1 1; BR has one
    // payment. Start money is listed per bank, plus an '<Income>' line that is not a bank. AL has
    // both signature constants, BR only DirFIO.
    TestDb::exec(m_fixture, {
        "INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, SUBJECT, PAY_SUM, BANK, Level1, Level2, Level3, "
        "Level4, Level5, Flags) VALUES "
        "('AL','2006-06-05',1,'Мукомол','Мука',100.10,'Аваль',2,1,0,0,0,0),"
        "('AL','2006-06-05',2,'Энерго','Свет',1234567.5,'ПУМБ',0,0,0,0,0,0),"
        "('AL','2006-06-05',3,'Запрещенный','Мука',1000,'Аваль',2,1,0,0,0,1),"
        "('AL','2006-06-05',4,'Покупатель','Хлеб',300,'Аваль',1,1,0,0,0,0),"
        "('BR','2006-06-05',1,'Пекарь','Дрожжи',200.20,'Аваль',2,1,0,0,0,0)",
        "INSERT INTO startmoney (PlantPrefix, PAY_DATA, BANK_NAME, START_SUM, PostMoment) VALUES "
        "('AL','2006-06-05','ПУМБ',500.05,'2006-06-05 08:00:00'),"
        "('AL','2006-06-05','Аваль',1000.10,'2006-06-05 08:00:00'),"
        "('AL','2006-06-05','<Income>',250.25,'2006-06-05 08:00:00'),"
        "('BR','2006-06-05','Аваль',3000,'2006-06-05 08:00:00')",
        "INSERT INTO constlog (PlantPrefix, PAY_DATA, ConstName, ViewName, ConstVal, PostMoment) VALUES "
        "('AL','2006-06-05','DirFIO','Директор','Петренко П.П.','2006-06-05 08:00:00'),"
        "('AL','2006-06-05','BuhgFIO','Главбух','Сидоренко С.С.','2006-06-05 08:00:00'),"
        "('BR','2006-06-05','DirFIO','Директор','Бондаренко Б.Б.','2006-06-05 08:00:00')",
    });
    Connection connection;
    TestDb::connect(connection, m_fixture);
    DayData day(connection);
    // The captions stand in for what the window supplies: startTotal and payTotal are numbers that
    // fromDay formats, while incomeSum and dayOstatok pass through as texts.
    DayRegister::Captions captions;
    captions.branchName = QStringLiteral("Алчевский хлебокомбинат");
    captions.day = Day;
    captions.startTotal = 1500.15;
    captions.payTotal = 1234667.6;
    captions.incomeSum = QStringLiteral("250.25");
    captions.dayOstatok = QStringLiteral("-1 232 917.20");

    // Constants not loaded at all: the signatures keep their design texts.
    DayRegisterData data = DayRegister::fromDay(&day, captions);
    QVERIFY(data.banks.isEmpty());
    QVERIFY(data.items.isEmpty());
    QCOMPARE(data.dirFio, DayRegisterData::dirFioDesignText());
    QCOMPARE(data.buhgFio, DayRegisterData::buhgFioDesignText());
    QCOMPARE(DayRegister::fromDay(nullptr, captions).dirFio, DayRegisterData::dirFioDesignText());

    day.LoadDay(Day, QStringLiteral("AL"));
    data = DayRegister::fromDay(&day, captions);
    QCOMPARE(data.title(), QStringLiteral("Отчет за 05.06.2006"));
    QCOMPARE(data.branchName, captions.branchName);
    // Formatted with a group blank: 1500.15 becomes "1 500.15" and 1234667.6 becomes "1 234
    // 667.60".
    QCOMPARE(data.startTotal, QStringLiteral("1 500.15"));
    QCOMPARE(data.payTotal, QStringLiteral("1 234 667.60"));
    QCOMPARE(data.incomeSum, captions.incomeSum);
    QCOMPARE(data.dayOstatok, captions.dayOstatok);
    // Only AL's two real banks count: neither the '<Income>' line nor BR's bank. The bank inserted
    // second comes first here, so the order is not the order of insertion.
    QCOMPARE(data.banks.size(), 2);
    QCOMPARE(data.banks[0].name, QStringLiteral("Аваль"));
    QCOMPARE(data.banks[0].startSum, QStringLiteral("1 000.10"));
    QCOMPARE(data.banks[1].name, QStringLiteral("ПУМБ"));
    QCOMPARE(data.banks[1].startSum, QStringLiteral("500.05"));
    QCOMPARE(data.items.size(), 2); // the forbidden payment and the income are not loaded
    // items[1] is payment 2, whose sum 1234567.5 prints as "1 234 567.50".
    QCOMPARE(data.items[1].npp, QStringLiteral("2"));
    QCOMPARE(data.items[1].komu, QStringLiteral("Энерго"));
    QCOMPARE(data.items[1].subject, QStringLiteral("Свет"));
    QCOMPARE(data.items[1].paySum, QStringLiteral("1 234 567.50"));
    QCOMPARE(data.items[1].bank, QStringLiteral("ПУМБ"));
    QCOMPARE(data.dirFio, QStringLiteral("Петренко П.П."));
    QCOMPARE(data.buhgFio, QStringLiteral("Сидоренко С.С."));

    // A missing constant prints empty.
    day.LoadDay(Day, QStringLiteral("BR"));
    data = DayRegister::fromDay(&day, captions);
    QCOMPARE(data.dirFio, QStringLiteral("Бондаренко Б.Б."));
    QCOMPARE(data.buhgFio, QString());

    // All branches: the numbers repeat, each line still shows its own payment.
    day.LoadDay(Day, QString());
    data = DayRegister::fromDay(&day, captions);
    QStringList lines;
    for (const DayRegisterItem &item : data.items)
        lines << item.npp + " " + item.komu + " " + item.paySum;
    lines.sort();
    QCOMPARE(lines, QStringList({"1 Мукомол 100.10", "1 Пекарь 200.20", "2 Энерго 1 234 567.50"}));
}

void TestDayRegister::printedFromTheMainWindow()
{
    DemoLogin::create(m_demo, Tag);
    // Sixteen more payments of the branch: 22 under two banks, so the register takes two pages.
    QStringList rows;
    // Sixteen rows numbered 101..116, each with sum npp * 10 + 0.5 (101 gives 1010.5), so payment
    // 116 must close the second page.
    for (int npp = 101; npp <= 116; ++npp)
        rows << QStringLiteral("('RO','2006-06-05',%1,'ООО \"Упакпласт\"','Оплата за пакеты по сч. №%1',%2,'ВПКБ',2,1,0,0,0,0)")
                    .arg(npp)
                    .arg(npp * 10 + 0.5);
    TestDb::exec(m_demo, {"INSERT INTO daydata (PlantPrefix, PAY_DATA, NPP, KOMU, SUBJECT, PAY_SUM, BANK, Level1, "
                          "Level2, Level3, Level4, Level5, Flags) VALUES "
                          + rows.join(", ")});
    Connection admin;
    TestDb::connect(admin, m_demo);
    // RO's director on the day, read straight from the table to compare with the printed
    // signature.
    const QString dirFio = admin.fetch("SELECT ConstVal FROM constlog WHERE PlantPrefix = 'RO' AND PAY_DATA = "
                                       "'2006-06-05' AND ConstName = 'DirFIO'")
                               .rows.value(0)
                               .value(0)
                               .toString();
    QVERIFY(!dirFio.isEmpty());

    const QString ini = LocalConfig::pathIn(m_dir.path());
    // The local ini is written into the test folder and passed to the window below.
    LoginFixture::writeLocalIni(ini);
    ScriptedMessages messages;
    DemoLogin::Script script;
    // What the hook records about each preview it intercepts.
    struct Seen {
        QString title, docName, pdf;
        int pages = 0;
        bool portrait = false;
    };
    QVector<Seen> seen;
    // Every modal dialog goes through the hook. A preview is recorded, saved as window<N>.pdf and
    // rejected so the test can go on; any other dialog gets the script's answer.
    ModalRunner::setHook([&](QDialog &dialog) {
        if (auto *preview = qobject_cast<TPrintPreview *>(&dialog)) {
            Seen s;
            s.title = preview->windowTitle();
            s.docName = preview->printer().docName();
            s.portrait = preview->printer().pageLayout().orientation() == QPageLayout::Portrait;
            s.pages = preview->pageCount();
            s.pdf = m_dir.filePath(QStringLiteral("window%1.pdf").arg(seen.size()));
            if (!preview->saveAsPdf(s.pdf))
                s.pdf.clear();
            seen.append(s);
            return int(QDialog::Rejected);
        }
        return script.answer(dialog);
    });
    auto window = std::make_unique<DemoLogin::Window>(m_demo, ini);
    TFormMain &form = *window->form;
    // The wait form, the register tabs and the print action are attached before login, so the
    // actions exist when the session starts.
    new TFormWait(&form);
    QVERIFY(RegisterTabs::install(form));
    DayRegisterAction::install(form);
    script.user = DemoLogin::service(Tag);
    // The login dialog is answered by script.user; the day dialog below by script.date.
    form.ActionLoginExecute();
    QCOMPARE(form.session().UserName, script.user);
    script.date = Day;
    form.action("ActionDaySelect")->trigger();
    QCOMPARE(form.session().CurrentDay, Day);
    auto *combo = form.findChild<QComboBox *>("ComboBoxPlantName");
    const int index = form.session().PlantPrefixList.indexOf(QStringLiteral("RO"));
    // RO must not be at index 0, so that switching to index 0 later shows a different branch.
    QVERIFY(index > 0);
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so the signal is emitted to run the form's branch
    // change.
    emit combo->activated(index);
    QCOMPARE(form.session().CurrentPlantPrefix, QStringLiteral("RO"));
    // A landscape print before leaves the shared printer turned; the register turns it back.
    TPrintPreview::sharedPrinter().setPageOrientation(QPageLayout::Landscape);

    QAction *action = form.action("ActionPrintAdvData");
    QVERIFY(action);
    // Recomputes which actions are enabled for the loaded day and branch.
    form.updateActions();
    QVERIFY(action->isEnabled());
    action->trigger();
    QCOMPARE(seen.size(), 1);
    // The preview title is the data's title() form, as filledFromTheLoadedDay shows, and the
    // printer's document name matches it.
    QCOMPARE(seen[0].title, QStringLiteral("Отчет за 05.06.2006"));
    QCOMPARE(seen[0].docName, seen[0].title);
    QVERIFY(seen[0].portrait);
    QCOMPARE(seen[0].pages, 2);
    QVERIFY(!seen[0].pdf.isEmpty());

    auto *report = form.findChild<DayReport *>("FormDayReport", Qt::FindDirectChildrenOnly);
    QVERIFY(report);
    // 22 payments under 2 banks need 3 blank items (see itemRule), so the report holds 25 items.
    QCOMPARE(report->data().items.size(), 25);
    QCOMPARE(report->data().banks.size(), 2);

    const QStringList pages = pdfPages(seen[0].pdf);
    QCOMPARE(pages.size(), 2);
    const QString plant = combo->currentText();
    QVERIFY(pages[0].contains(plant));
    // The start total as the grid footer shows it, formatted like the register, must be the one
    // printed on the first page.
    const QString startTotal = FormatFloat("## ### ##0.00",
                                           form.findChild<DataGrid *>("DBGridEh2")->footerValue("START_SUM").toDouble());
    QCOMPARE(startTotal, QStringLiteral("215 355.62"));
    QVERIFY(hasLine(pages[0], QStringLiteral("^\\s*Итого остаток на начало дня:\\s+215 355.62\\s*$")));
    QVERIFY(hasLine(pages[0], QStringLiteral("^\\s*ВПКБ\\s+172 687.50\\s*$")));
    QVERIFY(hasLine(pages[0], QStringLiteral("^\\s*4\\s+ООО \"Донбасс-Мука\"\\s+15 923.76\\s+ВПКБ\\s*$")));
    QVERIFY(!pages[0].contains(Continuation));
    QVERIFY(pages[1].contains(Continuation));
    const QString income = form.findChild<QLabel *>("LabelIncomeSum")->text();
    const QString ostatok = form.findChild<QLabel *>("LabelDayOstatok")->text();
    QVERIFY(hasLine(pages[1], QStringLiteral("^\\s*Ожидаемые поступления за день:\\s+") + QRegularExpression::escape(income)));
    QVERIFY(hasLine(pages[1], QStringLiteral("^\\s*Ожидаемый остаток на конец дня:\\s+") + QRegularExpression::escape(ostatok)));
    QVERIFY(hasLine(pages[1], QStringLiteral("^\\s*Директор:\\s+_{14}\\s+") + QRegularExpression::escape(dirFio)));
    QVERIFY(hasLine(pages[1], QStringLiteral("^\\s*116\\s+ООО \"Упакпласт\"")));
    // The expected total is summed straight from the table with the filters the fixture test bears
    // out: rows with Level1 1 and flagged rows are left out.
    const double paySum = admin.fetch("SELECT SUM(PAY_SUM) FROM daydata WHERE PlantPrefix = 'RO' AND PAY_DATA = "
                                      "'2006-06-05' AND Level1 IN (0, 2) AND Flags = 0")
                              .rows.value(0)
                              .value(0)
                              .toDouble();
    QVERIFY(hasLine(pages[1], QStringLiteral("^\\s*Итого:\\s+")
                                  + QRegularExpression::escape(FormatFloat("## ### ##0.00", paySum)) + QStringLiteral("\\s*$")));

    // A later print refills the same report for the branch now on show.
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    action->trigger();
    QCOMPARE(seen.size(), 2);
    // The same report object is reused: still one DayReport child, its data now for the branch on
    // show.
    QCOMPARE(form.findChildren<DayReport *>().size(), 1);
    QCOMPARE(report->data().branchName, combo->currentText());
    QVERIFY(report->data().items.size() > 25);

    // The window is destroyed while the hook is still set, so dialogs raised during teardown still
    // get answers.
    window.reset();
    ModalRunner::setHook(nullptr);
}

QTEST_MAIN(TestDayRegister)
#include "tst_dayregister.moc"
