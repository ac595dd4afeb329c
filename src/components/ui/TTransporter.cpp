/*
 * Draws the conveyor directly onto the widget on every paint, with nothing cached. The bar runs
 * between the roller centres, the rollers sit at both ends, and the hubs scale with R1Persent. Any
 * exception during painting becomes a beep.
 */
#include "TTransporter.h"

#include "CanvasShapes.h"
#include "ColorConvert.h"

#include <QApplication>
#include <QPainter>

TTransporter::TTransporter(QWidget *parent)
    : QWidget(parent), m_bodyBrush(ToQColor(clNavy)), m_c1Brush(ToQColor(clBlack)),
      m_c2Brush(ToQColor(clYellow)), m_pen(SolidPen(clYellow)), m_r1Pen(SolidPen(clRed)),
      m_r2Pen(SolidPen(clRed))
{
    setFocusPolicy(Qt::StrongFocus);
    resize(100, 20);
}

void TTransporter::paintEvent(QPaintEvent *)
{
    try {
        QPainter canvas(this);
        PaintTo(canvas);
    } catch (...) {
        QApplication::beep();
    }
}

void TTransporter::PaintTo(QPainter &canvas)
{
    const int w = width();
    const int h = height();
    // Integer halving gives the roller radius. For example, at 100x20, r is 10: the bar spans x
    // 10..90, the rollers are centred at 10 and 90, and at 70% the hubs have radius 7.
    const int r = h / 2;
    canvas.setPen(m_pen);
    canvas.setBrush(m_bodyBrush);
    DrawCanvasRect(canvas, r, 0, w - r, h);
    canvas.setPen(m_r2Pen);
    canvas.setBrush(m_c2Brush);
    // The rollers are drawn after the bar, so they cover its ends; the hubs then go on top of the
    // rollers.
    for (const int cx : {r, w - r})
        DrawCanvasEllipse(canvas, cx - r, 0, cx + r, 2 * r);
    const int hub = r * m_r1Persent / 100;
    canvas.setPen(m_r1Pen);
    canvas.setBrush(m_c1Brush);
    for (const int cx : {r, w - r})
        DrawCanvasEllipse(canvas, cx - hub, r - hub, cx + hub, r + hub);
}
