#include "DynamicsCharts.h"

#include "data/DataSet.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QValueAxis>
#include <limits>

namespace DynamicsCharts {

QChartView *make(const QString &name, const QVector<Line> &lines, QWidget *parent)
{
    auto *chart = new QChart();
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto *x = new QDateTimeAxis();
    x->setFormat(QStringLiteral("dd.MM.yyyy"));
    auto *y = new QValueAxis();
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (const Line &line : lines) {
        auto *series = new QLineSeries();
        series->setName(line.title);
        series->setObjectName(line.field);
        QPen pen(QColor(line.color));
        pen.setWidth(2);
        series->setPen(pen);
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    auto *view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

void clear(QChartView &view)
{
    for (QAbstractSeries *series : view.chart()->series())
        static_cast<QLineSeries *>(series)->clear();
}

void refresh(QChartView &view, const DataSet &data, const QString &title)
{
    QChart *chart = view.chart();
    chart->setTitle(title);
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    qint64 first = 0;
    qint64 last = 0;
    for (QAbstractSeries *abstract : chart->series()) {
        auto *series = static_cast<QLineSeries *>(abstract);
        QList<QPointF> points;
        for (int row = 0; row < data.rowCount(); ++row) {
            const QVariant value = data.value(row, series->objectName());
            const qint64 x = data.value(row, QStringLiteral("CheckDate")).toDate().startOfDay().toMSecsSinceEpoch();
            if (row == 0)
                first = x;
            last = x;
            if (value.isNull())
                continue;
            points.append(QPointF(double(x), value.toDouble()));
            low = qMin(low, value.toDouble());
            high = qMax(high, value.toDouble());
        }
        series->replace(points);
    }
    if (low > high)
        low = high = 0;
    if (low == high) {
        low -= 1;
        high += 1;
    }
    if (first == last)
        last = first + 86400000;
    const auto xs = chart->axes(Qt::Horizontal);
    const auto ys = chart->axes(Qt::Vertical);
    xs.first()->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
    static_cast<QValueAxis *>(ys.first())->setRange(low, high);
    static_cast<QValueAxis *>(ys.first())->applyNiceNumbers();
}

void set3D(QChartView &view, bool on)
{
    QTransform tilt;
    if (on)
        tilt.rotate(20, Qt::XAxis).rotate(-12, Qt::YAxis);
    view.setTransform(tilt);
    view.setProperty("View3D", on);
}

bool is3D(const QChartView &view)
{
    return view.property("View3D").toBool();
}

} // namespace DynamicsCharts
