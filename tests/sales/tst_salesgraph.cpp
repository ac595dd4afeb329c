/*
 * Checks what SalesGraph computes for one customer and for a whole branch, then the
 * TFormSalesGraph window built on it. The fresh database holds customer 700 of AL on two June
 * days, a second AL customer, a KD row with the same OKPO, and saldo rows for June and May.
 * customer() and branch() build the inputs; each test reloads the graph with a kind caption and
 * compares the statement text, titles, series, average and running balance. The window test checks
 * that reloading twice gives the same points, the colours of the balance points, the weight kind,
 * a screenshot and a PDF print.
 */
#include "components/ui/ShownText.h"
#include "TestDb.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "sales/SalesGraph.h"
#include "sales/ui/TFormSalesGraph.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLineSeries>
#include <QPrinter>
#include <QtTest>

// The sales graph: daily series, average, the running balance and its colours, titles.
class TestSalesGraph : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void customerBalance();
    void branchSeries();
    void weightKind();
    void oneDayTitles();
    void windowSeriesAndReloadTwice();

private:
    SalesGraphInputs customer() const;
    SalesGraphInputs branch() const;
    // Series use x values in milliseconds since the epoch at the start of the June day, in local
    // time.
    static double x(int day) { return double(QDate(2006, 6, day).startOfDay().toMSecsSinceEpoch()); }

    QString m_db;
    Connection m_c;
};

void TestSalesGraph::initTestCase()
{
    m_db = TestDb::createFresh("qt_salesgraph");
    // The KD rows share OKPO 700 to show that filtering is by plant, and May's 99 must never
    // become the opening balance.
    TestDb::exec(m_db, {
        "INSERT INTO sales_saldo (PlantPrefix, CustomerOKPO, CustomerName, RepYear, RepMonth, Debet, Kredit) VALUES "
        "('AL', 700, 'Покупатель', 2006, 6, 1000, 0), ('AL', 700, 'Покупатель', 2006, 5, 99, 0), "
        "('KD', 700, 'Чужой', 2006, 6, 5, 0)",
        "INSERT INTO sales (PlantPrefix, PAY_DATE, CustomerOKPO, CustomerName, ShipCount, ShipSum, PaySum) VALUES "
        "('AL', '2006-06-05', 700, 'Покупатель', 3, 300, 1500), "
        "('AL', '2006-06-06', 700, 'Покупатель', 2, 200, 0), "
        "('AL', '2006-06-05', 800, 'Другой', 1, 100, 50), "
        "('KD', '2006-06-05', 700, 'Чужой', 7, 70, 7)",
    });
    TestDb::connect(m_c, m_db);
}

SalesGraphInputs TestSalesGraph::customer() const
{
    SalesGraphInputs in;
    in.GraphPlantPrefix = "AL";
    in.GraphDateStart = QDate(2006, 6, 1);
    in.GraphDateStop = QDate(2006, 6, 30);
    in.GraphObjectName = "Покупатель";
    in.GraphCustomerOKPO = "700";
    return in;
}

SalesGraphInputs TestSalesGraph::branch() const
{
    SalesGraphInputs in = customer();
    in.GraphObjectName = "Алчевский хлебокомбинат";
    // With no OKPO set, neither statement filters by customer, so the branch totals include
    // customer 800.
    in.GraphCustomerOKPO = QString();
    return in;
}

void TestSalesGraph::customerBalance()
{
    SalesGraph g(&m_c, customer());
    g.reload("Суммы отгрузки и оплаты");
    QVERIFY(g.graphStatement().contains(" AND CustomerOKPO=700 GROUP BY PAY_DATE"));
    QCOMPARE(g.caption(), QString("Суммы отгрузки и оплаты по контрагенту Покупатель"));
    QCOMPARE(g.salesTitle(), QString("Суммы отгрузки и оплаты по контрагенту Покупатель за период с 01.06.2006 по 30.06.2006"));
    QCOMPARE(g.saldoTitle(), QString("Изменение дебиторской задолженности  по контрагенту Покупатель за период с 01.06.2006 "
                                     "по 30.06.2006"));
    QCOMPARE(g.series0Title(), QString("Сумма отгрузки"));
    QCOMPARE(g.series0(), QVector<QPointF>({{x(5), 300}, {x(6), 200}}));
    QCOMPARE(g.series1(), QVector<QPointF>({{x(5), 1500}, {x(6), 0}}));
    // (300 + 200) / 2 = 250: the average is taken over the days that have sales, not over all 30
    // days of June.
    QCOMPARE(g.average(), 250.0);
    // -1000, then +1500 - 300 = 200 (green), then -200 = 0 (red).
    QCOMPARE(g.openingBalance(), -1000.0);
    QCOMPARE(g.balance().size(), 2);
    QCOMPARE(g.balance()[0].point, QPointF(x(5), 200));
    QVERIFY(g.balance()[0].positive);
    QCOMPARE(g.balance()[1].point, QPointF(x(6), 0));
    // A balance of exactly zero counts as not positive and is drawn red.
    QVERIFY(!g.balance()[1].positive);
}

void TestSalesGraph::branchSeries()
{
    SalesGraph g(&m_c, branch());
    g.reload("Суммы отгрузки и оплаты");
    QVERIFY(!g.graphStatement().contains("CustomerOKPO"));
    QVERIFY(!g.saldoStatement().contains("CustomerOKPO"));
    QCOMPARE(g.caption(), QString("Суммы отгрузки и оплаты по филиалу Алчевский хлебокомбинат"));
    // On the 5th, shipments are 300 + 100 = 400 and payments are 1500 + 50 = 1550; the average is
    // (400 + 200) / 2 = 300.
    QCOMPARE(g.series0(), QVector<QPointF>({{x(5), 400}, {x(6), 200}}));
    QCOMPARE(g.series1(), QVector<QPointF>({{x(5), 1550}, {x(6), 0}}));
    QCOMPARE(g.average(), 300.0);
    // -1000 + 1550 - 400 = 150, then 150 + 0 - 200 = -50.
    QCOMPARE(g.balance()[0].point.y(), 150.0);
    QCOMPARE(g.balance()[1].point.y(), -50.0);
    QVERIFY(!g.balance()[1].positive);
}

void TestSalesGraph::weightKind()
{
    SalesGraph g(&m_c, customer());
    // Kind 0 plots ShipCount (3 and 2), hides the payments and uses two decimals on the axis; its
    // average is (3 + 2) / 2 = 2.5.
    g.GraphKindIndex = 0;
    g.reload("Объем отгрузки в тоннах");
    QCOMPARE(g.series0Title(), QString("Вес отгрузки"));
    QVERIFY(!g.series1Visible());
    QCOMPARE(g.series0(), QVector<QPointF>({{x(5), 3}, {x(6), 2}}));
    QCOMPARE(g.average(), 2.5);
    QCOMPARE(g.leftAxisFormat(), QString("### ##0.00"));
}

void TestSalesGraph::oneDayTitles()
{
    SalesGraphInputs in = customer();
    // 1 June has no sales, so the titles name a single day, both series are empty, and the average
    // is 0 rather than a division by zero.
    in.GraphDateStart = in.GraphDateStop = QDate(2006, 6, 1);
    SalesGraph g(&m_c, in);
    g.reload("Суммы отгрузки и оплаты");
    QVERIFY(g.salesTitle().endsWith(" за 01.06.2006"));
    QVERIFY(g.saldoTitle().endsWith(" за 01.06.2006"));
    QVERIFY(g.series0().isEmpty());
    QVERIFY(g.balance().isEmpty());
    QCOMPARE(g.average(), 0.0);
}

void TestSalesGraph::windowSeriesAndReloadTwice()
{
    TFormSalesGraph form(&m_c, customer());
    // The window opens with kind 1, the money kind.
    QCOMPARE(form.ComboBoxGraphKind()->currentIndex(), 1);
    form.ButReloadClick();
    // This takes all three sales series and both saldo series; equal snapshots after a second
    // reload show that reload replaces the points instead of adding to them.
    auto snapshot = [&form] {
        QList<QList<QPointF>> out;
        for (int i = 0; i < 3; ++i)
            out << form.salesSeries(i)->points();
        for (int i = 0; i < 2; ++i)
            out << form.saldoSeries(i)->points();
        return out;
    };
    const auto once = snapshot();
    form.ButReloadClick();
    QCOMPARE(snapshot(), once);

    QCOMPARE(form.windowTitle(), QString("Суммы отгрузки и оплаты по контрагенту Покупатель"));
    QCOMPARE(form.DBChartSales()->chart()->title(), ShownText::chartText(form.graph().salesTitle()));
    QCOMPARE(form.DBChartSaldo()->chart()->title(), ShownText::chartText(form.graph().saldoTitle()));
    QCOMPARE(form.salesSeries(0)->name(), QString("Сумма отгрузки"));
    QCOMPARE(form.salesSeries(1)->name(), QString("Сумма оплаты"));
    QVERIFY(form.salesSeries(1)->isVisible());
    QCOMPARE(form.salesSeries(2)->name(), QString("Среднеедневное"));
    // The average is drawn as a flat line across the same days.
    QCOMPARE(form.salesSeries(2)->points(), QList<QPointF>({{x(5), 250}, {x(6), 250}}));
    QCOMPARE(form.saldoSeries(0)->points(), QList<QPointF>({{x(5), 0}, {x(6), 0}}));
    QCOMPARE(form.saldoSeries(1)->points(), QList<QPointF>({{x(5), 200}, {x(6), 0}}));
    const auto colour = [&form](int i) {
        return form.saldoSeries(1)->pointConfiguration(i).value(QXYSeries::PointConfiguration::Color).value<QColor>();
    };
    // The colours follow the balance flags: green for 200 and red for 0.
    QCOMPARE(colour(0), QColor(0x00, 0x80, 0x00));
    QCOMPARE(colour(1), QColor(0xFF, 0x00, 0x00));

    // The weight kind hides the payments.
    form.ComboBoxGraphKind()->setCurrentIndex(0);
    form.ButReloadClick();
    QVERIFY(!form.salesSeries(1)->isVisible());
    QCOMPARE(form.salesSeries(0)->name(), QString("Вес отгрузки"));
    // The money kind is restored before the screenshot and the PDF.
    form.ComboBoxGraphKind()->setCurrentIndex(1);
    form.ButReloadClick();

    form.resize(1100, 750);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(20);
    form.grab().save(QDir::temp().filePath("quillary_salesgraph.png"));

    const QString pdf = QDir::temp().filePath("quillary_salesgraph.pdf");
    // Any old file is removed first, so the size check measures this run's output.
    QFile::remove(pdf);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    form.printTo(printer);
    QVERIFY(QFileInfo(pdf).size() > 1000);
}

QTEST_MAIN(TestSalesGraph)
#include "tst_salesgraph.moc"
