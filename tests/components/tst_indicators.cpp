/*
 * Exercises the tank (TWaterBox) and conveyor (TTransporter) indicator widgets and the helpers
 * that store a QPen in an ini file. Most checks paint a widget into an image and read single
 * pixels at points worked out from the widget's size, so a change in drawing geometry shows up as
 * a wrong colour at a known point. Config tests write into a QTemporaryDir and read the file back
 * with IniFile. pictures shows a real window and saves a screenshot.
 */
#include "components/NamedColors.h"
#include "components/ui/ColorConvert.h"
#include "components/ui/TTransporter.h"
#include "components/ui/TWaterBox.h"
#include "components/ui/Veltrixutil.h"
#include "data/IniFile.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

// The tank and conveyor indicators and the pen ini helpers.
class TestIndicators : public QObject
{
    Q_OBJECT
private slots:
    void waterBoxInitialValues();
    void waterLevel_data();
    void waterLevel();
    void waterBoxConfigRoundTrip();
    void waterBoxSaveFailureIsReported();
    void transporterInitialValues();
    void transporterHubs_data();
    void transporterHubs();
    void penRoundTrip();
    void pictures();
    void waterBoxWithoutScaleBeeps_data();
    void waterBoxWithoutScaleBeeps();

private:
    // Paints straight into a black image with PaintTo, without showing the widget; a widget of
    // neither type leaves the image black.
    static QImage render(QWidget &w)
    {
        QImage image(w.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        if (auto *box = qobject_cast<TWaterBox *>(&w))
            box->PaintTo(p);
        else if (auto *belt = qobject_cast<TTransporter *>(&w))
            belt->PaintTo(p);
        return image;
    }
};

void TestIndicators::waterBoxInitialValues()
{
    TWaterBox box;
    QCOMPARE(box.size(), QSize(100, 100));
    QCOMPARE(box.BorderColor(), clYellow);
    QCOMPARE(box.WaterColor(), clAqua);
    QCOMPARE(box.BackColor(), clBlack);
    QCOMPARE(box.MainW(), 3.0);
    QCOMPARE(box.MainH(), 5.0);
    QCOMPARE(box.BoxH(), 6.0);
    QCOMPARE(box.BottomH(), 0.5);
    QCOMPARE(box.BottomW(), 1.0);
    QCOMPARE(box.WaterLevel(), 3.0);
    QCOMPARE(box.Pen().color(), ToQColor(clYellow));
    QCOMPARE(box.Pen().width(), 1);
    // The default config name is a relative path with a backslash separator.
    QCOMPARE(box.ConfigName(), QString(".\\Colors.INI"));
}

void TestIndicators::waterLevel_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("waterTop"); // first row of water in the middle column
    // 120 × 120: uy 20, mh 100, p 1. The surface lies at 100 - 20 · level; water starts 2p above.
    QTest::newRow("half") << 2.5 << 48;
    QTest::newRow("empty: a strip 2p high") << 0.0 << 98;
    QTest::newRow("full") << 5.0 << 2;
    // A level above full gives the same first water row as full.
    QTest::newRow("above full") << 7.0 << 2;
}

void TestIndicators::waterLevel()
{
    QFETCH(double, level);
    QFETCH(int, waterTop);
    TWaterBox box;
    box.resize(120, 120);
    box.setWaterLevel(level);
    const QImage image = render(box);
    const QColor water = ToQColor(clAqua);
    // x 60 is the middle column of the 120-pixel-wide box.
    const int x = 60;
    // Requiring water on this row and none on the row above pins the surface to one exact row.
    QCOMPARE(image.pixelColor(x, waterTop), water);
    QVERIFY(image.pixelColor(x, waterTop - 1) != water);
    QCOMPARE(image.pixelColor(x, 99), ToQColor(clYellow)); // the top edge of the funnel
    // The funnel and the outlet below the tank hold water too.
    QCOMPARE(image.pixelColor(x, 103), water);
    QCOMPARE(image.pixelColor(x, 115), water);
    // x 5 on row 115 lies beside the outlet and keeps the black fill.
    QCOMPARE(image.pixelColor(5, 115), QColor(Qt::black));
    // The outline in the pen's colour at the top of a tank that is not full.
    if (level < 5)
        QCOMPARE(image.pixelColor(x, 1), ToQColor(clYellow));
}

void TestIndicators::waterBoxConfigRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Colors.INI");
    TWaterBox box;
    box.setObjectName("WaterBox1");
    box.setConfigName(path);
    QPen pen = SolidPen(clRed, 3);
    pen.setStyle(Qt::DashLine);
    box.setPen(pen);
    box.setWaterColor(clBlue);
    box.setBackColor(clWhite);
    box.setBorderColor(clGreen);
    // SaveConfig writes to the section named after objectName, and six keys are expected there.
    QVERIFY(box.SaveConfig());
    IniFile ini(path);
    QCOMPARE(ini.sectionKeys("WaterBox1").size(), 6);
    // The dashed style is stored as 1, while Qt::DashLine's enum value is 2, so the file keeps its
    // own numbering.
    QCOMPARE(ini.readInteger("WaterBox1", "PenStyle", -1), 1);
    // Colours are stored as the integer of the named colour.
    QCOMPARE(ini.readInteger("WaterBox1", "WaterColor", -1), int(clBlue));

    // An empty section name reads the section named after the control.
    TWaterBox other;
    other.setObjectName("WaterBox1");
    other.setConfigName(path);
    QVERIFY(other.LoadConfig());
    QCOMPARE(other.Pen().width(), 3);
    QCOMPARE(other.Pen().color(), ToQColor(clRed));
    QCOMPARE(other.Pen().style(), Qt::DashLine);
    QCOMPARE(other.WaterColor(), clBlue);
    QCOMPARE(other.BackColor(), clWhite);
    QCOMPARE(other.BorderColor(), clGreen);
    // A section that is not there keeps every value.
    TWaterBox third;
    third.setConfigName(path);
    // third has no objectName; a missing section still loads successfully and leaves every value
    // as it was.
    QVERIFY(third.LoadConfig("Tank2"));
    QCOMPARE(third.WaterColor(), clAqua);
    QCOMPARE(third.Pen().color(), ToQColor(clYellow));
}

void TestIndicators::waterBoxSaveFailureIsReported()
{
    TWaterBox box;
    box.setObjectName("WaterBox1");
    box.setConfigName("/nonexistent/folder/Colors.INI");
    // A folder that does not exist makes SaveConfig return false.
    QVERIFY(!box.SaveConfig());
}

void TestIndicators::transporterInitialValues()
{
    TTransporter t;
    QCOMPARE(t.size(), QSize(100, 20));
    QCOMPARE(t.BodyBrush().color(), ToQColor(clNavy));
    QCOMPARE(t.C1Brush().color(), ToQColor(clBlack));
    QCOMPARE(t.C2Brush().color(), ToQColor(clYellow));
    QCOMPARE(t.Pen().color(), ToQColor(clYellow));
    QCOMPARE(t.R1Pen().color(), ToQColor(clRed));
    QCOMPARE(t.R2Pen().color(), ToQColor(clRed));
    QCOMPARE(t.R1Persent(), qint16(70));
}

void TestIndicators::transporterHubs_data()
{
    QTest::addColumn<int>("persent");
    QTest::addColumn<QColor>("ring"); // 8 px from the centre of a roller of radius 20
    QTest::newRow("70 %: roller") << 70 << ToQColor(clYellow);
    QTest::newRow("100 %: hub as large as the roller") << 100 << ToQColor(clBlack);
}

void TestIndicators::transporterHubs()
{
    QFETCH(int, persent);
    TTransporter t;
    // At 200 × 40 each roller has radius 20, centred at (20, 20) and (180, 20).
    t.resize(200, 40);
    t.setC1Brush(QColor(Qt::black));
    t.setR1Persent(qint16(persent));
    QImage image(t.size(), QImage::Format_RGB32);
    // The white fill means every expected colour must come from painting.
    image.fill(Qt::white);
    {
        QPainter p(&image);
        t.PaintTo(p);
    }
    // These points lie 16 px from a roller centre: at 70 % a hub of 0.7 × 20 = 14 px leaves them
    // on the roller, while at 100 % the hub covers them.
    QTEST(image.pixelColor(20, 20 - 16), "ring");
    QTEST(image.pixelColor(180, 20 + 16), "ring");
    QCOMPARE(image.pixelColor(20, 20), QColor(Qt::black)); // hub
    QCOMPARE(image.pixelColor(100, 20), ToQColor(clNavy));  // belt
}

void TestIndicators::penRoundTrip()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath("pens.ini"));
    QPen pen = SolidPen(clTeal, 4);
    pen.setStyle(Qt::DotLine);
    // The prefix "Border" is joined with a suffix to form the keys, such as BorderStyle and
    // BorderColor.
    QVERIFY(SavePenToIni(ini, "Section", "Border", pen));
    QPen back;
    LoadPenFromIni(ini, "Section", "Border", back);
    QCOMPARE(back.color(), ToQColor(clTeal));
    QCOMPARE(back.width(), 4);
    QCOMPARE(back.style(), Qt::DotLine);
    // DotLine is stored as 2, one below its Qt enum value.
    QCOMPARE(ini.readInteger("Section", "BorderStyle", -1), 2);
    QCOMPARE(ini.readInteger("Section", "BorderColor", -1), 0x808000);
}

void TestIndicators::pictures()
{
    QWidget window;
    window.resize(260, 140);
    TWaterBox box(&window);
    box.setObjectName("WaterBox1");
    box.move(10, 10);
    box.resize(90, 120);
    TTransporter belt(&window);
    belt.setObjectName("Transporter1");
    belt.move(120, 60);
    belt.resize(130, 24);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();
    // The screenshot goes to the temp folder for a look by eye; the test does not read it back.
    shot.save(QDir::temp().filePath("indicators.png"));
    // The box sits at (10, 10), so window point (55, 110) is (45, 100) in the 90 × 120 box: its
    // middle column near the bottom.
    QCOMPARE(shot.pixelColor(55, 110), ToQColor(clAqua));
    // The belt sits at (120, 60), so (185, 72) is (65, 12), the centre of the 130 × 24 belt.
    QCOMPARE(shot.pixelColor(185, 72), ToQColor(clNavy));
}

void TestIndicators::waterBoxWithoutScaleBeeps_data()
{
    QTest::addColumn<double>("boxH");
    QTest::addColumn<double>("mainW");
    QTest::addColumn<bool>("transparent");
    // A zero height or width leaves no scale to draw with; the last row tries a height that is
    // almost zero.
    QTest::newRow("BoxH 0") << 0.0 << 3.0 << false;
    QTest::newRow("MainW 0") << 6.0 << 0.0 << false;
    QTest::newRow("both 0, transparent") << 0.0 << 0.0 << true;
    QTest::newRow("tiny BoxH") << 1e-300 << 3.0 << false;
}

void TestIndicators::waterBoxWithoutScaleBeeps()
{
    QFETCH(double, boxH);
    QFETCH(double, mainW);
    QFETCH(bool, transparent);
    TWaterBox box;
    box.resize(90, 120);
    int faults = 0;
    // Each paint fault reported through OnPaintFault is counted.
    box.OnPaintFault = [&faults] { ++faults; };
    box.setTransparent(transparent);
    box.setBoxH(boxH);
    box.setMainW(mainW);
    // grab paints the widget off screen, so the faults come from a real paint pass.
    box.grab();
    QVERIFY(faults > 0);
    // A sound scale paints again without a fault.
    faults = 0;
    // 6 and 3 are the default BoxH and MainW.
    box.setBoxH(6);
    box.setMainW(3);
    box.grab();
    QCOMPARE(faults, 0);
}

// QTEST_MAIN creates a full application, which the widgets need.
QTEST_MAIN(TestIndicators)
#include "tst_indicators.moc"
