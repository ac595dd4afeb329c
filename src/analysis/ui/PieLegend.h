#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QVector>

class QChart;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

// The legend under a pie chart: one entry per slice (a colour mark and its text), wrapped into
// as many centred rows as the chart's width needs, with the plot area kept above it. The chart's
// own legend at the bottom puts every entry in one row and cuts the texts that do not fit, so
// the values were lost; here every text is shown whole. Texts are drawn as written (plain text).
class PieLegend : public QObject
{
    Q_OBJECT
public:
    struct Entry {
        QString text;
        QColor color;
    };

    // Hides the chart's own legend and follows the chart's size.
    explicit PieLegend(QChart &chart);

    void setEntries(const QVector<Entry> &entries);

    QStringList texts() const;
    // The rectangle of each entry's text, in the chart's coordinates.
    QVector<QRectF> textRects() const;

private:
    void layout();
    void clear();

    QChart &m_chart;
    QVector<QGraphicsRectItem *> m_marks;
    QVector<QGraphicsSimpleTextItem *> m_texts;
};
