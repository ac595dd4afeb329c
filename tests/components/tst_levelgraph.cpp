/*
 * Drives the TLevelGraph chart control, which plots values in one-minute buckets between a start
 * and a stop time into an off-screen picture, BufferBitmap. Most tests build a shown graph with
 * plainGraph, add points, call UpdateChanges and paint at once. They then read pixels at positions
 * from the graph's own mapping (IndexToScreenX, YToScreen, TimeToScreenX), so the checks follow
 * any change of layout. NeedRecalc tells whether the next paint recomputes the picture, and the
 * tests check which setters set it. Other tests cover the cursor under keys and mouse, the
 * OnChange and OnMouseDown signals, refused values, pens kept in an ini file, demo data and a
 * paint fault.
 */
#include "ScriptedMessages.h"
#include "components/NamedColors.h"
#include "components/ui/ColorConvert.h"
#include "components/ui/TLevelGraph.h"
#include "data/IniFile.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {
// A graph whose cursor painting fails once.
class FailingGraph : public TLevelGraph
{
public:
    // How many of the next PaintCursor calls throw; each throw uses one up.
    int failures = 1;
    // Throws while failures remain and draws the cursor normally afterwards, so a test can make
    // exactly one paint fail.
    void PaintCursor(QPainter &canvas) override
    {
        if (failures > 0) {
            --failures;
            throw std::runtime_error("paint fault");
        }
        TLevelGraph::PaintCursor(canvas);
    }
};
} // namespace

// The level graph control: its properties, the picture it paints, the cursor under keys and
// mouse, and the pens in the ini file.
class TestLevelGraph : public QObject
{
    Q_OBJECT
private slots:
    // Test mode redirects QStandardPaths to test folders, so noIniNameNoFile leaves the real
    // configuration folder alone.
    void initTestCase();
    void initialValues();
    void settersRedrawWhereTheyShould_data();
    void settersRedrawWhereTheyShould();
    void graphPenIndexOutsideAddressesCurrentGraph();
    void refusedAndReadOnlyValues();
    void pictureOnlyRecomputedWhenNeeded();
    void autoLimitsSettleOnPaint();
    void gapsBetweenRuns();
    void alarmSegmentColour();
    void twoValueBucketIsAVerticalStroke();
    void markerLinesFollowTheCursor();
    void multiScaleMode();
    void labelsAndExport();
    void arrowKeys();
    void rightArrowAtStopTime();
    void leftClickSetsCursorTime();
    void rightClickGoesToHandler();
    void penIniRoundTrip();
    void noIniNameNoFile();
    void demoData();
    void paintFaultIsSwallowed();

private:
    // The fixed start of every test interval, in TDateTime units.
    static constexpr TDateTime Start = 45000.0;
    // TDateTime counts days, so n minutes are n × 60 seconds divided by SecondsPerDay.
    static TDateTime minute(double n) { return Start + n * 60 / SecondsPerDay; }
    // A shown 400 × 100 graph over one hour of one-minute buckets, values 0..100, no scales.
    std::unique_ptr<TLevelGraph> plainGraph();
    static QImage paint(TLevelGraph &g);
    // Reads the off-screen picture, not what is on the screen.
    static QColor at(const TLevelGraph &g, int x, int y) { return g.BufferBitmap().pixelColor(x, y); }
    // Bucket index to screen x, cut to an int.
    static int xOf(const TLevelGraph &g, double bucket) { return int(g.IndexToScreenX(bucket)); }
    // Value to screen y; larger values lie higher, at smaller y.
    static int yOf(const TLevelGraph &g, double value) { return int(g.YToScreen(value)); }
};

void TestLevelGraph::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

std::unique_ptr<TLevelGraph> TestLevelGraph::plainGraph()
{
    auto g = std::make_unique<TLevelGraph>();
    g->setObjectName("LevelGraph1");
    g->setStartTime(Start);
    g->setStopTime(minute(60));
    g->setYMin(0);
    g->setYMax(100);
    g->setShowScaleX(false);
    g->setShowScaleY(false);
    g->setGraphPen(0, SolidPen(clBlue));
    g->show();
    // A window that is not exposed only warns here rather than failing.
    if (!QTest::qWaitForWindowExposed(g.get()))
        qWarning("graph window not exposed");
    // CalcRegion sets up the scale mapping, so xOf and yOf are valid before the first paint.
    g->CalcRegion();
    return g;
}

QImage TestLevelGraph::paint(TLevelGraph &g)
{
    // repaint paints at once, so the buffer is current when it is returned.
    g.repaint();
    return g.BufferBitmap();
}

void TestLevelGraph::initialValues()
{
    TLevelGraph g;
    QCOMPARE(g.size(), QSize(400, 100));
    QCOMPARE(g.BackColor(), clSilver);
    QCOMPARE(g.GraphBackColor(), clWhite);
    QCOMPARE(g.GraphTop(), 10);
    QCOMPARE(g.GraphLeft(), 30);
    QCOMPARE(g.GraphSubWidth(), 30);
    QCOMPARE(g.GraphSubHeight(), 15);
    QCOMPARE(g.GraphCount(), 1);
    QVERIFY(g.ShowScaleX() && g.ShowScaleY() && g.EnablePresentArray());
    QVERIFY(g.AutoYScaleFormat() && g.AutoXScaleFormat());
    QVERIFY(!g.ShowCursor() && !g.AutoYMin() && !g.AutoYMax() && !g.DemoData());
    QCOMPARE(g.SecondStep(), 60);
    // The default data step is one minute, expressed in days.
    QCOMPARE(g.DataStep(), 60 / SecondsPerDay);
    QCOMPARE(g.ArraySize(), 1000);
    QCOMPARE(g.ScaleXFormat(), QString("hh:mm"));
    QCOMPARE(g.ScaleYFormat(), QString("###%"));
    QCOMPARE(g.AlarmColor(), clRed);
    QCOMPARE(g.BestNetLineCount(), 4);
    QCOMPARE(g.CursorType(), mv_cursor_VLine);
    QCOMPARE(g.IntervalPointCount(), 0);
    QVERIFY(g.NeedRecalc());
    // No interval yet: points are refused.
    g.AddPoint(0, 1.0, 5);
    // GetPoint gives -1 for a bucket that holds nothing.
    QCOMPARE(g.GetPoint(0, 0), -1.0);
}

void TestLevelGraph::settersRedrawWhereTheyShould_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<bool>("redraws");
    // Each row pairs a property with whether a changed value must set NeedRecalc.
    const QList<QPair<QString, bool>> rows{
        {"GraphTop", true},       {"YMax", true},         {"CursorTime", true},  {"SecondStep", true},
        {"DataStep", true},       {"AlarmColor", true},   {"ShowLegend", true},  {"LegendStrings", true},
        {"StartTime", false},     {"StopTime", false},    {"AutoYMax", false},   {"MinDeltaY", false},
        {"MultiScaleMode", false}, {"ShowSecondNet", false}, {"CurrentGraph", false}};
    for (const auto &row : rows)
        QTest::newRow(qPrintable(row.first)) << row.first << row.second;
}

void TestLevelGraph::settersRedrawWhereTheyShould()
{
    QFETCH(QString, property);
    QFETCH(bool, redraws);
    auto g = plainGraph();
    // The first paint clears NeedRecalc, so the flag checked later comes only from the setter.
    paint(*g);
    QVERIFY(!g->NeedRecalc());
    // Each lambda sets either the current value (same) or a different one.
    const QHash<QString, std::function<void(bool)>> setters{
        {"GraphTop", [&](bool same) { g->setGraphTop(same ? g->GraphTop() : 12); }},
        {"YMax", [&](bool same) { g->setYMax(same ? g->YMax() : 120); }},
        {"CursorTime", [&](bool same) { g->setCursorTime(same ? g->CursorTime() : minute(3)); }},
        {"SecondStep", [&](bool same) { g->setSecondStep(same ? g->SecondStep() : 30); }},
        {"DataStep", [&](bool same) { g->setDataStep(same ? g->DataStep() : 0.5); }},
        {"AlarmColor", [&](bool same) { g->setAlarmColor(same ? g->AlarmColor() : clFuchsia); }},
        {"ShowLegend", [&](bool same) { g->setShowLegend(same ? g->ShowLegend() : true); }},
        {"LegendStrings", [&](bool) { g->setLegendStrings({"a"}); }},
        {"StartTime", [&](bool same) { g->setStartTime(same ? g->StartTime() : minute(1)); }},
        {"StopTime", [&](bool same) { g->setStopTime(same ? g->StopTime() : minute(70)); }},
        {"AutoYMax", [&](bool same) { g->setAutoYMax(same ? g->AutoYMax() : true); }},
        {"MinDeltaY", [&](bool same) { g->setMinDeltaY(same ? g->MinDeltaY() : 5); }},
        {"MultiScaleMode", [&](bool same) { g->setMultiScaleMode(same ? g->MultiScaleMode() : true); }},
        {"ShowSecondNet", [&](bool same) { g->setShowSecondNet(same ? g->ShowSecondNet() : true); }},
        {"CurrentGraph", [&](bool same) { g->setCurrentGraph(same ? g->CurrentGraph() : 3); }}};
    // value gives an empty std::function for an unknown name, so a misspelt row fails at the
    // QVERIFY.
    const auto set = setters.value(property);
    QVERIFY(set);
    // The same value again changes nothing (string lists always copy and redraw).
    set(true);
    QCOMPARE(g->NeedRecalc(), property == "LegendStrings");
    // Repainting clears the flag the LegendStrings row set before the real change.
    paint(*g);
    set(false);
    // Rows marked false, such as StartTime, leave NeedRecalc clear even for a new value.
    QCOMPARE(g->NeedRecalc(), redraws);
}

void TestLevelGraph::graphPenIndexOutsideAddressesCurrentGraph()
{
    TLevelGraph g;
    // An out-of-range index goes to the current graph: pen 20 is written as pen 3, and
    // GraphPen(-1) reads pen 3.
    g.setCurrentGraph(3);
    g.setGraphPen(20, SolidPen(clMaroon, 4));
    QCOMPARE(g.GraphPen(3).color(), ToQColor(clMaroon));
    QCOMPARE(g.GraphPen(3).width(), 4);
    QCOMPARE(g.GraphPen(-1).width(), 4);
    // Pen 0 keeps a default QPen.
    QCOMPARE(g.GraphPen(0).color(), QPen().color());
}

void TestLevelGraph::refusedAndReadOnlyValues()
{
    // ScriptedMessages collects the messages shown, so the test can read their text, caption and
    // icon.
    ScriptedMessages messages;
    TLevelGraph g;
    // ArraySize accepts 10 to 3000: 5 and 3001 are refused, each with an error message, and 3000
    // is taken.
    g.setArraySize(5);
    g.setArraySize(3001);
    QCOMPARE(g.ArraySize(), 1000);
    g.setArraySize(3000);
    QCOMPARE(g.ArraySize(), 3000);
    // Four read-only properties refuse writes; their warnings are numbered 1 to 4 and follow the
    // two errors, giving six messages.
    g.setIntervalSize(7);
    g.setIntervalPointCount(7);
    g.setDetectedYMin(7);
    g.setDetectedYMax(7);
    QCOMPARE(g.IntervalSize(), 0);
    QCOMPARE(g.IntervalPointCount(), 0);
    QCOMPARE(g.DetectedYMin(), 0.0);
    QCOMPARE(messages.shown.size(), 6);
    QCOMPARE(messages.shown[0].text, QString("Допускаются целые числа в диапазоне от 10 до 3000"));
    QCOMPARE(messages.shown[0].caption, QString("Ошибка"));
    QCOMPARE(messages.shown[0].icon, MessageService::Icon::Error);
    QCOMPARE(messages.shown[2].text, QString("Это поле только для чтения 1."));
    QCOMPARE(messages.shown[2].caption, QString("Справка"));
    QCOMPARE(messages.shown[2].icon, MessageService::Icon::Warning);
    QCOMPARE(messages.shown[5].text, QString("Это поле только для чтения 4."));
}

void TestLevelGraph::pictureOnlyRecomputedWhenNeeded()
{
    auto g = plainGraph();
    paint(*g);
    for (int i = 0; i < 10; ++i)
        g->AddPoint(0, minute(i), 50);
    // A repaint the window system asks for only copies the picture.
    paint(*g);
    const int y = yOf(*g, 50);
    QCOMPARE(at(*g, xOf(*g, 5), y), ToQColor(clWhite));
    // UpdateChanges marks the picture for recomputation, and the line appears on the next paint.
    g->UpdateChanges();
    paint(*g);
    QCOMPARE(at(*g, xOf(*g, 5), y), ToQColor(clBlue));
    // A new size recomputes too.
    g->resize(300, 100);
    paint(*g);
    QCOMPARE(g->BufferBitmap().size(), QSize(300, 100));
    // The region's right edge follows the new width.
    QCOMPARE(g->Scale().RegionRight, 270);
    QVERIFY(!g->NeedRecalc());
}

void TestLevelGraph::autoLimitsSettleOnPaint()
{
    auto g = plainGraph();
    g->setAutoYMin(true);
    g->setAutoYMax(true);
    g->setAutoYScale(true);
    g->AddPoint(0, minute(1), 0);
    g->AddPoint(0, minute(2), 1000);
    g->UpdateChanges();
    // Data from 0 to 1000 settle on limits -150 and 1150, a margin of 150 on each side. The label
    // step becomes 300 and an integer format replaces the percent format.
    paint(*g);
    QCOMPARE(g->YMin(), -150.0);
    QCOMPARE(g->YMax(), 1150.0);
    QCOMPARE(g->YLabelStep(), 300.0);
    QCOMPARE(g->ScaleYFormat(), QString("###0"));
    // The picture maps with the settled limits.
    QCOMPARE(g->Scale().PixelsPerY, g->Scale().RegionHeight / 1300);
}

void TestLevelGraph::gapsBetweenRuns()
{
    auto g = plainGraph();
    // Buckets 5, 6, 10 and 11 stay empty, splitting the points into runs of five, three and one.
    for (int i : {0, 1, 2, 3, 4, 7, 8, 9, 12})
        g->AddPoint(0, minute(i), 50);
    g->UpdateChanges();
    paint(*g);
    const int y = yOf(*g, 50);
    const QColor blue = ToQColor(clBlue);
    const QColor white = ToQColor(clWhite);
    // Two pixels right of a vertex lies inside a segment of the run.
    QCOMPARE(at(*g, xOf(*g, 1) + 2, y), blue);
    QCOMPARE(at(*g, xOf(*g, 8) + 2, y), blue);
    // Buckets 5 and 6 are empty: nothing between the runs.
    for (int x = xOf(*g, 4) + 1; x < xOf(*g, 7); ++x)
        QCOMPARE(at(*g, x, y), white);
    // Bucket 12 alone draws nothing.
    for (int x = xOf(*g, 10); x <= xOf(*g, 14); ++x)
        QCOMPARE(at(*g, x, y), white);
}

void TestLevelGraph::alarmSegmentColour()
{
    auto g = plainGraph();
    for (int i = 0; i < 6; ++i)
        g->AddPoint(0, minute(i), 50, i == 3);
    g->UpdateChanges();
    paint(*g);
    const int y = yOf(*g, 50);
    // Midpoints between buckets avoid the vertices, where segments of both colours meet.
    const int mid23 = (xOf(*g, 2) + xOf(*g, 3)) / 2;
    const int mid34 = (xOf(*g, 3) + xOf(*g, 4)) / 2;
    const int mid12 = (xOf(*g, 1) + xOf(*g, 2)) / 2;
    QCOMPARE(at(*g, mid23, y), ToQColor(clRed));  // the segment ending in the alarm bucket
    QCOMPARE(at(*g, mid34, y), ToQColor(clBlue)); // the next one is back in the graph's colour
    QCOMPARE(at(*g, mid12, y), ToQColor(clBlue));
}

void TestLevelGraph::twoValueBucketIsAVerticalStroke()
{
    auto g = plainGraph();
    g->AddPoint(0, minute(10), 50);
    // Two values in bucket 11 give it a minimum of 20 and a maximum of 80, drawn as a vertical
    // stroke between them.
    g->AddPoint(0, minute(11), 20);
    g->AddPoint(0, minute(11), 80);
    g->AddPoint(0, minute(12), 50);
    g->UpdateChanges();
    paint(*g);
    const int x = xOf(*g, 11);
    // y runs from yOf(80) down the screen to yOf(20), and every pixel of the stroke must be blue.
    for (int y = yOf(*g, 80); y <= yOf(*g, 20); ++y)
        QCOMPARE(at(*g, x, y), ToQColor(clBlue));
}

void TestLevelGraph::markerLinesFollowTheCursor()
{
    auto g = plainGraph();
    g->setWinLimitsPen(SolidPen(clGreen));
    g->setCursorPen(SolidPen(clFuchsia));
    g->setWinLeftLimit(minute(20));
    // The OK flag enables the limit marker at minute 20.
    g->setWinLeftLimitOK(true);
    g->setCursorTime(minute(40));
    paint(*g);
    const int marker = int(g->TimeToScreenX(minute(20)));
    const int cursor = int(g->TimeToScreenX(minute(40)));
    // With the cursor hidden the marker line is hidden too.
    QCOMPARE(at(*g, marker, 50), ToQColor(clWhite));
    QCOMPARE(at(*g, cursor, 50), ToQColor(clWhite));
    g->setShowCursor(true);
    paint(*g);
    QCOMPARE(at(*g, marker, 50), ToQColor(clGreen));
    QCOMPARE(at(*g, cursor, 50), ToQColor(clFuchsia));
    // The cursor line reaches up to the region's top row.
    QCOMPARE(at(*g, cursor, g->Scale().RegionTop), ToQColor(clFuchsia));
}

void TestLevelGraph::multiScaleMode()
{
    auto g = plainGraph();
    g->setMultiScaleMode(true);
    // In this mode graph 0 maps 1000..2000 onto the whole height, so 1500 lands where 50 lands on
    // the 0..100 scale.
    g->GraphValueMin()[0] = 1000;
    g->GraphValueMax()[0] = 2000;
    g->AddPoint(0, minute(1), 1500);
    g->AddPoint(0, minute(2), 1500);
    g->AddPoint(0, minute(2), 1900); // MaxValue is not drawn in this mode
    g->UpdateChanges();
    paint(*g);
    const int y = yOf(*g, 50);
    QCOMPARE(at(*g, (xOf(*g, 1) + xOf(*g, 2)) / 2, y), ToQColor(clBlue));
    // 1900 would sit at the height of 90, which stays white.
    QCOMPARE(at(*g, xOf(*g, 2), yOf(*g, 90)), ToQColor(clWhite));
}

void TestLevelGraph::labelsAndExport()
{
    auto g = plainGraph();
    g->resize(500, 160);
    g->setGraphSubHeight(25);
    g->setGraphLeft(50);
    g->setShowScaleX(true);
    g->setShowScaleY(true);
    g->setShowBorder(true);
    // One label every ten minutes, in day units.
    g->setXLabelStep(10 * 60 / SecondsPerDay);
    g->setYLabelStep(25);
    g->setScaleYFormat("###0");
    g->setLabelNetPen(SolidPen(clGray));
    g->setGraphCount(2);
    g->setGraphPen(1, SolidPen(clGreen, 2));
    g->setLegendStrings({"Приход", "Расход"});
    g->setShowLegend(true);
    g->setYScaleFontColor(clNavy);
    g->setMinXLabel(true);
    g->setMaxXLabel(true);
    g->setShowCursor(true);
    g->setCursorTime(minute(25));
    g->setCursorPen(SolidPen(clFuchsia));
    // Minutes 33 and 34 stay empty to make a gap, and minute 45 of graph 0 is an alarm.
    for (int i = 0; i < 60; ++i) {
        if (i == 33 || i == 34)
            continue;
        g->AddPoint(0, minute(i), 50 + 30 * std::sin(i / 6.0), i == 45);
        g->AddPoint(1, minute(i), 20 + i);
    }
    g->UpdateChanges();
    const QImage picture = paint(*g);
    // The picture is saved to the temp folder for a look by eye; nothing reads it back.
    picture.save(QDir::temp().filePath("levelgraph.png"));
    // Net lines at every ten minutes, under the labels.
    const int x10 = int(g->TimeToScreenX(minute(10)));
    QCOMPARE(at(*g, x10, g->Scale().RegionTop + 3), ToQColor(clGray));
    const int y25 = yOf(*g, 25) - 1;
    QCOMPARE(at(*g, g->Scale().RegionLeft + 3, y25), ToQColor(clGray));
    // Some text below the region and left of it.
    auto hasInk = [&](QRect r) {
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (at(*g, x, y) != ToQColor(clSilver))
                    return true;
        return false;
    };
    // One area lies below the region under the ten-minute line; the other lies left of the region
    // beside the line for 25.
    QVERIFY(hasInk(QRect(x10 - 10, g->Scale().RegionBottom + 3, 20, 10)));
    QVERIFY(hasInk(QRect(5, y25 - 4, 40, 8)));

    // An export renders at the given size and asks for a recomputation afterwards.
    g->ExportImage(800, 300, true);
    QCOMPARE(g->BufferBitmap().size(), QSize(800, 300));
    QVERIFY(g->NeedRecalc());
    // The export's corner is white, not the widget's silver BackColor.
    QCOMPARE(g->BufferBitmap().pixelColor(5, 5), QColor(Qt::white));
    g->BufferBitmap().save(QDir::temp().filePath("levelgraph-export.png"));
    paint(*g);
    QCOMPARE(g->BufferBitmap().size(), QSize(500, 160));
}

void TestLevelGraph::arrowKeys()
{
    auto g = plainGraph();
    g->setCursorTime(minute(10));
    QSignalSpy changes(g.get(), &TLevelGraph::OnChange);
    // Each arrow moves the cursor by one minute and emits OnChange, so three presses give three
    // signals.
    QTest::keyClick(g.get(), Qt::Key_Left);
    // Times are compared within 1e-9 days because sums of day fractions are not exact.
    QVERIFY(qAbs(g->CursorTime() - minute(9)) < 1e-9);
    QTest::keyClick(g.get(), Qt::Key_Right);
    QTest::keyClick(g.get(), Qt::Key_Right);
    QVERIFY(qAbs(g->CursorTime() - minute(11)) < 1e-9);
    QCOMPARE(changes.count(), 3);
    // At the start the left arrow does nothing.
    g->setCursorTime(Start);
    QTest::keyClick(g.get(), Qt::Key_Left);
    QCOMPARE(g->CursorTime(), Start);
    // No move means no signal.
    QCOMPARE(changes.count(), 3);
}

void TestLevelGraph::rightArrowAtStopTime()
{
    auto g = plainGraph();
    g->setCursorTime(g->StopTime());
    QSignalSpy changes(g.get(), &TLevelGraph::OnChange);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // The event is ignored before sending, so isAccepted afterwards proves the graph accepted it.
    press.ignore();
    QApplication::sendEvent(g.get(), &press);
    QVERIFY(press.isAccepted());
    // At StopTime the right arrow is used up but moves nothing and emits no OnChange.
    QCOMPARE(g->CursorTime(), g->StopTime());
    QCOMPARE(changes.count(), 0);
    // Other keys go on to the usual handling.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(g.get(), &other);
    // A key the graph does not handle comes back ignored.
    QVERIFY(!other.isAccepted());
}

void TestLevelGraph::leftClickSetsCursorTime()
{
    auto g = plainGraph();
    paint(*g);
    QSignalSpy changes(g.get(), &TLevelGraph::OnChange);
    const int x = 123;
    QTest::mouseClick(g.get(), Qt::LeftButton, {}, QPoint(x, 40));
    const LevelScale &s = g->Scale();
    // Pixels from RegionLeft divided by PixelsPerIndex give buckets, times SecondStep gives
    // seconds, and dividing by SecondsPerDay gives days.
    const TDateTime expected = Start + s.SecondStep * (x - s.RegionLeft) / s.PixelsPerIndex / SecondsPerDay;
    QVERIFY(qAbs(g->CursorTime() - expected) < 1e-12);
    QCOMPARE(changes.count(), 1);
    // Outside the region the time is not limited to the interval.
    QTest::mouseClick(g.get(), Qt::LeftButton, {}, QPoint(2, 40));
    // x 2 lies left of RegionLeft, so the offset is negative and the time falls before Start.
    QVERIFY(g->CursorTime() < Start);
    QCOMPARE(changes.count(), 2);
}

void TestLevelGraph::rightClickGoesToHandler()
{
    auto g = plainGraph();
    paint(*g);
    g->setCursorTime(minute(5));
    QSignalSpy changes(g.get(), &TLevelGraph::OnChange);
    // Without a handler the right button places the cursor as well.
    QTest::mouseClick(g.get(), Qt::RightButton, {}, QPoint(200, 40));
    QVERIFY(g->CursorTime() > minute(5));
    QCOMPARE(changes.count(), 1);
    g->setCursorTime(minute(5));
    // The spy gives OnMouseDown a receiver; from then on the right button only emits it and the
    // cursor stays.
    QSignalSpy downs(g.get(), &TLevelGraph::OnMouseDown);
    QTest::mouseClick(g.get(), Qt::RightButton, {}, QPoint(200, 40));
    QCOMPARE(downs.count(), 1);
    // The signal's fourth argument holds the click's x.
    QCOMPARE(downs.at(0).at(3).toInt(), 200);
    QCOMPARE(g->CursorTime(), minute(5));
    QCOMPARE(changes.count(), 1);
}

void TestLevelGraph::penIniRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pens.ini");
    {
        TLevelGraph g;
        g.setObjectName("LevelGraphIncome");
        g.setIniName(path); // nothing there yet: the pens stay
        QCOMPARE(g.GraphPen(0).width(), QPen().width());
        g.setGraphPen(0, SolidPen(clGreen, 2));
        // Pen 15 is set too, so the file must hold it after saving.
        g.setGraphPen(15, SolidPen(clMoneyGreen, 3));
    } // saved when destroyed
    IniFile ini(path);
    // The section is named after objectName; keys pwN and pcN hold the width and colour of pen N.
    QCOMPARE(ini.sectionKeys("LevelGraphIncome").size(), 32);
    QCOMPARE(ini.readInteger("LevelGraphIncome", "pw15", 0), 3);
    QCOMPARE(ini.readInteger("LevelGraphIncome", "pc15", 0), int(clMoneyGreen));
    QCOMPARE(ini.readInteger("LevelGraphIncome", "pc0", 0), int(clGreen));
    // A width changed in the file is picked up by the next graph that reads it.
    ini.writeInteger("LevelGraphIncome", "pw1", 5);

    TLevelGraph again;
    again.setObjectName("LevelGraphIncome");
    // setIniName reads the pens from the file at once.
    again.setIniName(path);
    QCOMPARE(again.GraphPen(0).color(), ToQColor(clGreen));
    QCOMPARE(again.GraphPen(0).width(), 2);
    QCOMPARE(again.GraphPen(1).width(), 5);
    QCOMPARE(again.GraphPen(15).color(), ToQColor(clMoneyGreen));
    QCOMPARE(again.GraphPen(15).width(), 3);
}

void TestLevelGraph::noIniNameNoFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString bare = QStringLiteral("LevelGraphPensTest.ini");
    // The file is removed before and after, so a leftover from an earlier run cannot decide the
    // result.
    QFile::remove(QDir(folder).filePath(bare));
    {
        TLevelGraph g;
        g.setObjectName("LevelGraph1");
        g.setGraphPen(0, SolidPen(clRed, 2));
    }
    // Without setIniName, destroying the graph writes no file.
    QVERIFY(!QFile::exists(QDir(folder).filePath(bare)));
    {
        // A bare name lives in the configuration folder.
        TLevelGraph g;
        g.setObjectName("LevelGraph1");
        g.setIniName(bare);
        g.setGraphPen(0, SolidPen(clRed, 2));
    }
    QCOMPARE(IniFile(QDir(folder).filePath(bare)).readInteger("LevelGraph1", "pw0", 0), 2);
    QFile::remove(QDir(folder).filePath(bare));
}

void TestLevelGraph::demoData()
{
    auto g = plainGraph();
    g->setStopTime(minute(9));
    g->CalcRegion();
    g->setDemoData(true);
    // With the interval ending at minute 9, demo data leaves bucket 0 empty.
    QCOMPARE(g->GetPoint(0, Start), -1.0);
    g->setStopTime(minute(60));
    g->CalcRegion();
    // Switching off and then on makes the setter see a change, so the data are filled for the
    // 60-minute interval.
    g->setDemoData(false);
    g->setDemoData(true);
    // cell takes the graph first and then the bucket.
    QVERIFY(g->Points().cell(0, 0)->HasMin);
    QVERIFY(g->Points().cell(0, 59)->HasMin);
    QVERIFY(!g->Points().cell(1, 0)->HasMin); // one graph in use
    g->setDemoData(false);
    // Switching demo data off clears the buckets.
    QVERIFY(!g->Points().cell(0, 0)->HasMin);
}

void TestLevelGraph::paintFaultIsSwallowed()
{
    FailingGraph g;
    g.setStartTime(Start);
    g.setStopTime(minute(60));
    g.setYMax(100);
    g.setShowCursor(true);
    g.setCursorTime(minute(30));
    g.setCursorPen(SolidPen(clFuchsia));
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.repaint();
    // One failure is armed and UpdateChanges forces a recomputation, so the next paint calls
    // PaintCursor and throws.
    g.failures = 1;
    g.UpdateChanges();
    g.repaint();
    // The exception is caught inside painting, and the test keeps running.
    QCOMPARE(g.failures, 0);
    // The failed paint leaves NeedRecalc set, so the next repaint rebuilds the picture, this time
    // with the cursor.
    QVERIFY(g.NeedRecalc());
    g.repaint();
    QVERIFY(!g.NeedRecalc());
    QCOMPARE(g.BufferBitmap().pixelColor(int(g.TimeToScreenX(minute(30))), 50), ToQColor(clFuchsia));
}

QTEST_MAIN(TestLevelGraph)
#include "tst_levelgraph.moc"
