/*
 * Declares the conveyor widget with its brushes, pens and hub percentage. The body uses BodyBrush
 * with Pen, the rollers use C2Brush with R2Pen, and the hubs use C1Brush with R1Pen. Each setter
 * stores the value and schedules a repaint without comparing to the old one. PaintTo draws onto
 * any painter, but sizes everything from the widget.
 */
#pragma once

#include <QBrush>
#include <QPen>
#include <QWidget>

// A conveyor indicator: a belt drawn as a bar between two rollers with hubs.
class TTransporter : public QWidget
{
    Q_OBJECT
public:
    explicit TTransporter(QWidget *parent = nullptr);

    QBrush BodyBrush() const { return m_bodyBrush; }
    void setBodyBrush(const QBrush &v) { m_bodyBrush = v; update(); }
    QBrush C1Brush() const { return m_c1Brush; }
    void setC1Brush(const QBrush &v) { m_c1Brush = v; update(); }
    QBrush C2Brush() const { return m_c2Brush; }
    void setC2Brush(const QBrush &v) { m_c2Brush = v; update(); }
    QPen Pen() const { return m_pen; }
    void setPen(const QPen &v) { m_pen = v; update(); }
    QPen R1Pen() const { return m_r1Pen; }
    void setR1Pen(const QPen &v) { m_r1Pen = v; update(); }
    QPen R2Pen() const { return m_r2Pen; }
    void setR2Pen(const QPen &v) { m_r2Pen = v; update(); }
    // Hub radius in percent of the roller radius.
    qint16 R1Persent() const { return m_r1Persent; }
    // Not range-checked. Values above 100 draw hubs larger than the rollers.
    void setR1Persent(qint16 v) { m_r1Persent = v; update(); }

    void PaintTo(QPainter &canvas);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QBrush m_bodyBrush;
    QBrush m_c1Brush;
    QBrush m_c2Brush;
    QPen m_pen;
    QPen m_r1Pen;
    QPen m_r2Pen;
    // Used as r * percent / 100 in integer arithmetic, so the hub radius is truncated.
    qint16 m_r1Persent = 70;
};
