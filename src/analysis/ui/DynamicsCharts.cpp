/*
 * Builds date-based line charts whose series are filled from a DataSet and shown one page of rows
 * at a time. make creates a chart with a date X axis, a value Y axis and one series per Line; each
 * series' object name holds the data column it reads. refresh fills every series from that column
 * against CheckDate and hands the row dates to the view, which fits both axes to the current page.
 * The free functions reach the paging through a cast to the private view class, so they expect
 * views made by make. set3D tilts the view and records the state in a property.
 */
#include "DynamicsCharts.h"

#include "components/ui/ShownText.h"
#include "data/DataSet.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QKeyEvent>
#include <QLineSeries>
#include <QValueAxis>
#include <limits>

namespace {

// Milliseconds in a day, used to widen a one-day X range.
constexpr double Day = 86400000.0;

// The chart view with its rows' X values, so that the axes can follow one page of rows.
class PagedChartView : public QChartView
{
public:
    PagedChartView(QChart *chart, int pointsPerPage, QWidget *parent)
        : QChartView(chart, parent), m_perPage(pointsPerPage)
    {
        setFocusPolicy(Qt::StrongFocus);
    }

    // New rows always start at page 1.
    void setRows(QVector<double> xs)
    {
        m_rowXs = std::move(xs);
        m_page = 1;
        showPage();
    }

    int pageCount() const
    {
        if (m_perPage <= 0 || m_rowXs.isEmpty())
            return 1;
        // Rounds up: 25 rows at 10 per page give 3 pages. A non-positive page size, or no rows,
        // gives one page.
        return int((m_rowXs.size() + m_perPage - 1) / m_perPage);
    }

    int page() const { return m_page; }

    void setPage(int number)
    {
        // Clamped to 1..pageCount, so PageUp on the first page or PageDown on the last keeps the
        // page but still redraws.
        m_page = qBound(1, number, pageCount());
        showPage();
    }

protected:
    // Handled keys turn pages, and any other key goes to the base view. The StrongFocus set in the
    // constructor lets the view receive these keys.
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_PageDown: setPage(m_page + 1); break;
        case Qt::Key_PageUp: setPage(m_page - 1); break;
        case Qt::Key_Home: setPage(1); break;
        case Qt::Key_End: setPage(pageCount()); break;
        default: QChartView::keyPressEvent(event); return;
        }
        event->accept();
    }

private:
    // The X axis spans the page's rows, the Y axis the values of the points among them.
    void showPage()
    {
        double first = 0;
        double last = 0;
        if (!m_rowXs.isEmpty()) {
            const int per = m_perPage > 0 ? m_perPage : int(m_rowXs.size());
            const int from = (m_page - 1) * per;
            // Page 3 of 25 rows at 10 per page spans rows 20 to 24; the last page may be short.
            const int to = int(qMin<qsizetype>(from + per, m_rowXs.size())) - 1;
            first = m_rowXs.at(from);
            last = m_rowXs.at(to);
        }
        double low = std::numeric_limits<double>::max();
        double high = std::numeric_limits<double>::lowest();
        for (QAbstractSeries *abstract : chart()->series()) {
            for (const QPointF &p : static_cast<QLineSeries *>(abstract)->points()) {
                // Only points whose date lies between the page's first and last row dates count
                // toward the Y range.
                if (p.x() < first || p.x() > last)
                    continue;
                low = qMin(low, p.y());
                high = qMax(high, p.y());
            }
        }
        // No point in range leaves low above high, and the range then becomes -1 to 1. An equal
        // low and high are widened by 1 either way, so the axis never has zero height.
        if (low > high)
            low = high = 0;
        if (low == high) {
            low -= 1;
            high += 1;
        }
        // A page of one date would give an empty X range, so it is widened to one day.
        if (first == last)
            last = first + Day;
        chart()->axes(Qt::Horizontal).first()->setRange(QDateTime::fromMSecsSinceEpoch(qint64(first)),
                                                        QDateTime::fromMSecsSinceEpoch(qint64(last)));
        auto *y = static_cast<QValueAxis *>(chart()->axes(Qt::Vertical).first());
        y->setRange(low, high);
        y->applyNiceNumbers();
    }

    int m_perPage;
    QVector<double> m_rowXs;
    int m_page = 1;
};

PagedChartView &paged(QChartView &view)
{
    return static_cast<PagedChartView &>(view);
}

const PagedChartView &paged(const QChartView &view)
{
    return static_cast<const PagedChartView &>(view);
}

} // namespace

namespace DynamicsCharts {

QChartView *make(const QString &name, const QVector<Line> &lines, QWidget *parent, int pointsPerPage)
{
    auto *chart = new QChart();
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto *x = new QDateTimeAxis();
    x->setFormat(QStringLiteral("dd.MM.yyyy"));
    auto *y = new QValueAxis();
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // The field is kept as the series' object name, and refresh reads the column of that name.
    for (const Line &line : lines) {
        auto *series = new QLineSeries();
        series->setName(ShownText::chartText(line.title));
        series->setObjectName(line.field);
        QPen pen(QColor(line.color));
        pen.setWidth(2);
        series->setPen(pen);
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    auto *view = new PagedChartView(chart, pointsPerPage, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

void clear(QChartView &view)
{
    // Only the points are removed; the series, the axes and the page state stay.
    for (QAbstractSeries *series : view.chart()->series())
        static_cast<QLineSeries *>(series)->clear();
}

void refresh(QChartView &view, const DataSet &data, const QString &title)
{
    QChart *chart = view.chart();
    // A branch name from the database or the ini file: Qt Charts would render it as rich text.
    chart->setTitle(ShownText::chartText(title));
    QVector<double> rowXs;
    rowXs.reserve(data.rowCount());
    for (int row = 0; row < data.rowCount(); ++row)
        rowXs.append(double(data.value(row, QStringLiteral("CheckDate")).toDate().startOfDay().toMSecsSinceEpoch()));
    for (QAbstractSeries *abstract : chart->series()) {
        auto *series = static_cast<QLineSeries *>(abstract);
        QList<QPointF> points;
        for (int row = 0; row < data.rowCount(); ++row) {
            const QVariant value = data.value(row, series->objectName());
            // Null values give no point, so the line joins the neighbouring dates across the gap.
            if (!value.isNull())
                points.append(QPointF(rowXs.at(row), value.toDouble()));
        }
        series->replace(points);
    }
    // Called after every series is replaced, because setRows fits the axes to the points then in
    // the series.
    paged(view).setRows(std::move(rowXs));
}

int pageCount(const QChartView &view)
{
    return paged(view).pageCount();
}

int page(const QChartView &view)
{
    return paged(view).page();
}

void setPage(QChartView &view, int number)
{
    paged(view).setPage(number);
}

void set3D(QChartView &view, bool on)
{
    QTransform tilt;
    // Off gives the identity transform, which undoes an earlier tilt.
    if (on)
        tilt.rotate(20, Qt::XAxis).rotate(-12, Qt::YAxis);
    view.setTransform(tilt);
    // The property records the state for is3D.
    view.setProperty("View3D", on);
}

bool is3D(const QChartView &view)
{
    return view.property("View3D").toBool();
}

} // namespace DynamicsCharts
