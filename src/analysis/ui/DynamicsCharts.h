#pragma once

#include <QString>
#include <QVector>

class DataSet;
class QChartView;
class QWidget;

// The line charts of the balance dynamics (Qt Charts in place of the database charts): each
// series takes CheckDate as X and one field of the work table as Y; a NULL value is no point.
// A chart may show its rows page by page: the axes then cover one page of rows, the series keep
// every point, and Page Up / Page Down (or setPage) turn the pages.
namespace DynamicsCharts {

struct Line {
    QString title;
    QString field;
    QString color; // a colour name
};

// `pointsPerPage` 0: all rows on one page.
QChartView *make(const QString &name, const QVector<Line> &lines, QWidget *parent, int pointsPerPage = 0);

// Refills the series from the data set's visible rows, sets the chart title (shown as written)
// and shows the first page.
void refresh(QChartView &view, const DataSet &data, const QString &title);
void clear(QChartView &view);

// Pages count from 1; a chart without rows has one empty page.
int pageCount(const QChartView &view);
int page(const QChartView &view);
// Shows page `number`, kept within 1 .. pageCount().
void setPage(QChartView &view, int number);

// "Объемный вид": no 3D in Qt Charts, so the view is tilted in perspective; "Обычный вид"
// takes the tilt away.
void set3D(QChartView &view, bool on);
bool is3D(const QChartView &view);

} // namespace DynamicsCharts
