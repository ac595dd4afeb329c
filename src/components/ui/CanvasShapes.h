#pragma once

#include <QPainter>
#include <QRect>

// Shapes with the classic canvas rule: a rectangle or ellipse given by (left, top, right, bottom)
// covers the columns left..right-1 and the rows top..bottom-1, outline included.
inline QRect CanvasRect(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Outline with the painter's pen, filled with its brush.
inline void DrawCanvasRect(QPainter &p, int left, int top, int right, int bottom)
{
    p.drawRect(CanvasRect(left, top, right, bottom).adjusted(0, 0, -1, -1));
}

inline void DrawCanvasEllipse(QPainter &p, int left, int top, int right, int bottom)
{
    p.drawEllipse(CanvasRect(left, top, right, bottom).adjusted(0, 0, -1, -1));
}
