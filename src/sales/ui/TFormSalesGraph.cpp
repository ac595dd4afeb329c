/*
 * A modal window that draws two charts from a SalesGraph: shipment, payment and a daily average
 * line on top, and the sales balance per day against a zero line below. The constructor creates
 * the series once, and ButReloadClick finds them by index (0 to 2 on the upper chart, 0 to 1 on
 * the lower one), so that creation order must be kept. The first show loads the data and fills the
 * available screen; the reload button and a user choice of graph kind load again. Each load
 * refills every series from SalesGraph and refits both charts' axes, while printing renders only
 * the upper chart onto the printer page.
 */
#include "TFormSalesGraph.h"

#include "components/ui/ShownText.h"
#include "sales/SalesGraph.h"
#include "shell/ErrorDisplay.h"
#include "shell/ui/ModalRunner.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QColor Green(0x00, 0x80, 0x00);
const QColor Red(0xFF, 0x00, 0x00);

QLineSeries *lineSeries(const QString &name, const QColor &color)
{
    auto *s = new QLineSeries;
    s->setObjectName(name);
    s->setColor(color);
    return s;
}

QChartView *chartView(const QString &name, QWidget *parent)
{
    auto *view = new QChartView(new QChart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// The chart's axes fitted to its series: days on X ("dd.mm"), values on the left.
void fitAxes(QChart *chart, const QString &labelFormat)
{
    // Old axes are removed and deleted, so repeated reloads do not stack axes.
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis), delete axis;
    auto *x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("dd.MM"));
    auto *y = new QValueAxis;
    y->setLabelFormat(labelFormat);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    // Every series is attached to the new axes, but hidden series add nothing to the ranges. The
    // static_cast holds because both charts contain only QLineSeries.
    for (QAbstractSeries *s : chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
        auto *line = static_cast<QLineSeries *>(s);
        if (!line->isVisible())
            continue;
        for (const QPointF &p : line->points()) {
            if (!any) {
                minX = maxX = p.x();
                minY = maxY = p.y();
                any = true;
            }
            minX = qMin(minX, p.x());
            maxX = qMax(maxX, p.x());
            minY = qMin(minY, p.y());
            maxY = qMax(maxY, p.y());
        }
    }
    // With no visible points the new axes keep their default ranges.
    if (!any)
        return;
    // X values are milliseconds since the epoch. A single day would give an empty range, so X is
    // widened by one day (86400000 ms), and a flat Y is widened by 1.
    if (maxX == minX)
        maxX = minX + 86400000.0;
    if (maxY == minY)
        maxY = minY + 1;
    x->setRange(QDateTime::fromMSecsSinceEpoch(qint64(minX)), QDateTime::fromMSecsSinceEpoch(qint64(maxX)));
    // One tick a day for short intervals, so that no day label repeats.
    x->setTickCount(qBound(2, int(std::lround((maxX - minX) / 86400000.0)) + 1, 12));
    y->setRange(minY, maxY);
    y->applyNiceNumbers();
}

} // namespace

TFormSalesGraph::TFormSalesGraph(Connection *connection, const SalesGraphInputs &inputs, QWidget *parent,
                                 int graphKindIndex)
    : QDialog(parent), m_graph(new SalesGraph(connection, inputs, this))
{
    setObjectName(QStringLiteral("FormSalesGraph"));
    setWindowTitle(QStringLiteral("Графический отчет о продажах"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("PanelTop"));
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(new QLabel(QStringLiteral("Вид графика:"), top));
    m_kind = new QComboBox(top);
    m_kind->setObjectName(QStringLiteral("ComboBoxGraphKind"));
    m_kind->addItems({QStringLiteral("Объем отгрузки в тоннах"), QStringLiteral("Суммы отгрузки и оплаты")});
    // graphKindIndex picks the first kind: 0 for tonnes, 1 for shipment and payment sums.
    m_kind->setCurrentIndex(graphKindIndex);
    row->addWidget(m_kind);
    row->addStretch(1);
    auto *print = new QPushButton(QStringLiteral("Распечатать"), top);
    print->setObjectName(QStringLiteral("ButPrint"));
    auto *reload = new QPushButton(QStringLiteral("Обновить данные"), top);
    reload->setObjectName(QStringLiteral("ButReload"));
    auto *exit = new QPushButton(QStringLiteral("Закрыть"), top);
    exit->setObjectName(QStringLiteral("ButExit"));
    row->addWidget(print);
    row->addWidget(reload);
    row->addWidget(exit);

    m_sales = chartView(QStringLiteral("DBChartSales"), this);
    QChart *sales = m_sales->chart();
    sales->addSeries(lineSeries(QStringLiteral("Series0"), Qt::red));
    sales->addSeries(lineSeries(QStringLiteral("Series1"), Green));
    QLineSeries *average = lineSeries(QStringLiteral("Series2"), Qt::blue);
    average->setName(QStringLiteral("Среднеедневное"));
    sales->addSeries(average);
    sales->legend()->setAlignment(Qt::AlignBottom);

    m_saldo = chartView(QStringLiteral("DBChartSaldo"), this);
    // The balance chart keeps a fixed height, and the sales chart takes the remaining space
    // through stretch 1.
    m_saldo->setFixedHeight(285);
    QChart *saldo = m_saldo->chart();
    QLineSeries *zero = lineSeries(QStringLiteral("Zero"), Qt::black);
    zero->setName(QStringLiteral("Zero"));
    saldo->addSeries(zero);
    QLineSeries *balance = lineSeries(QStringLiteral("SaldoSeries"), Red);
    balance->setName(QStringLiteral("Сальдо продаж"));
    saldo->addSeries(balance);
    // Point markers are shown so that each day's balance point can be coloured on its own in
    // ButReloadClick.
    balance->setPointsVisible(true);
    balance->setMarkerSize(9);
    zero->setColor(Qt::black);
    balance->setColor(Red);
    saldo->legend()->hide();

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(top);
    box->addWidget(m_sales, 1);
    box->addWidget(m_saldo);

    connect(reload, &QPushButton::clicked, this, [this] { ErrorDisplay::guard([this] { ButReloadClick(); }); });
    // activated fires only on a user choice, so setCurrentIndex in the constructor does not
    // trigger a load.
    connect(m_kind, &QComboBox::activated, this, [this] { ErrorDisplay::guard([this] { ButReloadClick(); }); });
    connect(print, &QPushButton::clicked, this, [this] { ErrorDisplay::guard([this] { ButPrintClick(); }); });
    connect(exit, &QPushButton::clicked, this, &QDialog::close);
}

QLineSeries *TFormSalesGraph::salesSeries(int index) const
{
    // value(index) gives null for an index with no series behind it.
    return static_cast<QLineSeries *>(m_sales->chart()->series().value(index));
}

QLineSeries *TFormSalesGraph::saldoSeries(int index) const
{
    return static_cast<QLineSeries *>(m_saldo->chart()->series().value(index));
}

void TFormSalesGraph::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show loads the data and resizes the window, so showing it again keeps the
    // current charts and geometry.
    if (m_shown)
        return;
    m_shown = true;
    ErrorDisplay::guard([this] { ButReloadClick(); });
    if (QScreen *screen = this->screen())
        setGeometry(QRect(QPoint(0, 0), screen->availableGeometry().size()));
}

void TFormSalesGraph::ButReloadClick()
{
    SalesGraph &g = *m_graph;
    // The kind must be set before reload, which reads GraphKindIndex.
    g.GraphKindIndex = m_kind->currentIndex();
    g.reload(m_kind->currentText());
    setWindowTitle(g.caption());
    m_sales->chart()->setTitle(ShownText::chartText(g.salesTitle()));

    QLineSeries *ship = salesSeries(0);
    ship->setName(ShownText::chartText(g.series0Title()));
    ship->replace(g.series0());
    QLineSeries *pay = salesSeries(1);
    pay->setName(ShownText::chartText(g.series1Title()));
    pay->replace(g.series1());
    // A hidden payment series stays in the chart but is left out of the axis ranges by fitAxes.
    pay->setVisible(g.series1Visible());
    QLineSeries *average = salesSeries(2);
    QList<QPointF> line;
    // The average is a horizontal segment at g.average() from the first to the last shipment day.
    // An empty shipment series leaves it empty.
    if (!g.series0().isEmpty())
        line = {QPointF(g.series0().first().x(), g.average()), QPointF(g.series0().last().x(), g.average())};
    average->replace(line);
    // Sums (kind 1) show whole numbers on the Y axis, and tonnes show two decimals.
    const QString format = g.GraphKindIndex == 1 ? QStringLiteral("%.0f") : QStringLiteral("%.2f");
    fitAxes(m_sales->chart(), format);

    m_saldo->chart()->setTitle(ShownText::chartText(g.saldoTitle()));
    QLineSeries *zero = saldoSeries(0);
    QLineSeries *balance = saldoSeries(1);
    // Both series are cleared before refilling. The zero line gets one point at Y 0 for each
    // balance day, so it spans exactly the same days.
    zero->clear();
    balance->clear();
    for (const SalesGraph::BalancePoint &p : g.balance()) {
        balance->append(p.point);
        // count() - 1 is the point just appended; it is drawn green when its balance is positive
        // and red otherwise.
        balance->setPointConfiguration(balance->count() - 1, QXYSeries::PointConfiguration::Color,
                                       p.positive ? Green : Red);
        zero->append(QPointF(p.point.x(), 0));
    }
    fitAxes(m_saldo->chart(), QStringLiteral("%.0f"));
}

void TFormSalesGraph::printTo(QPrinter &printer)
{
    QPainter painter(&printer);
    // The viewport covers the whole printable page, and render scales the upper chart to fit it.
    const QRect page = painter.viewport();
    m_sales->render(&painter, page);
}

void TFormSalesGraph::ButPrintClick()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // A cancelled print dialog prints nothing.
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    printTo(printer);
}
