/*
 * Checks that names holding markup reach the sales graph, the dynamics charts and the cash-flow
 * pie as shown text rather than rendered rich text. The names come from the demo database and from
 * the session's all-plants text. initTestCase writes a one-pixel image into a temporary directory
 * and rewrites every plant name and short name to hold tags, an entity and an image tag pointing
 * at that file. Each test then builds a window and compares a chart text with ShownText::chartText
 * of the raw name, or reads it back through shown and expects the raw name. Windows are grabbed
 * into the temp directory for a person to look at, and two tests also print to PDF.
 */
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "analysis/ui/ChartPrint.h"
#include "analysis/ui/TFormMacroExpert.h"
#include "analysis/ui/TFormStartCheck.h"
#include "components/ui/ShownText.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/SqlText.h"
#include "sales/SalesGraph.h"
#include "sales/ui/TFormSalesGraph.h"
#include "shell/Session.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

// What Qt Charts shows for a chart text: it always takes the text for rich text.
QString shown(const QString &chartText)
{
    QTextDocument document;
    // setHtml parses entities and drops tags, so '&amp;' reads back as '&' and '<b>x</b>' as 'x';
    // only a name that chartText escaped comes back unchanged.
    document.setHtml(chartText);
    return document.toPlainText();
}

} // namespace

// Names from the database and the ini file reach chart titles, legends and slice labels as
// written: markup in them is shown, not rendered (an image tag would read a local file, and
// one on /dev/zero ends the program).
class TestChartTexts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void salesGraphTitles();
    void dynamicsChartTitles();
    void cashFlowPieLabels();

private:
    // Markup a name may hold: tags, an entity, quotes and a local image.
    QString markup(const QString &name) const
    {
        // For name N this yields '<b>N</b> &amp; "x" <img src="…/d.png">'; m_image is empty until
        // initTestCase runs, so markup must be called after it.
        return "<b>" + name + "</b> &amp; \"x\" <img src=\"" + m_image + "\">";
    }
    void look(QWidget &window, const QString &file);

    QString m_db = QStringLiteral("qt_an_charttexts");
    Connection m_connection;
    // Holds the image the markup points at; QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_image;
};

void TestChartTexts::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Saving must succeed, so that every image tag in the rewritten names points at a file that
    // exists.
    m_image = m_dir.filePath("d.png");
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::red);
    QVERIFY(dot.save(m_image));
    TestDb::cloneDemo(m_db);
    // Every PLANT_NAME gets italics, an entity and an image tag with the path quoted by SqlQuote;
    // every ShortName is rebuilt from its SENDPREFIX in bold, followed by an entity and a stray
    // double quote.
    TestDb::exec(m_db, {
        "UPDATE plantlist SET PLANT_NAME = CONCAT('<i>', PLANT_NAME, '</i> &amp; <img src=\"', "
            + SqlQuote(m_image) + ", '\">')",
        "UPDATE plantlist SET ShortName = CONCAT('<b>', SENDPREFIX, '</b>&amp;\"')",
    });
    TestDb::connect(m_connection, m_db);
}

void TestChartTexts::look(QWidget &window, const QString &file)
{
    window.resize(1800, 900);
    window.show();
    // The grab waits for the window to be exposed so that the saved picture shows the painted
    // charts; nothing asserts on the image.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.grab().save(QDir::temp().filePath(file));
}

void TestChartTexts::salesGraphTitles()
{
    SalesGraphInputs in;
    in.GraphPlantPrefix = "AL";
    in.GraphDateStart = QDate(2006, 6, 1);
    in.GraphDateStop = QDate(2006, 6, 30);
    // The object name goes into the sales title, so markup here tests how the title is escaped.
    in.GraphObjectName = markup("Покупатель");
    TFormSalesGraph form(&m_connection, in);
    form.ButReloadClick();
    const SalesGraph &g = form.graph();
    QVERIFY(g.salesTitle().contains(in.GraphObjectName));
    // There are two checks: the chart holds the escaped title, and reading it as rich text gives
    // back the raw title exactly.
    QCOMPARE(form.DBChartSales()->chart()->title(), ShownText::chartText(g.salesTitle()));
    QCOMPARE(shown(form.DBChartSales()->chart()->title()), g.salesTitle());
    // This title has two blanks in a row, which rich text shows as one.
    QCOMPARE(form.DBChartSaldo()->chart()->title(), ShownText::chartText(g.saldoTitle()));
    QVERIFY(shown(form.DBChartSaldo()->chart()->title()).contains(in.GraphObjectName));
    // A series name made only of tags would read back as empty.
    for (int i = 0; i < 3; ++i)
        QVERIFY(!shown(form.salesSeries(i)->name()).isEmpty());
    QCOMPARE(shown(form.salesSeries(0)->name()), g.series0Title());
    look(form, "quillary_charttexts_sales.png");

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir.filePath("sales.pdf"));
    form.printTo(printer);
    // A PDF over 1000 bytes is taken as a sign that printing wrote the page.
    QVERIFY(QFileInfo(m_dir.filePath("sales.pdf")).size() > 1000);
}

void TestChartTexts::dynamicsChartTitles()
{
    // ScriptedMessages records the messages the form shows; the loop requires that none are shown.
    ScriptedMessages messages;
    Session session;
    session.UserName = QStringLiteral("qt_an_texts");
    session.AccessLevel = 10;
    // This text is the name of combo item 0; item 1 is the first row of plants, as the name choice
    // below relies on.
    session.settings.AllPlantsStr = markup("Все");
    DataSet plants(&m_connection);
    plants.reopen("select * from plantlist where OFF_FLAG <> 'True' order by NPP, SENDPREFIX");
    TFormStartCheck form(m_connection, session, plants);
    form.prepare();
    auto *combo = form.findChild<QComboBox *>("ComboBoxPlantFilter");
    form.findChild<QDateEdit *>("DateTimePickerStart")->setDate(QDate(2006, 6, 1));
    form.findChild<QDateEdit *>("DateTimePickerStop")->setDate(QDate(2006, 6, 30));
    for (int item : {0, 1}) {
        combo->setCurrentIndex(item);
        form.findChild<QPushButton *>("ButCalcStartCheck")->click();
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(form.ClientDataSetGraph()->rowCount() > 0);
        const QString name = item == 0 ? session.settings.AllPlantsStr : plants.value(0, "PLANT_NAME").toString();
        // Both names must carry the image tag; otherwise the comparisons below could pass without
        // any markup.
        QVERIFY(name.contains("<img"));
        // All three charts must carry the same escaped title for the chosen filter.
        for (int chart = 0; chart < 3; ++chart) {
            QChart *c = form.chart(chart)->chart();
            QCOMPARE(c->title(), ShownText::chartText(name));
            QCOMPARE(shown(c->title()), name);
            for (QLegendMarker *marker : c->legend()->markers())
                QVERIFY(!shown(marker->label()).isEmpty());
        }
    }
    form.findChild<QTabWidget *>("PageControl1")->setCurrentIndex(1);
    look(form, "quillary_charttexts_dynamics.png");

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir.filePath("dynamics.pdf"));
    // printLandscape reports success through its return value, and the file size confirms that
    // output was written.
    QVERIFY(ChartPrint::printLandscape(*form.chart(0), printer));
    QVERIFY(QFileInfo(m_dir.filePath("dynamics.pdf")).size() > 1000);
}

void TestChartTexts::cashFlowPieLabels()
{
    Session session;
    session.UserName = QStringLiteral("qt_an_texts");
    session.AccessLevel = 10;
    TFormMacroExpert form(m_connection, session);
    form.setInterval(QDate(2006, 5, 1), QDate(2006, 5, 31));
    form.ReloadAnalysis();
    QPieSeries *pie = form.Series1();
    QVERIFY(pie->count() > 3);
    // The slices are computed again from the branch list from its second entry on; their plantName
    // values are the raw names that the labels must show.
    const auto slices = form.analysis().incomeChart(form.BranchOkpoList().mid(1), QDate(2006, 5, 1), QDate(2006, 5, 31));
    QStringList names;
    for (const auto &s : slices)
        names << s.plantName;
    // The entity from the ShortName rewrite must still be there as written, not decoded into '&'.
    QVERIFY(names.first().contains("&amp;"));
    const auto markers = form.DBChartIncome()->chart()->legend()->markers(pie);
    QCOMPARE(markers.size(), pie->count());
    for (int i = 0; i < pie->count(); ++i) {
        const QString label = shown(pie->slices().at(i)->label());
        const QString legend = shown(markers.at(i)->label());
        // The label's text up to its first blank is taken as the name, which relies on the
        // rewritten short names holding no blank.
        const QString name = label.section(' ', 0, 0);
        QVERIFY2(names.contains(name), qPrintable(label));
        QVERIFY2(legend.startsWith(name + " "), qPrintable(legend));
    }
    QVERIFY(shown(form.DBChartIncome()->chart()->title()).startsWith("Распределение поступлений от филиалов"));
    form.findChild<QTabWidget *>("PageControl1")->setCurrentIndex(2);
    look(form, "quillary_charttexts_pie.png");
}

QTEST_MAIN(TestChartTexts)
#include "tst_charttexts.moc"
