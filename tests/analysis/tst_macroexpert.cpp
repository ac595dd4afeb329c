/*
 * Tests the cash-flow analysis window on a clone of the demo database in which one branch short
 * name holds markup. The tests check that the income pie counts each branch's transfers to the
 * head company once, and that the pie legend lists each slice's value and name inside the chart
 * without overlap at two widths. They also check that an interval the form refuses leaves every
 * shown text and graph point as it was, and that clicks made while a reload lets events run are
 * dropped. Dialogs are answered through the ModalRunner hook and messages are captured by
 * ScriptedMessages. Each test sets the hook back to null, so later tests open no scripted dialogs.
 */
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "analysis/ui/PieLegend.h"
#include "analysis/ui/TFormMacroExpert.h"
#include "components/LevelTime.h"
#include "components/ui/ShownText.h"
#include "components/ui/TLevelGraph.h"
#include "data/ComputationGuard.h"
#include "data/Connection.h"
#include "data/FormatFloat.h"
#include "shell/Session.h"
#include "shell/ui/ModalRunner.h"
#include "shell/ui/TFormBudgetInterval.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {
const QDate MayStart(2006, 5, 1);
const QDate MayStop(2006, 5, 31);

// Gives the day's midnight as a TDateTime, the form GetPoint takes for a day.
TDateTime dayTime(const QDate &day)
{
    return ToTDateTime(day.startOfDay());
}
} // namespace

// The cash-flow analysis window on a copy of the demo database: what a reload shows, and what it
// does with clicks and intervals it cannot take.
class TestMacroExpert : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pieCountsEachTransferOnce();
    void pieLegendShowsEachValue_data();
    void pieLegendShowsEachValue();
    void refusedIntervalKeepsTheShownOne_data();
    void refusedIntervalKeepsTheShownOne();
    void clicksDuringAReloadAreIgnored();

private:
    QString m_db = QStringLiteral("qt_an_macro");
    Connection m_connection;
    Session m_session;
    QStringList m_names; // short names of the branches
};

void TestMacroExpert::initTestCase()
{
    TestDb::cloneDemo(m_db);
    TestDb::connect(m_connection, m_db);
    m_session.UserName = QStringLiteral("qt_an_macro");
    m_session.AccessLevel = 10;
    // One branch is named with markup: the chart shows it as written.
    m_connection.execute("update plantlist set ShortName = '<b>Луганский</b> & Co' where ShortName like 'Луганский%'");
    // All short names are read, including plants switched off, and are used below to find which
    // name a slice label begins with.
    for (const auto &row : m_connection.fetch("select ShortName from plantlist").rows)
        m_names << row.value(0).toString();
}

void TestMacroExpert::pieCountsEachTransferOnce()
{
    // Every payment of a branch to the head company stands on both statements of the demo: the
    // head company's credits from the branch are the branch's income.
    TFormMacroExpert form(m_connection, m_session);
    form.setInterval(MayStart, MayStop);
    form.ReloadAnalysis();
    const QString main = m_session.settings.MainOKPO;
    // The query sums PlusSum per agent on the head company's account for May, leaving out the head
    // company itself and plants switched off. It counts from one side only, so a transfer also
    // counted from the branch's statement would show up as a mismatch.
    const auto received = m_connection.fetch(
        "select AgentOKPO, sum(PlusSum) from bankpayreg where AccountOKPO = " + main + " and AgentOKPO <> " + main
        + " and AgentOKPO in (select OKPO from plantlist where OFF_FLAG = 'False')"
          " and PayDate between '2006-05-01' and '2006-05-31' group by AgentOKPO");
    QHash<QString, double> expected;
    double total = 0;
    for (const auto &row : received.rows) {
        expected.insert(row.value(0).toString(), row.value(1).toDouble());
        total += row.value(1).toDouble();
    }
    // Requires more than three paying branches, so that the comparison covers several slices.
    QVERIFY(expected.size() > 3);
    const auto slices = form.analysis().incomeChart(form.BranchOkpoList().mid(1), MayStart, MayStop);
    QCOMPARE(slices.size(), expected.size());
    for (const auto &slice : slices)
        QCOMPARE(qRound64(slice.incSum * 100), qRound64(expected.value(slice.okpo) * 100));
    double shown = 0;
    for (QPieSlice *slice : form.Series1()->slices())
        shown += slice->value();
    QCOMPARE(qRound64(shown * 100), qRound64(total * 100));
    // The title must end with the grand total in the same grouped format.
    QVERIFY(form.DBChartIncome()->chart()->title().endsWith(FormatFloat("### ### ### ##0.00", total)));
}

void TestMacroExpert::pieLegendShowsEachValue_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("1200 pixels") << 1200;
    QTest::newRow("800 pixels") << 800;
}

void TestMacroExpert::pieLegendShowsEachValue()
{
    QFETCH(int, width);
    TFormMacroExpert form(m_connection, m_session);
    // The window is sized, shown and switched to the pie tab before the reload, so the legend is
    // laid out at this width; processEvents lets pending events run before the rectangles are
    // read.
    form.resize(width, 650);
    form.show();
    form.findChild<QTabWidget *>("PageControl1")->setCurrentIndex(2);
    form.setInterval(MayStart, MayStop);
    form.ReloadAnalysis();
    QApplication::processEvents();
    form.grab().save(QDir::temp().filePath(QString("macroexpert_pie_%1.png").arg(width)));

    // Each entry: the value as " ## ### ###" shows it, then the branch's name as written.
    QStringList expected;
    for (QPieSlice *slice : form.Series1()->slices()) {
        // Slice labels begin with the escaped name followed by a blank, while the expected legend
        // texts use the raw name.
        const auto found = std::find_if(m_names.begin(), m_names.end(), [&](const QString &name) {
            return slice->label().startsWith(ShownText::chartText(name) + " ");
        });
        QVERIFY(found != m_names.end());
        // A zero has no digits in that format: the name alone.
        const QString value = FormatFloat(" ## ### ###", slice->value()).trimmed();
        expected << (value.isEmpty() ? *found : value + " " + *found);
    }
    QVERIFY(expected.size() > 5);
    // Pins one entry: the marked-up branch, written raw after its value.
    QVERIFY(expected.contains("1 567 000 <b>Луганский</b> & Co"));
    const PieLegend *legend = form.IncomeLegend();
    QCOMPARE(legend->texts(), expected);

    // Every text whole inside the chart, under the pie, and none over another.
    QChart *chart = form.DBChartIncome()->chart();
    // The legend rectangles are compared against the chart's own size taken from the origin.
    const QRectF bounds(QPointF(0, 0), chart->size());
    const QVector<QRectF> rects = legend->textRects();
    for (int i = 0; i < rects.size(); ++i) {
        QVERIFY2(bounds.contains(rects.at(i)), qPrintable(expected.at(i)));
        // Each text must lie below the bottom of the plot area, so no text covers the pie.
        QVERIFY(rects.at(i).top() >= chart->plotArea().bottom());
        for (int j = 0; j < i; ++j)
            QVERIFY(!rects.at(i).intersects(rects.at(j)));
    }
}

void TestMacroExpert::refusedIntervalKeepsTheShownOne_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("stop");
    // Three intervals the form refuses: a single day, a stop 105 days after the start, and a stop
    // before the start.
    QTest::newRow("a single day") << QDate(2006, 6, 10) << QDate(2006, 6, 10);
    QTest::newRow("105 days") << QDate(2006, 3, 1) << QDate(2006, 6, 14);
    QTest::newRow("stop before start") << QDate(2006, 6, 10) << QDate(2006, 6, 1);
}

void TestMacroExpert::refusedIntervalKeepsTheShownOne()
{
    QFETCH(QDate, start);
    QFETCH(QDate, stop);
    ScriptedMessages messages;
    TFormMacroExpert form(m_connection, m_session);
    form.resize(1100, 650);
    form.setInterval(MayStart, MayStop);
    // Records the caption, title, info text, graph range and the May 10 points after a good May
    // reload; point > 0 makes it meaningful that these values stay unchanged later.
    form.ReloadAnalysis();
    auto *label = form.findChild<QLabel *>("LabelInterval");
    const QString caption = label->text();
    const QString title = form.DBChartIncome()->chart()->title();
    const QString info = form.findChild<QLabel *>("LabelIncomeGraphInfo")->text();
    TLevelGraph *graph = form.LevelGraph1();
    const TDateTime may10 = dayTime(QDate(2006, 5, 10));
    const double point = graph->GetPoint(0, may10);
    const double income = form.LevelGraphIncome()->GetPoint(0, may10);
    const TDateTime graphStart = graph->StartTime();
    const TDateTime graphStop = graph->StopTime();
    QVERIFY(point > 0);
    QCOMPARE(messages.texts(), QStringList());

    // Chosen in the interval dialog.
    ModalRunner::setHook([&](QDialog &dialog) {
        static_cast<TFormBudgetInterval &>(dialog).setInterval(start, stop);
        return int(QDialog::Accepted);
    });
    // The same interval is tried on two paths, through the dialog and set directly then reloaded;
    // each path must show RefusedIntervalText once, which gives two messages.
    form.LabelIntervalClick();
    ModalRunner::setHook(nullptr);
    // Set directly and reloaded.
    form.setInterval(start, stop);
    form.ReloadAnalysis();

    QCOMPARE(messages.texts(), (QStringList{TFormMacroExpert::RefusedIntervalText, TFormMacroExpert::RefusedIntervalText}));
    QCOMPARE(messages.shown.first().caption, QString("Ошибка"));
    QCOMPARE(messages.shown.first().icon, MessageService::Icon::Error);
    QVERIFY(TFormMacroExpert::RefusedIntervalText.endsWith('.'));
    // Although setInterval was given the refused dates directly, the form's interval reads May
    // again afterwards.
    QCOMPARE(form.IntervalStart(), MayStart);
    QCOMPARE(form.IntervalStop(), MayStop);
    QCOMPARE(label->text(), caption);
    QCOMPARE(form.DBChartIncome()->chart()->title(), title);
    QCOMPARE(form.findChild<QLabel *>("LabelIncomeGraphInfo")->text(), info);
    QCOMPARE(graph->StartTime(), graphStart);
    QCOMPARE(graph->StopTime(), graphStop);
    QCOMPARE(graph->GetPoint(0, may10), point);
    QCOMPARE(form.LevelGraphIncome()->GetPoint(0, may10), income);
}

void TestMacroExpert::clicksDuringAReloadAreIgnored()
{
    ScriptedMessages messages;
    TFormMacroExpert form(m_connection, m_session);
    form.show();
    form.setInterval(MayStart, MayStop);
    form.ReloadAnalysis();
    // Counting starts after a first full reload, so oneRun is the statement count of a single
    // reload that serves as the baseline.
    form.analysis().resetStatementCount();
    form.ReloadAnalysis();
    const int oneRun = form.analysis().statementCount();

    // The reload lets events run; the user clicks the reload button, a check box, the interval
    // and the source from inside it.
    auto *reload = form.findChild<QPushButton *>("ButReload");
    bool fired = false;
    bool disabled = false;
    bool running = false;
    int dialogs = 0;
    // Counts any dialog opened during the reload; if the interval dialog were opened, it would
    // choose April, so the interval check below would catch the change.
    ModalRunner::setHook([&](QDialog &dialog) {
        ++dialogs;
        if (auto *interval = qobject_cast<TFormBudgetInterval *>(&dialog))
            interval->setInterval(QDate(2006, 4, 1), QDate(2006, 4, 30));
        return int(QDialog::Accepted);
    });
    // A zero-delay timer fires while the reload lets events run. It records whether the controls
    // are disabled and whether the guard is active, then tries every entry point again.
    QTimer::singleShot(0, &form, [&] {
        fired = true;
        disabled = !reload->isEnabled() && !form.findChild<QCheckBox *>("CheckBoxDelta")->isEnabled();
        running = ComputationGuard::anyRunning();
        reload->click();
        form.findChild<QCheckBox *>("CheckBoxDelta")->click();
        form.ReloadAnalysis();
        form.LabelIntervalClick();
        form.LabelInfoClick();
    });
    // Any nested reload that ran would add statements beyond oneRun.
    form.analysis().resetStatementCount();
    form.ReloadAnalysis();
    ModalRunner::setHook(nullptr);

    QVERIFY(fired);
    QVERIFY(disabled);
    QVERIFY(running);
    QCOMPARE(dialogs, 0);
    QCOMPARE(form.analysis().statementCount(), oneRun);
    QCOMPARE(messages.texts(), QStringList());
    QVERIFY(reload->isEnabled());
    QVERIFY(!ComputationGuard::anyRunning());
    QCOMPARE(form.IntervalStart(), MayStart);
    QCOMPARE(form.findChild<QLabel *>("LabelInterval")->text(), QString("за интервал с 01.05.2006 по 31.05.2006"));
    QVERIFY(form.findChild<QCheckBox *>("CheckBoxDelta")->isChecked());
    const auto days = form.analysis().movement(form.SourceFilter(), MayStart, MayStop, false);
    QCOMPARE(form.LevelGraph1()->GetPoint(2, dayTime(QDate(2006, 5, 2))), days.at(1).delta);
}

QTEST_MAIN(TestMacroExpert)
#include "tst_macroexpert.moc"
