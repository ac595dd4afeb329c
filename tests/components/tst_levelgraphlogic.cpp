/*
 * Tests the level graph's logic with QtTest, none of it needing a window. Each *_data slot
 * declares columns and rows, and its partner slot reads them with QFETCH and checks the results
 * with QTEST or QCOMPARE. Most slots build a fresh graph through hourGraph, which sets the
 * interval and calls CalcRegion before any point is added, because the bucket count and pixel
 * scales exist only after that call. LevelScale, LevelLabelLayout and the time and ini helpers are
 * mostly called directly as static or free functions. Slots share no state beyond the constants
 * Start and minute.
 */
#include "components/LevelAutoLimits.h"
#include "components/LevelGraphCore.h"
#include "components/LevelLabelLayout.h"
#include "components/LevelTime.h"
#include "components/NamedColors.h"
#include "components/PenIni.h"
#include "data/IniFile.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The level graph's data side without a window: buckets, axes, automatic limits, the staged
// interval switch, demo data and the pen ini helpers.
class TestLevelGraphLogic : public QObject
{
    Q_OBJECT
private slots:
    void merging_data();
    void merging();
    void bucketBounds();
    void getPointMisses_data();
    void getPointMisses();
    void delPoint();
    void stepsAreTied_data();
    void stepsAreTied();
    void emptyInterval();
    void region();
    void mappings();
    void mappingFaults();
    void translateVal_data();
    void translateVal();
    void calcStartNetPoint_data();
    void calcStartNetPoint();
    void autoLimits_data();
    void autoLimits();
    void autoLimitsOnlyCountPresentCells();
    void checkDeltaY();
    void intervalSwitching();
    void demoData_data();
    void demoData();
    void xLabelPlacement_data();
    void xLabelPlacement();
    void endLabelPlacement();
    void firstYLabel_data();
    void firstYLabel();
    void timeFormats_data();
    void timeFormats();
    void penIniRoundTrip();
    void privateProfilePath();

private:
    // One-hour interval of one-minute buckets: 60 buckets on a 400 × 100 picture.
    static std::unique_ptr<LevelGraphCore> hourGraph();
    static constexpr TDateTime Start = 45000.0; // a day at midnight
    // Turns n minutes after Start into a TDateTime day fraction. For example, minute(10.5) is
    // Start + 630 / SecondsPerDay, so fractional minutes land inside a bucket rather than on its
    // edge.
    static TDateTime minute(double n) { return Start + n * 60 / SecondsPerDay; }
};

std::unique_ptr<LevelGraphCore> TestLevelGraphLogic::hourGraph()
{
    auto g = std::make_unique<LevelGraphCore>();
    g->Scale.StartTime = Start;
    g->Scale.StopTime = minute(60);
    // Times must be set before this call. Here IntervalSize becomes 3600 and IntervalPointCount
    // 60, and AddPoint then uses those buckets.
    g->CalcRegion(400, 100);
    return g;
}

// Each row pours its values into one bucket. MinValue takes the smallest value, while MaxValue and
// HasMax stay at 0 and false until a value differs from the first. So one value, or the same value
// twice, is recorded only as a minimum, and the order of rising or falling input does not matter.
void TestLevelGraphLogic::merging_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<bool>("hasMax");
    QTest::newRow("one value") << QList<double>{5} << 5.0 << 0.0 << false;
    QTest::newRow("5, 3, 7") << QList<double>{5, 3, 7} << 3.0 << 7.0 << true;
    QTest::newRow("5, 5") << QList<double>{5, 5} << 5.0 << 0.0 << false;
    QTest::newRow("rising") << QList<double>{1, 2} << 1.0 << 2.0 << true;
    QTest::newRow("falling") << QList<double>{2, 1} << 1.0 << 2.0 << true;
    QTest::newRow("negative") << QList<double>{-1, -5, -3} << -5.0 << -1.0 << true;
}

void TestLevelGraphLogic::merging()
{
    QFETCH(QList<double>, values);
    auto g = hourGraph();
    // Every value goes to minute 10.5. cellAt at minute 10 must find the same cell, because any
    // time within a minute maps to that minute's bucket.
    for (double v : values)
        g->AddPoint(2, minute(10.5), v, false);
    const TLevelCell *c = g->cellAt(2, minute(10));
    QVERIFY(c->HasMin);
    QTEST(c->MinValue, "minValue");
    QTEST(c->MaxValue, "maxValue");
    QTEST(c->HasMax, "hasMax");
    QVERIFY(!c->Alarm);
    // The neighbours stay empty.
    QVERIFY(!g->cellAt(2, minute(9))->HasMin);
    QVERIFY(!g->cellAt(2, minute(11))->HasMin);
}

void TestLevelGraphLogic::bucketBounds()
{
    auto g = hourGraph();
    // An hour is 3600 s although the stop lies 3599.9999997 s after the start in doubles.
    QCOMPARE(g->Scale.IntervalSize, 3600);
    QCOMPARE(g->Scale.IntervalPointCount, 60);
    // A point at StopTime falls into bucket 60 and is refused; one before the start lands in 0.
    g->AddPoint(0, g->Scale.StopTime, 9, false);
    // Start - 1 is a whole day early. The index is clamped to 0 rather than refused, so cell 0
    // gets value 4 and its alarm mark.
    g->AddPoint(0, Start - 1, 4, true);
    g->AddPoint(0, minute(59.9), 8, false);
    QCOMPARE(g->GetPoint(0, Start), 4.0);
    QVERIFY(g->Points.cell(0, 0)->Alarm);
    QCOMPARE(g->GetPoint(0, minute(59)), 8.0);
    // GetPoint reports a miss as -1, which the rest of the file relies on.
    QCOMPARE(g->GetPoint(0, g->Scale.StopTime), -1.0);
    QVERIFY(!g->Points.cell(0, 60)->HasMin);
    // The alarm mark is sticky: a later point without it keeps it.
    g->AddPoint(0, Start, 5, false);
    QVERIFY(g->Points.cell(0, 0)->Alarm);
    // Graph numbers outside 0..15 are ignored.
    g->AddPoint(16, minute(1), 1, false);
    g->AddPoint(-1, minute(1), 1, false);
    // The out-of-range reset and delete must also leave the data alone, so the loop can prove that
    // no graph kept the value 1.
    g->ResetGraph(16);
    g->DelPoint(-1, minute(1));
    for (int graph = 0; graph < LevelGraphCore::MaxGraphs; ++graph)
        QCOMPARE(g->GetPoint(graph, minute(1)), -1.0);
}

// Every row must miss and return -1: an empty bucket, graph numbers just outside 0..15, and a time
// after StopTime, while bucket 5 of graph 0 does hold 12.
void TestLevelGraphLogic::getPointMisses_data()
{
    QTest::addColumn<int>("graph");
    QTest::addColumn<double>("time");
    QTest::newRow("empty bucket") << 0 << minute(30);
    QTest::newRow("graph 16") << 16 << minute(5);
    QTest::newRow("graph -1") << -1 << minute(5);
    QTest::newRow("after the stop") << 0 << minute(61);
}

void TestLevelGraphLogic::getPointMisses()
{
    QFETCH(int, graph);
    QFETCH(double, time);
    auto g = hourGraph();
    g->AddPoint(0, minute(5), 12, false);
    QCOMPARE(g->GetPoint(graph, time), -1.0);
}

void TestLevelGraphLogic::delPoint()
{
    // Two points in minute 3, one with the alarm set, make one cell. DelPoint at minute 3.5 hits
    // that same bucket and must clear both flags, the alarm and both values, while bucket 4 keeps
    // its 7.
    auto g = hourGraph();
    g->AddPoint(1, minute(3), 1, true);
    g->AddPoint(1, minute(3), 2, false);
    g->AddPoint(1, minute(4), 7, false);
    g->DelPoint(1, minute(3.5));
    const TLevelCell *c = g->Points.cell(1, 3);
    QVERIFY(!c->HasMin && !c->HasMax && !c->Alarm);
    QCOMPARE(c->MinValue, 0.0);
    QCOMPARE(c->MaxValue, 0.0);
    QCOMPARE(g->GetPoint(1, minute(4)), 7.0);
    // ResetData empties the stored points, so even the bucket that DelPoint left alone reads -1
    // afterwards.
    g->ResetData();
    QCOMPARE(g->GetPoint(1, minute(4)), -1.0);
}

// setSecondStep and setDataStep keep SecondStep (whole seconds) and DataStep (days) tied together.
// Set in seconds, SecondStep floors at 1, so 0 and -5 both give 1, while DataStep follows the
// given seconds unfloored. Set in days, there is no floor, so half a second gives SecondStep 0.
void TestLevelGraphLogic::stepsAreTied_data()
{
    QTest::addColumn<bool>("bySeconds");
    QTest::addColumn<double>("given");
    QTest::addColumn<int>("secondStep");
    QTest::addColumn<double>("dataStep");
    QTest::newRow("60 s") << true << 60.0 << 60 << 60 / SecondsPerDay;
    QTest::newRow("0 s floors at 1") << true << 0.0 << 1 << 0.0;
    QTest::newRow("-5 s") << true << -5.0 << 1 << -5 / SecondsPerDay;
    QTest::newRow("one day") << false << 1.0 << 86400 << 1.0;
    QTest::newRow("half a second, no floor") << false << 0.5 / SecondsPerDay << 0 << 0.5 / SecondsPerDay;
    // Seconds as a fraction of a day are a little short in doubles; the step keeps its whole seconds.
    QTest::newRow("11 s as days") << false << 11.0 / SecondsPerDay << 11 << 11.0 / SecondsPerDay;
    QTest::newRow("7 s as days") << false << 7.0 / SecondsPerDay << 7 << 7.0 / SecondsPerDay;
    // An hour found by subtracting two TDateTime values carries rounding error, yet it must still
    // come out as 3600 whole seconds.
    QTest::newRow("an hour between two moments") << false << (38000.0 + 1.0 / 24) - 38000.0 << 3600
                                                << (38000.0 + 1.0 / 24) - 38000.0;
}

void TestLevelGraphLogic::stepsAreTied()
{
    QFETCH(bool, bySeconds);
    QFETCH(double, given);
    LevelScale s;
    // bySeconds picks which setter drives the pair; the other field is checked as the derived one.
    if (bySeconds)
        s.setSecondStep(int(given));
    else
        s.setDataStep(given);
    QTEST(s.SecondStep, "secondStep");
    QTEST(s.DataStep, "dataStep");
}

// A default graph has SecondStep 60 but no interval, so CalcRegion yields zero buckets. A stop
// before the start gives zero size, zero buckets and PixelsPerIndex 0. AddPoint then stores
// nothing, and ScreenToIX returns 0 at column 200.
void TestLevelGraphLogic::emptyInterval()
{
    LevelGraphCore g;
    QCOMPARE(g.Scale.SecondStep, 60);
    g.CalcRegion(400, 100);
    QCOMPARE(g.Scale.IntervalPointCount, 0);
    g.Scale.StartTime = Start;
    g.Scale.StopTime = Start - 1;
    g.CalcRegion(400, 100);
    QCOMPARE(g.Scale.IntervalSize, 0);
    QCOMPARE(g.Scale.IntervalPointCount, 0);
    QCOMPARE(g.Scale.PixelsPerIndex, 0.0);
    g.AddPoint(0, Start, 1, false);
    QVERIFY(!g.Points.cell(0, 0)->HasMin);
    QCOMPARE(g.Scale.ScreenToIX(200), 0.0);
}

void TestLevelGraphLogic::region()
{
    auto g = hourGraph();
    g->Scale.YMin = 0;
    g->Scale.YMax = 76;
    // A ten-minute label step, expressed in days.
    g->Scale.XLabelStep = 10 * 60 / SecondsPerDay;
    g->CalcRegion(400, 100);
    const LevelScale &s = g->Scale;
    // On a 400 × 100 picture the region runs from columns 30 to 370 and rows 10 to 85. Width 341 =
    // 370 - 30 + 1 and height 76 = 85 - 10 + 1, so PixelsPerIndex is 341 / 60 and PixelsPerY is 76
    // / 76 = 1.
    QCOMPARE(s.RegionLeft, 30);
    QCOMPARE(s.RegionTop, 10);
    QCOMPARE(s.RegionRight, 370);
    QCOMPARE(s.RegionBottom, 85);
    QCOMPARE(s.RegionWidth, 341.0);
    QCOMPARE(s.RegionHeight, 76.0);
    QCOMPARE(s.PixelsPerIndex, 341.0 / 60);
    QCOMPARE(s.PixelsPerY, 1.0);
    // The first label after the start, never the start itself.
    QVERIFY(qAbs(s.FirstXLabelTime - minute(10)) < 1e-9);
}

void TestLevelGraphLogic::mappings()
{
    auto g = hourGraph();
    g->Scale.YMin = 10;
    g->Scale.YMax = 86;
    g->CalcRegion(400, 100);
    const LevelScale &s = g->Scale;
    // The index counts SecondStep buckets from Start: 1800 s / 60 = 30. A day early is clamped to
    // 0, and a time past the stop maps to 3000, which IndexToScreenX pins to the right edge 370.
    QCOMPARE(s.TimeToIndex(minute(30)), 30.0);
    QCOMPARE(s.TimeToIndex(Start - 1), 0.0);
    QCOMPARE(s.TimeToIndex(minute(61)), 3000.0);
    QCOMPARE(s.IndexToScreenX(0), 30.0);
    QCOMPARE(s.IndexToScreenX(3000), 370.0);
    // With YMin 10 at the bottom row 85 and one pixel per unit, 48 sits 38 rows up at 47. Values
    // far outside 10..86 are held to rows 10 and 85.
    QCOMPARE(s.YToScreen(10), 85.0);
    QCOMPARE(s.YToScreen(48), 47.0);
    QCOMPARE(s.YToScreen(1000), 10.0);
    QCOMPARE(s.YToScreen(-1000), 85.0);
    QCOMPARE(s.ScreenToY(47), 38.0);
    // A column maps back to its time, not limited and not rounded to a bucket.
    const double x = s.TimeToScreenX(minute(12.25));
    QVERIFY(qAbs(s.ScreenToTime(x) - minute(12.25)) < 1e-9);
    // Column 10 is 20 columns left of RegionLeft. At 341 / 60 pixels per index that is about 3.52
    // indices, or about 211 s before Start, and that is not clamped.
    QVERIFY(qAbs(s.ScreenToTime(10) - (Start + 60 * (10 - 30) / s.PixelsPerIndex / SecondsPerDay)) < 1e-12);
}

void TestLevelGraphLogic::mappingFaults()
{
    auto g = hourGraph();
    int faults = 0;
    // OnFault is a callback on LevelScale. The lambda captures the local counter by reference, and
    // the graph never outlives the counter.
    g->Scale.OnFault = [&] { ++faults; };
    g->Scale.StartTime = std::nan("");
    // With a NaN StartTime, TimeToIndex reports one fault and returns 0.
    QCOMPARE(g->Scale.TimeToIndex(minute(5)), 0.0);
    QCOMPARE(faults, 1);
    const TDateTime now = ToTDateTime(QDateTime::currentDateTime());
    // ScreenToTime reports a second fault and falls back to the current time, checked to within 1
    // / 24 day, one hour.
    QVERIFY(qAbs(g->Scale.ScreenToTime(100) - now) < 1.0 / 24);
    QCOMPARE(faults, 2);
}

// The args are value, source low, source high, target low and target high. 5 in 0..10 maps to 150
// in 100..200, -1 clamps to 100, and 2.5 onto a downward target 1..0 gives 0.75. A source range
// running backwards, 7..3, yields the target's first bound 1.
void TestLevelGraphLogic::translateVal_data()
{
    QTest::addColumn<QList<double>>("args");
    QTest::addColumn<double>("result");
    QTest::newRow("inside") << QList<double>{5, 0, 10, 100, 200} << 150.0;
    QTest::newRow("below clamps") << QList<double>{-1, 0, 10, 100, 200} << 100.0;
    QTest::newRow("at the top") << QList<double>{10, 0, 10, 100, 200} << 200.0;
    QTest::newRow("reversed target") << QList<double>{2.5, 0, 10, 1, 0} << 0.75;
    QTest::newRow("empty source") << QList<double>{5, 7, 3, 1, 2} << 1.0;
}

void TestLevelGraphLogic::translateVal()
{
    QFETCH(QList<double>, args);
    QTEST(LevelScale::TranslateVal(args[0], args[1], args[2], args[3], args[4]), "result");
}

// Each row gives a value, a step and the expected first grid line. 10 and 11 by 5 give the next
// multiple 15, and -7 gives -5. A step of 0 or below gives 0, and so does a value of 0.
void TestLevelGraphLogic::calcStartNetPoint_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("result");
    QTest::newRow("10, 5") << 10.0 << 5.0 << 15.0;
    QTest::newRow("11, 5") << 11.0 << 5.0 << 15.0;
    QTest::newRow("-7, 5") << -7.0 << 5.0 << -5.0;
    QTest::newRow("step 0") << 12.0 << 0.0 << 0.0;
    QTest::newRow("negative step") << 12.0 << -2.0 << 0.0;
    QTest::newRow("value 0") << 0.0 << 5.0 << 0.0;
}

void TestLevelGraphLogic::calcStartNetPoint()
{
    QFETCH(double, value);
    QFETCH(double, step);
    QTEST(LevelScale::CalcStartNetPoint(value, step), "result");
}

void TestLevelGraphLogic::autoLimits_data()
{
    QTest::addColumn<QList<double>>("data");
    QTest::addColumn<bool>("autoYScale");
    QTest::addColumn<bool>("positiveY");
    QTest::addColumn<double>("minDeltaY");
    QTest::addColumn<int>("bestNetLineCount");
    QTest::addColumn<double>("yMin");
    QTest::addColumn<double>("yMax");
    QTest::addColumn<double>("labelStep");
    QTest::addColumn<QString>("format");
    // Span 1000 gains 15 % at each end, giving -150 and 1150. The widened 1300 over 4 net lines is
    // ideally 325, and the label step comes out at 300 with the whole-number format.
    QTest::newRow("0..1000") << QList<double>{0, 1000} << true << false << 0.0 << 4
                             << -150.0 << 1150.0 << 300.0 << "###0";
    // Without AutoYScale no label step is chosen and the format stays "###%". All-zero and empty
    // data both fall back to 0..1, widened by 15 % to -0.15..1.15.
    QTest::newRow("all 0") << QList<double>{0, 0} << false << false << 0.0 << 4
                           << -0.15 << 1.15 << 0.0 << "###%";
    QTest::newRow("no data") << QList<double>{} << false << false << 0.0 << 4
                             << -0.15 << 1.15 << 0.0 << "###%";
    QTest::newRow("all 500") << QList<double>{500, 500, 500} << false << false << 0.0 << 4
                             << 477.5 << 522.5 << 0.0 << "###%";
    // Span 110 adds 16.5 above 100, giving 116.5. PositiveY holds the lower limit at 0 instead of
    // -26.5.
    QTest::newRow("PositiveY") << QList<double>{-10, 100} << false << true << 0.0 << 4
                               << 0.0 << 116.5 << 0.0 << "###%";
    // 40..60 widens by 3 at each end to 37..63, which is still narrower than MinDeltaY 100. So the
    // range grows to 100 around the middle 50, giving 0..100.
    QTest::newRow("MinDeltaY 100") << QList<double>{40, 60} << false << false << 100.0 << 4
                                   << 0.0 << 100.0 << 0.0 << "###%";
    // span 1300 over 5 lines: ideal 260, base 50, k 5.
    QTest::newRow("BestNetLineCount 2 as 5") << QList<double>{0, 1000} << true << false << 0.0 << 2
                                             << -150.0 << 1150.0 << 250.0 << "###0";
    QTest::newRow("BestNetLineCount 5") << QList<double>{0, 1000} << true << false << 0.0 << 5
                                        << -150.0 << 1150.0 << 250.0 << "###0";
    // span 13: e 1, base 0.5, ideal 3.25, k 6.
    QTest::newRow("0..10") << QList<double>{0, 10} << true << false << 0.0 << 4
                           << -1.5 << 11.5 << 3.0 << "###0";
    // span 6.5: e 0, base 0.05, ideal 1.625, k 32.
    QTest::newRow("0..5") << QList<double>{0, 5} << true << false << 0.0 << 4
                          << -0.75 << 5.75 << 1.6 << "#0.0";
    // span 1.3: e 0, base 0.05, ideal 0.325, k 6.
    QTest::newRow("0..1") << QList<double>{0, 1} << true << false << 0.0 << 4
                          << -0.15 << 1.15 << 0.3 << "#0.00";
    // span 0.13: e 0, base 0.05, ideal 0.0325, k 0: both ends widen by (1.1 - 0.65) · base / 2.
    QTest::newRow("0..0.1") << QList<double>{0, 0.1} << true << false << 0.0 << 4
                            << -0.015 - 0.01125 << 0.115 + 0.01125 << 0.05 << "#0.000";
}

void TestLevelGraphLogic::autoLimits()
{
    QFETCH(QList<double>, data);
    auto g = hourGraph();
    // Both limits are automatic in every row. Only the rule fields in the row change, and they are
    // set before any point is added.
    g->Rules.AutoYMin = g->Rules.AutoYMax = true;
    QFETCH(bool, autoYScale);
    QFETCH(bool, positiveY);
    QFETCH(double, minDeltaY);
    QFETCH(int, bestNetLineCount);
    g->Rules.AutoYScale = autoYScale;
    g->Rules.PositiveY = positiveY;
    g->Rules.MinDeltaY = minDeltaY;
    g->Rules.BestNetLineCount = bestNetLineCount;
    for (int i = 0; i < data.size(); ++i)
        g->AddPoint(0, minute(i), data[i], false);
    g->CheckAutoLimits();
    QFETCH(double, yMin);
    QFETCH(double, yMax);
    QFETCH(double, labelStep);
    // Limits are compared within 1e-9 because the widening works in doubles; on failure the exact
    // value is printed with 17 digits.
    QVERIFY2(qAbs(g->Scale.YMin - yMin) < 1e-9, qPrintable(QString::number(g->Scale.YMin, 'g', 17)));
    QVERIFY2(qAbs(g->Scale.YMax - yMax) < 1e-9, qPrintable(QString::number(g->Scale.YMax, 'g', 17)));
    QVERIFY2(qAbs(g->YLabelStep - labelStep) < 1e-9, qPrintable(QString::number(g->YLabelStep, 'g', 17)));
    QTEST(g->ScaleYFormat, "format");
    // Whatever else happens, the range must end up at least MinDeltaY wide.
    if (minDeltaY > 0)
        QVERIFY(g->Scale.YMax - g->Scale.YMin >= minDeltaY - 1e-9);
}

void TestLevelGraphLogic::autoLimitsOnlyCountPresentCells()
{
    auto g = hourGraph();
    g->Rules.AutoYMin = g->Rules.AutoYMax = true;
    // Bucket 3 of graph 0 holds 100..200. Span 100 widens by 15 to 85..215, and the 300 in graph 1
    // is not counted.
    g->AddPoint(0, minute(3), 100, false);
    g->AddPoint(0, minute(3), 200, false);
    g->AddPoint(1, minute(5), 300, false); // graph 1 is not in use
    g->CheckAutoLimits();
    QCOMPARE(g->Scale.YMin, 85.0);
    QCOMPARE(g->Scale.YMax, 215.0);
    // Without the present flags every cell counts, the empty ones as 0.
    g->Rules.EnablePresentArray = false;
    g->CheckAutoLimits();
    // Empty cells counted as 0 make the data 0..200, and with 30 added at each end that gives
    // -30..230.
    QCOMPARE(g->Scale.YMin, -30.0);
    QCOMPARE(g->Scale.YMax, 230.0);
    // A fixed lower limit stays where it is.
    g->Rules.AutoYMin = false;
    g->Scale.YMin = -5;
    g->CheckAutoLimits();
    QCOMPARE(g->Scale.YMin, -5.0);
    // With YMin held at -5 the span is 205, so only the top moves, by 0.15 × 205 = 30.75, to
    // 230.75.
    QCOMPARE(g->Scale.YMax, 200 + 0.15 * 205);
}

void TestLevelGraphLogic::checkDeltaY()
{
    LevelGraphCore g;
    g.Scale.YMin = 40;
    g.Scale.YMax = 60;
    g.CheckDeltaY();
    QCOMPARE(g.Scale.YMax, 60.0); // MinDeltaY 0: nothing
    g.Rules.MinDeltaY = 100; // moves both limits, automatic or not
    g.CheckDeltaY();
    // Without any automatic flags, 40..60 is still widened to MinDeltaY 100 around its middle 50.
    QCOMPARE(g.Scale.YMin, 0.0);
    QCOMPARE(g.Scale.YMax, 100.0);
    g.Scale.YMax = 300;
    // A range already 300 wide is left unchanged.
    g.CheckDeltaY();
    QCOMPARE(g.Scale.YMin, 0.0);
    QCOMPARE(g.Scale.YMax, 300.0);
}

void TestLevelGraphLogic::intervalSwitching()
{
    // Start, stop and cursor are only staged. They reach Scale and CursorTime when
    // setNewIntervalAccepted(true) is called, so StartTime keeps its default 0 until then.
    LevelGraphCore g;
    g.setNewStartTime(Start);
    g.setNewStopTime(Start + 10);
    g.setNewCursorTime(Start + 5);
    QCOMPARE(g.Scale.StartTime, 0.0);
    g.setNewIntervalAccepted(true);
    QCOMPARE(g.Scale.StartTime, Start);
    QCOMPARE(g.Scale.StopTime, Start + 10);
    QCOMPARE(g.CursorTime, Start + 5);
    QCOMPARE(g.Scale.IntervalPointCount, 0); // the client recalculates
    // Staging a new stop or cursor withdraws the acceptance; a new start alone does not.
    g.setNewStartTime(Start + 1);
    QVERIFY(g.NewIntervalAccepted());
    g.setNewCursorTime(Start + 5);
    QVERIFY(g.NewIntervalAccepted());
    g.setNewStopTime(Start + 20);
    QVERIFY(!g.NewIntervalAccepted());
    // Once acceptance is withdrawn, the live StopTime keeps its earlier value.
    QCOMPARE(g.Scale.StopTime, Start + 10);
    // Accepting again makes both the start staged at Start + 1 and the new stop live.
    g.setNewIntervalAccepted(true);
    QCOMPARE(g.Scale.StartTime, Start + 1);
    QCOMPARE(g.Scale.StopTime, Start + 20);
}

// LoadDemoData fills every bucket of the first GraphCount graphs, but only when the interval has
// at least 10 buckets. With 2 graphs, 10 minutes give 20 present cells and 9 give none.
void TestLevelGraphLogic::demoData_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("filled");
    QTest::newRow("9 buckets") << 9 << false;
    QTest::newRow("10 buckets") << 10 << true;
    QTest::newRow("60 buckets") << 60 << true;
}

void TestLevelGraphLogic::demoData()
{
    QFETCH(int, minutes);
    QFETCH(bool, filled);
    LevelGraphCore g;
    g.Rules.GraphCount = 2;
    g.Scale.YMax = 100;
    g.Scale.StartTime = Start;
    g.Scale.StopTime = minute(minutes);
    g.CalcRegion(400, 100);
    g.LoadDemoData();
    int present = 0;
    // The loop scans all MaxGraphs and MaxPoints, so any cell filled outside the two graphs or
    // past the bucket count would break the count.
    for (int graph = 0; graph < LevelGraphCore::MaxGraphs; ++graph)
        for (int i = 0; i < LevelPointStore::MaxPoints; ++i)
            present += g.Points.cell(graph, i)->HasMin ? 1 : 0;
    QCOMPARE(present, filled ? 2 * minutes : 0);
}

// XLabelLeft centres a label on column x using integer halving, so 100 - 31 / 2 = 85. It keeps the
// label at least 2 from the picture's left edge. A label that ends exactly at 370 stays (340 +
// 30), while one passing 370 is pulled back to end 2 short (338 + 30 = 368).
void TestLevelGraphLogic::xLabelPlacement_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("left");
    // Region ends at column 370.
    QTest::newRow("centred") << 100 << 31 << 85;
    QTest::newRow("would start left of 0") << 10 << 30 << 2;
    QTest::newRow("would pass the region's end") << 360 << 30 << 338;
    QTest::newRow("just fits") << 355 << 30 << 340;
}

void TestLevelGraphLogic::xLabelPlacement()
{
    QFETCH(int, x);
    QFETCH(int, width);
    QTEST(LevelLabelLayout::XLabelLeft(x, width, 370), "left");
}

void TestLevelGraphLogic::endLabelPlacement()
{
    // The start label moves left of the first net line when it would run into its label.
    QCOMPARE(LevelLabelLayout::MinXLabelLeft(100, 300, 40), 80);
    // Centred on 100, a width of 40 starts at 80.
    QCOMPARE(LevelLabelLayout::MinXLabelLeft(100, 150, 40), 80);
    QCOMPARE(LevelLabelLayout::MinXLabelLeft(100, 140, 40), 70);
    // A shift that would pass the picture's left edge stops at 2.
    QCOMPARE(LevelLabelLayout::MinXLabelLeft(30, 60, 40), 2);
    // The stop label starts an eighth of its width left of the region's end, inside the picture.
    QCOMPARE(LevelLabelLayout::MaxXLabelLeft(370, 33, 400), 366);
    // 370 - 40 / 8 = 365 would end at 405, past 400, so the label is pulled to 400 - 40 - 2 = 358.
    // With width 33, 366 + 33 = 399 still fits.
    QCOMPARE(LevelLabelLayout::MaxXLabelLeft(370, 40, 400), 358);
}

// Each row gives the range, the step and the expected first label. That label lies on a multiple
// of the step inside the range, and is 0 when the range is narrower than one step.
void TestLevelGraphLogic::firstYLabel_data()
{
    QTest::addColumn<double>("yMin");
    QTest::addColumn<double>("yMax");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("first");
    QTest::newRow("-150..1150 by 300") << -150.0 << 1150.0 << 300.0 << 0.0;
    QTest::newRow("0..100 by 25: strictly above") << 0.0 << 100.0 << 25.0 << 25.0;
    QTest::newRow("7..93 by 10") << 7.0 << 93.0 << 10.0 << 10.0;
    // Middle 2.5 steps: halves round to even.
    QTest::newRow("half to even") << 4.0 << 6.0 << 2.0 << 4.0;
    QTest::newRow("narrower than a step") << 0.2 << 0.4 << 1.0 << 0.0;
}

void TestLevelGraphLogic::firstYLabel()
{
    QFETCH(double, yMin);
    QFETCH(double, yMax);
    QFETCH(double, step);
    QTEST(LevelLabelLayout::FirstYLabel(yMin, yMax, step), "first");
}

// In these patterns mm after hh reads as minutes (07), while in dd.mm it reads as the month (06),
// and nn is also minutes. Quoted text and the literal ч are copied as they stand.
void TestLevelGraphLogic::timeFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("hh:mm") << "hh:mm" << "14:07";
    QTest::newRow("dd.mm") << "dd.mm" << "05.06";
    QTest::newRow("hh:nn:ss") << "hh:nn:ss" << "14:07:09";
    QTest::newRow("dd.mm hhч") << "dd.mm hhч" << "05.06 14ч";
    QTest::newRow("dd.mm.yyyy") << "dd.mm.yyyy" << "05.06.2006";
    QTest::newRow("d.m.yy quoted") << "d.m.yy 'at' h" << "5.6.06 at 14";
}

void TestLevelGraphLogic::timeFormats()
{
    QFETCH(QString, format);
    const TDateTime t = ToTDateTime(QDateTime(QDate(2006, 6, 5), QTime(14, 7, 9)));
    // The moment is day 38873 plus 14 × 3600 + 7 × 60 + 9 = 50829 seconds, as a fraction of
    // SecondsPerDay.
    QCOMPARE(t, 38873 + (14 * 3600 + 7 * 60 + 9) / SecondsPerDay);
    QTEST(FormatDateTime(format, t), "text");
    // Converting back must give the same moment to the second.
    QCOMPARE(FromTDateTime(t), QDateTime(QDate(2006, 6, 5), QTime(14, 7, 9)));
}

void TestLevelGraphLogic::penIniRoundTrip()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath("Colors.INI"));
    PenAttributes pen{3, clMoneyGreen, PenStyle::DashDot};
    // Keys are the prefix plus the field name, here PenColor, and the colour is written as a
    // decimal integer string.
    QVERIFY(SavePenToIni(ini, "WaterBox1", "Pen", pen));
    // Reading the section as "waterbox1" finds the "WaterBox1" the pen was written under, so
    // section names match without regard to case.
    QCOMPARE(ini.readString("waterbox1", "PenColor", ""), QString::number(0xC0DCC0));
    PenAttributes back;
    LoadPenFromIni(ini, "WaterBox1", "Pen", back);
    QCOMPARE(back.Width, 3);
    QCOMPARE(back.Color, clMoneyGreen);
    QCOMPARE(back.Style, PenStyle::DashDot);
    // Missing keys keep the pen's current values.
    PenAttributes other{2, clRed, PenStyle::Dot};
    // No Border keys exist, so nothing is overwritten.
    LoadPenFromIni(ini, "WaterBox1", "Border", other);
    QCOMPARE(other.Width, 2);
    QCOMPARE(other.Color, clRed);
    QCOMPARE(other.Style, PenStyle::Dot);
}

void TestLevelGraphLogic::privateProfilePath()
{
    // Test mode points the standard locations at a test folder, so the real configuration is never
    // touched.
    QStandardPaths::setTestModeEnabled(true);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // A bare file name resolves into AppConfigLocation, and the call also creates that folder.
    QCOMPARE(PrivateProfilePath("Pens.ini"), QDir(folder).filePath("Pens.ini"));
    QVERIFY(QDir(folder).exists());
    // A ".\" prefix comes back as "./", and an absolute path is returned as given.
    QCOMPARE(PrivateProfilePath(".\\Colors.INI"), QString("./Colors.INI"));
    QCOMPARE(PrivateProfilePath("/tmp/x.ini"), QString("/tmp/x.ini"));
}

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestLevelGraphLogic)
#include "tst_levelgraphlogic.moc"
