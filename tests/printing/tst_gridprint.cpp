/*
 * Tests that a data set filled from a server query prints to PDF as expected, by reading the PDF's
 * text back. Each test refills the one shared data set through openRows or reopen. It wraps the
 * set in a DataSetGridSource built from the columns() definitions. It then either prints through
 * GridPrinter::printToPdf and checks the text page by page, or builds a GridPageLayout to check
 * column widths and bands. initTestCase must run first, because it makes the connection and the
 * data set that every test reopens.
 */
#include "PdfText.h"
#include "TestDb.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "printing/DataSetGridSource.h"
#include "printing/GridPageLayout.h"
#include "printing/GridPrinter.h"
#include "printing/PrintMacros.h"

#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

// The grid printer without windows: a data set from the server printed to PDF and read back.
class TestGridPrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void titlesRowsFooterAndPages();
    void titleLevelsSpanTheirColumns();
    void macrosReplacedAndEscaped_data();
    void macrosReplacedAndEscaped();
    void wideGridNarrowedOrBanded();
    void cancelLeavesTheOldFile();
    void severalGridsInOneFile();
    void listTextsAndAverageFooter();

private:
    // Builds four shown columns and one hidden one; the bar in a title splits it into levels, so
    // NAME and INN share the upper title "Получатель".
    QVector<GridColumnDef> columns() const;
    // Replaces the shared data set's rows with a generated list of count rows and fails the test
    // if the row count differs.
    void openRows(int count);

    // Holds every PDF the tests write, so each test can overwrite its own file name.
    QTemporaryDir m_dir;
    Connection m_db;
    // The one data set all tests share; each test reopens it with its own query before building a
    // source over it.
    std::unique_ptr<DataSet> m_set;
};

void TestGridPrint::initTestCase()
{
    QVERIFY(m_dir.isValid());
    TestDb::connect(m_db, QString());
    m_set = std::make_unique<DataSet>(&m_db);
}

QVector<GridColumnDef> TestGridPrint::columns() const
{
    auto def = [](const char *field, const char *title, int width) {
        GridColumnDef c;
        c.field = QString::fromUtf8(field);
        c.title = QString::fromUtf8(title);
        c.width = width;
        return c;
    };
    // The widths are in designed pixels; the four shown ones add up to 420, which
    // wideGridNarrowedOrBanded relies on.
    const GridColumnDef n = def("N", "№", 30);
    const GridColumnDef name = def("NAME", "Получатель|Наименование", 200);
    const GridColumnDef inn = def("INN", "Получатель|ИНН", 90);
    GridColumnDef sum = def("SUM", "Сумма", 100);
    // Groups thousands with spaces and keeps two decimals: the sum 150 * 1000.5 = 150075 is
    // expected as "150 075.00".
    sum.displayFormat = QStringLiteral("### ### ##0.00");
    sum.footer = GridColumnDef::Footer::Sum;
    // Reuses field N but is hidden; titlesRowsFooterAndPages checks that its title "Скрытый" never
    // reaches any page.
    GridColumnDef hidden = def("N", "Скрытый", 50);
    hidden.visible = false;
    return {n, name, inn, sum, hidden};
}

// Rows 1..count: a Cyrillic name, an INN and a sum of n * 1000.5.
void TestGridPrint::openRows(int count)
{
    // The recursive CTE counts n from 1 to count; for n = 1 the row is "Хлебокомбинат №1", INN
    // 7700000001 and sum 1000.5.
    m_set->reopen(QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                                 "SELECT n AS N, CONCAT('Хлебокомбинат №', n) AS NAME, 7700000000 + n AS INN, "
                                 "n * 1000.5 AS SUM FROM s")
                      .arg(count));
    QCOMPARE(m_set->rowCount(), count);
}

void TestGridPrint::titlesRowsFooterAndPages()
{
    openRows(150);
    const DataSetGridSource source("Grid", *m_set, columns());
    GridPrintOptions o;
    // The title holds a line break, and the test below checks that its second line "на 05.06.2006"
    // is printed too.
    o.title = QStringLiteral("Реестр платежей\n\rна 05.06.2006");
    o.afterGrid = QStringLiteral("Конец отчета");
    // &[Page] and &[Pages] are expected to become the page number and the page count on each page,
    // as the loop checks.
    o.pageFooter = QStringLiteral("Страница &[Page] из &[Pages]");
    const QString file = m_dir.filePath("grid.pdf");
    QString error;
    QVERIFY2(GridPrinter::printToPdf(source, o, file, {}, &error), qPrintable(error));

    // The extracted text separates pages with form feeds; SkipEmptyParts drops empty pieces so
    // that only real pages are counted.
    const QStringList pages = pdfText(file).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // 150 rows must not fit on fewer than three pages; on failure the message shows the page
    // count.
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    const int count = pages.size();
    for (int p = 0; p < count; ++p) {
        const QString page = squeezed(pages[p]);
        QVERIFY2(page.contains(QStringLiteral("Страница %1 из %2").arg(p + 1).arg(count)), qPrintable(page.left(300)));
        // The title rows on every page, the title only on the first, the end text only on the last.
        QVERIFY(page.contains(QStringLiteral("Наименование")));
        // The report title is expected on page 1 only, and "Конец отчета" (printed after the grid)
        // on the last page only.
        QCOMPARE(page.contains(QStringLiteral("Реестр платежей")), p == 0);
        QCOMPARE(page.contains(QStringLiteral("Конец отчета")), p == count - 1);
        QVERIFY(!page.contains(QStringLiteral("Скрытый")));
    }
    const QString all = squeezed(pages.join(QLatin1Char(' ')));
    QVERIFY(all.contains(QStringLiteral("Хлебокомбинат №1 7700000001 1 000.50")));
    QVERIFY(all.contains(QStringLiteral("Хлебокомбинат №150 7700000150 150 075.00")));
    QVERIFY(all.contains(QStringLiteral("на 05.06.2006")));
    // The footer: sum of n * 1000.5 over 1..150, once, on the last page.
    QCOMPARE(all.count(QStringLiteral("11 330 662.50")), 1);
    QVERIFY(squeezed(pages.last()).contains(QStringLiteral("11 330 662.50")));
    // The trailing space keeps "№1 " from also matching "№10" or "№150", so each of the 150 rows
    // must be printed exactly once.
    for (int n = 1; n <= 150; ++n)
        QCOMPARE(all.count(QStringLiteral("Хлебокомбинат №%1 ").arg(n)), 1);
}

void TestGridPrint::titleLevelsSpanTheirColumns()
{
    openRows(1);
    const DataSetGridSource source("Grid", *m_set, columns());
    // The layout is measured against a 300 dpi writer, and width is the page's printable width in
    // those pixels.
    QPdfWriter pdf(m_dir.filePath("levels.pdf"));
    pdf.setResolution(300);
    const qreal width = pdf.pageLayout().paintRectPixels(300).width();
    GridPageLayout layout(source, GridPrintOptions(), pdf, width);
    // "Получатель" is printed once over both of its columns.
    QVERIFY(layout.paginate({.pageHeight = 3000}, {}));
    QCOMPARE(layout.pageCount(), 1);
    const QString file = m_dir.filePath("levels2.pdf");
    QVERIFY(GridPrinter::printToPdf(source, GridPrintOptions(), file));
    const QString text = pdfText(file);
    // "Получатель" counted once proves that the upper level is printed as one cell over NAME and
    // INN, not once per column.
    QCOMPARE(text.count(QStringLiteral("Получатель")), 1);
    QCOMPARE(text.count(QStringLiteral("ИНН")), 1);
}

void TestGridPrint::macrosReplacedAndEscaped_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("printed");
    // Each row gives the value substituted for %[DataDate] and the text expected in the printed
    // title.
    QTest::newRow("date") << "05.06.2006" << "на 05.06.2006 года";
    // Tags and an ampersand in the value must print as literal characters, not as markup.
    QTest::newRow("markup stays text") << "<b>Филиал</b> & Ко" << "на <b>Филиал</b> & Ко года";
    QTest::newRow("empty") << "" << "на года";
}

void TestGridPrint::macrosReplacedAndEscaped()
{
    QFETCH(QString, value);
    QFETCH(QString, printed);
    openRows(2);
    const DataSetGridSource source("Grid", *m_set, columns());
    GridPrintOptions o;
    // applyRich substitutes the value into the rich-text title; titleIsRich makes the printer read
    // the title as markup, so only the value's own tags are expected to stay visible text.
    o.title = PrintMacros::applyRich(QStringLiteral("<p align=\"center\">на %[DataDate] года</p>"),
                                     {{QStringLiteral("%[DataDate]"), value}});
    o.titleIsRich = true;
    const QString file = m_dir.filePath("macro.pdf");
    QVERIFY(GridPrinter::printToPdf(source, o, file));
    QVERIFY2(squeezed(pdfText(file)).contains(printed), qPrintable(pdfText(file).left(300)));
}

void TestGridPrint::wideGridNarrowedOrBanded()
{
    openRows(3);
    QPdfWriter pdf(m_dir.filePath("wide.pdf"));
    pdf.setResolution(300);
    const qreal width = pdf.pageLayout().paintRectPixels(300).width();
    // 420 designed pixels at 96 dpi are 420 * 300 / 96 = 1312.5 pixels at the writer's 300 dpi.
    const qreal natural = 420 * 300 / 96.0; // the four shown columns' designed widths
    // Scales every column by widen; the source is returned with its layout so that it stays alive
    // for the layout and for printing at the end of the test.
    auto layoutOf = [&](qreal widen, bool fit) {
        QVector<GridColumnDef> defs = columns();
        for (GridColumnDef &c : defs)
            c.width = qRound(c.width * widen);
        GridPrintOptions o;
        o.fitToPageWidth = fit;
        auto source = std::make_shared<DataSetGridSource>("Grid", *m_set, defs);
        return std::make_pair(source, std::make_shared<GridPageLayout>(*source, o, pdf, width));
    };
    // Sums the laid-out widths of columns from..to-1; 0..4 covers the four shown columns.
    auto total = [](const GridPageLayout &l, int from, int to) {
        qreal t = 0;
        for (int c = from; c < to; ++c)
            t += l.columnWidths()[c];
        return t;
    };
    // Fitting fills the page, from a narrow grid and from a wide one.
    for (qreal widen : {1.0, 10.0}) {
        const auto l = layoutOf(widen, true);
        QCOMPARE(l.second->bandCount(), 1);
        QVERIFY(qAbs(total(*l.second, 0, 4) - width) < 1);
    }
    // A little too wide: narrowed to the page.
    const qreal slightly = width / natural * 1.2;
    auto l = layoutOf(slightly, false);
    QCOMPARE(l.second->bandCount(), 1);
    QVERIFY(qAbs(total(*l.second, 0, 4) - width) < 1);
    // Far too wide: bands of columns at their own widths, every cell printed once.
    l = layoutOf(width / natural * 3, false);
    QVERIFY(l.second->bandCount() > 1);
    const QString file = m_dir.filePath("banded.pdf");
    QVERIFY(GridPrinter::printToPdf(*l.first, GridPrintOptions(), file));
    const QString text = pdfText(file);
    // Three rows fit on one page per band, so the page count equals the band count.
    QCOMPARE(text.split(QLatin1Char('\f'), Qt::SkipEmptyParts).size(), l.second->bandCount());
    QCOMPARE(text.count(QStringLiteral("Хлебокомбинат №2")), 1);
    QCOMPARE(text.count(QStringLiteral("7700000002")), 1);
    // Expected once, or twice when there are more than two bands, in which case the test expects
    // NAME and INN to land in different bands, each with its upper title.
    QCOMPARE(text.count(QStringLiteral("Получатель")), 1 + (l.second->bandCount() > 2 ? 1 : 0));
}

void TestGridPrint::cancelLeavesTheOldFile()
{
    // 900 rows give enough progress calls that the callback can cancel partway through.
    openRows(900);
    const DataSetGridSource source("Grid", *m_set, columns());
    const QString file = m_dir.filePath("cancel.pdf");
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    int calls = 0;
    // Preset to non-empty so the check below proves that cancelling clears the error instead of
    // leaving it.
    QString error = QStringLiteral("x");
    // The callback returns true twice and false on its third call, which cancels; printToPdf must
    // then return false.
    QVERIFY(!GridPrinter::printToPdf(source, GridPrintOptions(), file,
                                     [&](qint64, qint64) { return ++calls < 3; }, &error));
    QVERIFY(error.isEmpty());
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The file written before printing must keep its contents after the cancel.
    QCOMPARE(old.readAll(), QByteArray("old"));
    // A path under a missing directory must fail with a non-empty error, unlike a cancel.
    QVERIFY(!GridPrinter::printToPdf(source, GridPrintOptions(), m_dir.filePath("no/such/dir/x.pdf"), {}, &error));
    QVERIFY(!error.isEmpty());
}

void TestGridPrint::severalGridsInOneFile()
{
    openRows(5);
    const DataSetGridSource source("Grid", *m_set, columns());
    GridPrintOptions first;
    first.title = QStringLiteral("Первая часть");
    GridPrintOptions second;
    second.title = QStringLiteral("Вторая часть");
    second.orientation = QPageLayout::Landscape;
    const QString file = m_dir.filePath("jobs.pdf");
    // Both jobs print the same five rows into one file; each fits on one page, and the second uses
    // landscape.
    QVERIFY(GridPrinter::printToPdf({{&source, first}, {&source, second}}, file));
    const QStringList pages = pdfText(file).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages[0].contains(QStringLiteral("Первая часть")));
    QVERIFY(pages[1].contains(QStringLiteral("Вторая часть")));
}

// A column with a drop-down list shows (and exports) the list's texts; an average footer averages.
void TestGridPrint::listTextsAndAverageFooter()
{
    // Three rows: flags 0, 1 and 2, with P set to 10, 20 and NULL.
    m_set->reopen(QStringLiteral("SELECT 0 AS Flags, 10.0 AS P UNION ALL SELECT 1, 20.0 UNION ALL SELECT 2, NULL"));
    GridColumnDef flags;
    flags.field = QStringLiteral("Flags");
    flags.pickTexts = {QStringLiteral("Разрешен"), QStringLiteral("Запрещен")};
    // pickValues[i] is shown as pickTexts[i], so 0 becomes "Разрешен" and 1 becomes "Запрещен".
    flags.pickValues = {0, 1};
    GridColumnDef percent;
    percent.field = QStringLiteral("P");
    percent.displayFormat = QStringLiteral("##0.0");
    percent.footer = GridColumnDef::Footer::Average;
    const DataSetGridSource source("Grid", *m_set, {flags, percent});
    QCOMPARE(source.text(0, 0), QStringLiteral("Разрешен"));
    // value() returns the list text as well, not the stored number.
    QCOMPARE(source.value(1, 0), QVariant(QStringLiteral("Запрещен")));
    QCOMPARE(source.text(2, 0), QStringLiteral("2")); // a value the list does not have
    QVERIFY(!source.isNumeric(0));
    // 15 = (10 + 20) / 2, so the NULL row is left out; counting it would give 30 / 3 = 10.
    QCOMPARE(source.footerValue(1).toDouble(), 15.0);
    // The average is formatted with the column's "##0.0" display format.
    QCOMPARE(source.footerText(1), QStringLiteral("15.0"));
}

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
