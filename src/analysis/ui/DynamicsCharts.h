#pragma once

#include <QString>
#include <QVector>

class DataSet;
class QChartView;
class QWidget;

// The line charts of the balance dynamics (Qt Charts in place of the database charts): each
// series takes CheckDate as X and one field of the work table as Y; a NULL value is no point.
namespace DynamicsCharts {

struct Line {
    QString title;
    QString field;
    QString color; // a colour name
};

QChartView *make(const QString &name, const QVector<Line> &lines, QWidget *parent);

// Refills the series from the data set's visible rows and sets the chart title.
void refresh(QChartView &view, const DataSet &data, const QString &title);
void clear(QChartView &view);

// "Объемный вид": no 3D in Qt Charts, so the view is tilted in perspective; "Обычный вид"
// takes the tilt away.
void set3D(QChartView &view, bool on);
bool is3D(const QChartView &view);

} // namespace DynamicsCharts
