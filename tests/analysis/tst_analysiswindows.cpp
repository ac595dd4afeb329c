#include "ScriptedMessages.h"
#include "TestDb.h"
#include "analysis/ui/ChartPrint.h"
#include "analysis/ui/DynamicsCharts.h"
#include "analysis/ui/TFormStartCheck.h"
#include "components/ui/DataGrid.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "shell/Session.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QLineSeries>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QLineSeries *series(QChartView *view, const QString &field)
{
    for (QAbstractSeries *s : view->chart()->series())
        if (s->objectName() == field)
            return static_cast<QLineSeries *>(s);
    return nullptr;
}
} // namespace

// The analysis windows on a copy of the demo database.
class TestAnalysisWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void dynamicsWindowShowsTableAndCharts();
    void chartLookAndPrinting();

private:
    QString m_db = QStringLiteral("qt_an_windows");
    Connection m_connection;
    Session m_session;
    std::unique_ptr<DataSet> m_plants;
    std::unique_ptr<TFormStartCheck> m_startCheck;
    QTemporaryDir m_dir;
};

void TestAnalysisWindows::initTestCase()
{
    TestDb::cloneDemo(m_db);
    TestDb::connect(m_connection, m_db);
    m_session.UserName = QStringLiteral("qt_an_win");
    m_session.AccessLevel = 10;
    m_plants = std::make_unique<DataSet>(&m_connection);
    m_plants->reopen("select * from plantlist where OFF_FLAG <> 'True' order by NPP, SENDPREFIX");
}

void TestAnalysisWindows::dynamicsWindowShowsTableAndCharts()
{
    ScriptedMessages messages;
    m_startCheck = std::make_unique<TFormStartCheck>(m_connection, m_session, *m_plants);
    TFormStartCheck &form = *m_startCheck;
    form.prepare();
    auto *combo = form.findChild<QComboBox *>("ComboBoxPlantFilter");
    QCOMPARE(combo->count(), m_plants->rowCount() + 1);
    QCOMPARE(combo->itemText(0), m_session.settings.AllPlantsStr);
    QCOMPARE(form.PlantFilterPrefixes().first(), QString());
    QCOMPARE(form.findChild<QDateEdit *>("DateTimePickerStart")->date().day(), 1);
    QVERIFY(!form.findChild<QTabWidget *>("PageControl1")->isTabVisible(2));

    form.findChild<QDateEdit *>("DateTimePickerStart")->setDate(QDate(2006, 4, 1));
    form.findChild<QDateEdit *>("DateTimePickerStop")->setDate(QDate(2006, 6, 30));
    form.show();
    form.findChild<QPushButton *>("ButCalcStartCheck")->click();
    QVERIFY(messages.shown.isEmpty());
    DataSet *graph = form.ClientDataSetGraph();
    QVERIFY(graph->rowCount() > 40);
    QCOMPARE(graph->value(0, "PlantPrefix").toString(), QString());
    QVERIFY(graph->value(0, "CalcStart").isNull());
    QVERIFY(!graph->value(1, "CalcStart").isNull());

    // The footer sums the differences; the charts hold one point per row (none for an empty value).
    double delta = 0;
    for (int r = 0; r < graph->rowCount(); ++r)
        delta += graph->value(r, "Delta").toDouble();
    QCOMPARE(form.DBGridEh1()->footerValue("Delta").toDouble(), delta);
    QCOMPARE(series(form.chart(0), "FaktStart")->count(), graph->rowCount());
    QCOMPARE(series(form.chart(0), "CalcStart")->count(), graph->rowCount() - 1);
    QCOMPARE(series(form.chart(2), "IncomeSum")->at(0).x(),
             double(graph->value(0, "CheckDate").toDate().startOfDay().toMSecsSinceEpoch()));
    QCOMPARE(form.chart(0)->chart()->title(), m_session.settings.AllPlantsStr);

    form.resize(1100, 650);
    form.grab().save(QDir::temp().filePath("formstartcheck_grid.png"));
    form.findChild<QTabWidget *>("PageControl1")->setCurrentIndex(1);
    form.grab().save(QDir::temp().filePath("formstartcheck_chart.png"));

    // One branch: its code on every row.
    combo->setCurrentIndex(1);
    form.findChild<QPushButton *>("ButCalcStartCheck")->click();
    QCOMPARE(form.CheckPlantPrefix(), form.PlantFilterPrefixes().at(1));
    QVERIFY(graph->rowCount() > 0);
    QCOMPARE(graph->value(0, "PlantPrefix").toString(), form.CheckPlantPrefix());
}

void TestAnalysisWindows::chartLookAndPrinting()
{
    TFormStartCheck &form = *m_startCheck;
    auto *pages = form.findChild<QTabWidget *>("PageControl1");
    pages->setCurrentIndex(0);
    QVERIFY(!form.activeChart());
    form.Cmd3DLookClick(); // nothing on the data page
    pages->setCurrentIndex(3);
    QCOMPARE(form.activeChart(), form.chart(2));
    form.Cmd3DLookClick();
    QVERIFY(DynamicsCharts::is3D(*form.chart(2)));
    QVERIFY(!DynamicsCharts::is3D(*form.chart(0)));
    form.grab().save(QDir::temp().filePath("formstartcheck_3d.png"));
    form.CmdStdLookClick();
    QVERIFY(!DynamicsCharts::is3D(*form.chart(2)));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = m_dir.filePath("chart.pdf");
    printer.setOutputFileName(file);
    printer.setPageOrientation(QPageLayout::Portrait);
    QVERIFY(ChartPrint::printLandscape(*form.chart(2), printer));
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
    QVERIFY(QFileInfo(file).size() > 1000);
}

QTEST_MAIN(TestAnalysisWindows)
#include "tst_analysiswindows.moc"
