/*
 * Drives the two analysis windows, the balance dynamics window and the macro expert, against a
 * copy of the demo database. Each check finds widgets by object name and compares the window's
 * datasets, chart series and graph points with figures computed on the same data. initTestCase
 * clones the database, connects, fills the session and loads the plants that are not switched off.
 * The first slot builds m_startCheck and the second reuses it, so the two must keep their declared
 * order. The macro expert slots each build their own form. Messages are captured by
 * ScriptedMessages and modal dialogs are answered through a ModalRunner hook.
 */
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "analysis/ui/ChartPrint.h"
#include "analysis/ui/DynamicsCharts.h"
#include "analysis/ui/TFormExpertSource.h"
#include "analysis/ui/TFormMacroExpert.h"
#include "components/LevelTime.h"
#include "components/NamedColors.h"
#include "components/ui/ColorConvert.h"
#include "components/ui/TLevelGraph.h"
#include "shell/ui/ModalRunner.h"
#include "analysis/ui/TFormStartCheck.h"
#include "components/ui/DataGrid.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "shell/Session.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPieSeries>
#include <QRadioButton>
#include <QDateEdit>
#include <QLineSeries>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Finds a chart's series by comparing its object name with a dataset field name such as FaktStart.
// It returns nullptr when no series has that name, and callers dereference the result at once, so
// the field must be plotted. The cast assumes such a series is a QLineSeries.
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
    // Works on m_startCheck as the previous slot left it, after the single-branch computation. Qt
    // Test runs slots in declaration order, so this slot must stay after that one.
    void chartLookAndPrinting();
    void macroExpertReloads();
    void macroExpertSourceDialog();
    void macroExpertIncomeGraphFollowsTicks();

private:
    // Name of the database that initTestCase fills by cloning the demo one.
    QString m_db = QStringLiteral("qt_an_windows");
    Connection m_connection;
    Session m_session;
    // Only plants whose OFF_FLAG is not 'True', ordered by NPP and SENDPREFIX. The start-check
    // window makes one filter combo item per row, after its all-plants item.
    std::unique_ptr<DataSet> m_plants;
    std::unique_ptr<TFormStartCheck> m_startCheck;
    // Holds the printed PDF; QTemporaryDir removes the directory when the test object is
    // destroyed.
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
    // Kept in a member rather than a local so that chartLookAndPrinting can work on the computed
    // window.
    m_startCheck = std::make_unique<TFormStartCheck>(m_connection, m_session, *m_plants);
    TFormStartCheck &form = *m_startCheck;
    // prepare() has to run before the lookups. It fills the plant combo and sets the default
    // dates, with the start on the first day of a month.
    form.prepare();
    auto *combo = form.findChild<QComboBox *>("ComboBoxPlantFilter");
    // Item 0 is the all-plants entry, whose filter prefix is empty; each later item matches one
    // row of m_plants.
    QCOMPARE(combo->count(), m_plants->rowCount() + 1);
    QCOMPARE(combo->itemText(0), m_session.settings.AllPlantsStr);
    QCOMPARE(form.PlantFilterPrefixes().first(), QString());
    QCOMPARE(form.findChild<QDateEdit *>("DateTimePickerStart")->date().day(), 1);
    QVERIFY(!form.findChild<QTabWidget *>("PageControl1")->isTabVisible(2));

    // April to June 2006, 91 days of the demo data.
    form.findChild<QDateEdit *>("DateTimePickerStart")->setDate(QDate(2006, 4, 1));
    form.findChild<QDateEdit *>("DateTimePickerStop")->setDate(QDate(2006, 6, 30));
    form.show();
    form.findChild<QPushButton *>("ButCalcStartCheck")->click();
    QVERIFY(messages.shown.isEmpty());
    DataSet *graph = form.ClientDataSetGraph();
    QVERIFY(graph->rowCount() > 40);
    // With the all-plants entry the rows carry an empty PlantPrefix. CalcStart is derived from the
    // row before, so row 0 has none and row 1 does.
    QCOMPARE(graph->value(0, "PlantPrefix").toString(), QString());
    QVERIFY(graph->value(0, "CalcStart").isNull());
    QVERIFY(!graph->value(1, "CalcStart").isNull());

    // The footer sums the differences; the charts hold one point per row (none for an empty value).
    double delta = 0;
    // A null Delta converts to 0 here, so empty rows add nothing to the sum the footer is compared
    // with.
    for (int r = 0; r < graph->rowCount(); ++r)
        delta += graph->value(r, "Delta").toDouble();
    QCOMPARE(form.DBGridEh1()->footerValue("Delta").toDouble(), delta);
    QCOMPARE(series(form.chart(0), "FaktStart")->count(), graph->rowCount());
    // One point fewer than the rows, because row 0's CalcStart is null.
    QCOMPARE(series(form.chart(0), "CalcStart")->count(), graph->rowCount() - 1);
    // The x value of a chart point is the row's CheckDate at local midnight, in milliseconds since
    // the epoch.
    QCOMPARE(series(form.chart(2), "IncomeSum")->at(0).x(),
             double(graph->value(0, "CheckDate").toDate().startOfDay().toMSecsSinceEpoch()));
    QCOMPARE(form.chart(0)->chart()->title(), m_session.settings.AllPlantsStr);

    // A fixed size, so the saved screenshots can be compared from run to run.
    form.resize(1100, 650);
    form.grab().save(QDir::temp().filePath("formstartcheck_grid.png"));
    form.findChild<QTabWidget *>("PageControl1")->setCurrentIndex(1);
    form.grab().save(QDir::temp().filePath("formstartcheck_chart.png"));

    // One branch: its code on every row.
    combo->setCurrentIndex(1);
    // Combo item 1 is the first plant. Its prefix is at index 1 of PlantFilterPrefixes, since
    // index 0 belongs to the all-plants item.
    form.findChild<QPushButton *>("ButCalcStartCheck")->click();
    QCOMPARE(form.CheckPlantPrefix(), form.PlantFilterPrefixes().at(1));
    QVERIFY(graph->rowCount() > 0);
    QCOMPARE(graph->value(0, "PlantPrefix").toString(), form.CheckPlantPrefix());

    // A later opening shows the login's rows of the last computation.
    TFormStartCheck again(m_connection, m_session, *m_plants);
    // Without a click, prepare() loads the rows stored for this login, so the counts match the
    // single-branch run above.
    again.prepare();
    QCOMPARE(again.ClientDataSetGraph()->rowCount(), graph->rowCount());
    QCOMPARE(series(again.chart(0), "FaktStart")->count(), graph->rowCount());
}

void TestAnalysisWindows::chartLookAndPrinting()
{
    TFormStartCheck &form = *m_startCheck;
    auto *pages = form.findChild<QTabWidget *>("PageControl1");
    pages->setCurrentIndex(0);
    // Page 0 shows the table, so there is no active chart and the 3D command does nothing.
    QVERIFY(!form.activeChart());
    form.Cmd3DLookClick(); // nothing on the data page
    // Page 3 shows chart(2): page indexes run one ahead of chart indexes.
    pages->setCurrentIndex(3);
    QCOMPARE(form.activeChart(), form.chart(2));
    // The look changes only on the active chart; chart(0) stays flat.
    form.Cmd3DLookClick();
    QVERIFY(DynamicsCharts::is3D(*form.chart(2)));
    QVERIFY(!DynamicsCharts::is3D(*form.chart(0)));
    form.grab().save(QDir::temp().filePath("formstartcheck_3d.png"));
    form.CmdStdLookClick();
    QVERIFY(!DynamicsCharts::is3D(*form.chart(2)));

    // The printer starts in portrait. printLandscape has to put the orientation back, which the
    // check after it confirms.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = m_dir.filePath("chart.pdf");
    printer.setOutputFileName(file);
    printer.setPageOrientation(QPageLayout::Portrait);
    QVERIFY(ChartPrint::printLandscape(*form.chart(2), printer));
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
    // Over 1000 bytes shows that the chart was drawn into the PDF, not just an empty page.
    QVERIFY(QFileInfo(file).size() > 1000);
}

void TestAnalysisWindows::macroExpertReloads()
{
    TFormMacroExpert form(m_connection, m_session);
    form.resize(1100, 650);
    form.show();
    form.setInterval(QDate(2006, 5, 1), QDate(2006, 5, 31));
    form.ReloadAnalysis();
    TLevelGraph *graph = form.LevelGraph1();
    // One bucket per day, 86400 seconds. The 30-day span of May gives a label every 5 days, as in
    // the interval cases of the cash-flow test.
    QCOMPARE(graph->SecondStep(), 86400);
    QCOMPARE(graph->XLabelStep(), 5.0);
    QCOMPARE(graph->ScaleXFormat(), QString("dd.mm"));
    // May 2 is index 1 of the days returned for an interval that starts on May 1.
    const TDateTime may2 = ToTDateTime(QDate(2006, 5, 2).startOfDay());
    const auto days = form.analysis().movement(form.SourceFilter(), QDate(2006, 5, 1), QDate(2006, 5, 31), false);
    // Graph 0 holds the credit, graph 1 the debit and graph 2 their difference, all taken from the
    // same non-cumulative movement.
    QCOMPARE(graph->GetPoint(0, may2), days.at(1).kredit);
    QCOMPARE(graph->GetPoint(1, may2), days.at(1).debit);
    QCOMPARE(graph->GetPoint(2, may2), days.at(1).kredit - days.at(1).debit);
    // A non-zero credit makes sure the point comparisons are not all between zeros.
    QVERIFY(days.at(1).kredit > 0);
    QCOMPARE(graph->GraphPen(1).color(), ToQColor(clRed));

    // The pie: one slice per branch with income, the total in the title.
    QVERIFY(form.Series1()->count() > 3);
    // Only the fixed part of the title is checked, because the total in it depends on the demo
    // data.
    QVERIFY(form.DBChartIncome()->chart()->title().contains("Общая сумма поступлений составляет"));
    QVERIFY(form.Series1()->slices().first()->isExploded());
    QCOMPARE(form.BranchOkpoList().first(), QString("X"));
    form.grab().save(QDir::temp().filePath("macroexpert_movement.png"));
    form.findChild<QTabWidget *>("PageControl1")->setCurrentIndex(2);
    form.grab().save(QDir::temp().filePath("macroexpert_pie.png"));

    // Without the expense graph the red graph stays empty; 104 days label every 15 days.
    form.findChild<QCheckBox *>("CheckBoxExpens")->setChecked(false);
    // From March 1 to June 13 is 104 days: 31 + 30 + 31 + 12. That is the longest span the
    // interval setup accepts, with a label every 15 days.
    form.setInterval(QDate(2006, 3, 1), QDate(2006, 6, 13));
    form.ReloadAnalysis();
    QCOMPARE(graph->XLabelStep(), 15.0);
    const TDateTime mar2 = ToTDateTime(QDate(2006, 3, 2).startOfDay());
    // With the expense box cleared, the credit graph still has values while the debit graph gets
    // none.
    QVERIFY(graph->GetPoint(0, mar2) > 0);
    QVERIFY(!(graph->GetPoint(1, mar2) > 0));

    // Running totals: the point of a day adds up the days before it.
    form.findChild<QCheckBox *>("CheckBoxIntegralMode")->setChecked(true);
    // The integral mode takes effect only on the next ReloadAnalysis.
    form.ReloadAnalysis();
    const auto running = form.analysis().movement(form.SourceFilter(), QDate(2006, 3, 1), QDate(2006, 6, 13), true);
    // April 10 is index 40 counted from March 1: the 31 days of March, then 9 more.
    QCOMPARE(graph->GetPoint(0, ToTDateTime(QDate(2006, 4, 10).startOfDay())), running.at(40).kredit);
    QVERIFY(running.at(40).kredit > running.at(10).kredit);
}

void TestAnalysisWindows::macroExpertSourceDialog()
{
    ScriptedMessages messages;
    TFormMacroExpert form(m_connection, m_session);
    // The source dialog belongs to the form and exists before it is shown.
    TFormExpertSource *source = form.FormExpertSource();
    source->show();
    auto *plants = source->findChild<QListWidget *>("CheckListBoxPlants");
    QVERIFY(plants->count() > 3);
    // The branch list stays disabled until the branch radio button is chosen, and it never lists
    // the head company's own code.
    QVERIFY(!plants->isEnabled());
    for (int i = 0; i < plants->count(); ++i)
        QVERIFY(!plants->item(i)->text().contains(m_session.settings.MainOKPO));
    source->findChild<QRadioButton *>("RadioButtonOAO")->click();
    QVERIFY(plants->isEnabled());
    // With no branch ticked, Set shows exactly this message and keeps the dialog open.
    source->ButSetClick();
    QCOMPARE(messages.texts(), QStringList{"Не выбран ни один филиал."});
    QVERIFY(source->isVisible());
    plants->item(0)->setCheckState(Qt::Checked);

    // Replaces the modal run. For the source dialog it presses Set and returns whatever result
    // that leaves; any other dialog is rejected at once.
    ModalRunner::setHook([&](QDialog &dialog) {
        if (&dialog != source)
            return int(QDialog::Rejected);
        source->ButSetClick();
        return dialog.result();
    });
    // The result starts as Rejected, so LabelInfoClick sees an accepted dialog only if ButSetClick
    // accepted it.
    source->setResult(QDialog::Rejected);
    form.setInterval(QDate(2006, 5, 1), QDate(2006, 5, 31));
    form.LabelInfoClick();
    // Cleared because the hook captures this slot's locals by reference.
    ModalRunner::setHook(nullptr);
    // The branch name is the item text before its first bracket, trimmed; for example, "Alpha (
    // 111 ) " gives "Alpha".
    const QString name = plants->item(0)->text().section('(', 0, 0).trimmed();
    QCOMPARE(form.findChild<QLabel *>("LabelInfo")->text(), "Движение денежных средств (филиалы: " + name + ")");
    QVERIFY(form.SourceFilter().contains("AgentOKPO = '"));
    QCOMPARE(form.findChild<QLabel *>("LabelInterval")->text(), QString("за интервал с 01.05.2006 по 31.05.2006"));
}

void TestAnalysisWindows::macroExpertIncomeGraphFollowsTicks()
{
    TFormMacroExpert form(m_connection, m_session);
    form.resize(1100, 650);
    form.show();
    form.setInterval(QDate(2006, 5, 1), QDate(2006, 5, 31));
    form.ReloadAnalysis();
    auto *list = form.findChild<QListWidget *>("CheckListBoxGraphList");
    QVERIFY(list->count() > 5);
    // No item is ticked after the first reload.
    QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
    form.ButGraphSelectNoneClick();
    // Items 2 and 5 become graphs 0 and 1. Their text takes the colour of their graph: red for
    // graph 0, navy for graph 1. Unticked items stay black.
    list->item(2)->setCheckState(Qt::Checked);
    list->item(5)->setCheckState(Qt::Checked);
    QCOMPARE(list->item(2)->foreground().color(), ToQColor(clRed));
    QCOMPARE(list->item(5)->foreground().color(), ToQColor(clNavy));
    QCOMPARE(list->item(3)->foreground().color(), QColor(Qt::black));
    // Ticks take effect on the next reload.
    form.ReloadAnalysis();
    TLevelGraph *graph = form.LevelGraphIncome();
    QCOMPARE(graph->GraphCount(), 2);
    const auto days = form.analysis().incomeGraph(QDate(2006, 5, 1), QDate(2006, 5, 31));
    // May 20 is index 19 of the days returned for May.
    const TDateTime may20 = ToTDateTime(QDate(2006, 5, 20).startOfDay());
    // Item i of the list matches entry i of BranchOkpoList, which keys the income of each day.
    QCOMPARE(graph->GetPoint(0, may20), days.at(19).byOkpo.value(form.BranchOkpoList().at(2)));
    QCOMPARE(graph->GetPoint(1, may20), days.at(19).byOkpo.value(form.BranchOkpoList().at(5)));

    // Ticking item 0 adds the total as graph 0. The other graphs move up by one, so item 2 becomes
    // graph 1 and turns navy, and item 5 becomes graph 2.
    list->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(list->item(2)->foreground().color(), ToQColor(clNavy));
    form.ReloadAnalysis();
    QCOMPARE(graph->GraphCount(), 3);
    QCOMPARE(graph->GetPoint(0, may20), days.at(19).total);
    QCOMPARE(graph->GetPoint(2, may20), days.at(19).byOkpo.value(form.BranchOkpoList().at(5)));
    form.findChild<QTabWidget *>("PageControl1")->setCurrentIndex(1);
    form.grab().save(QDir::temp().filePath("macroexpert_income.png"));
}

QTEST_MAIN(TestAnalysisWindows)
#include "tst_analysiswindows.moc"
