/*
 * Converts the 0x00BBGGRR colours and stored pen records to Qt's QColor and QPen, and back. Qt
 * line styles without a stored counterpart, and InsideFrame, come back as Solid, so a round trip
 * need not keep the style.
 */
#include "ColorConvert.h"

QColor ToQColor(TColor color)
{
    // System colours (negative values) have no fixed RGB; their low bytes are read as one.
    return QColor(ColorRed(color), ColorGreen(color), ColorBlue(color));
}

TColor FromQColor(const QColor &color)
{
    // toRgb first, so colours held in other specs give their RGB components.
    const QColor rgb = color.toRgb();
    return ColorFromRgb(rgb.red(), rgb.green(), rgb.blue());
}

QPen ToQPen(const PenAttributes &pen)
{
    QPen out(ToQColor(pen.Color));
    out.setWidth(pen.Width);
    switch (pen.Style) {
    case PenStyle::Solid:
    // InsideFrame has no Qt style and is drawn as a solid line.
    case PenStyle::InsideFrame:
        out.setStyle(Qt::SolidLine);
        break;
    case PenStyle::Dash:
        out.setStyle(Qt::DashLine);
        break;
    case PenStyle::Dot:
        out.setStyle(Qt::DotLine);
        break;
    case PenStyle::DashDot:
        out.setStyle(Qt::DashDotLine);
        break;
    case PenStyle::DashDotDot:
        out.setStyle(Qt::DashDotDotLine);
        break;
    case PenStyle::Clear:
        out.setStyle(Qt::NoPen);
        break;
    }
    return out;
}

PenAttributes FromQPen(const QPen &pen)
{
    PenAttributes out;
    out.Width = pen.width();
    out.Color = FromQColor(pen.color());
    switch (pen.style()) {
    case Qt::DashLine:
        out.Style = PenStyle::Dash;
        break;
    case Qt::DotLine:
        out.Style = PenStyle::Dot;
        break;
    case Qt::DashDotLine:
        out.Style = PenStyle::DashDot;
        break;
    case Qt::DashDotDotLine:
        out.Style = PenStyle::DashDotDot;
        break;
    case Qt::NoPen:
        out.Style = PenStyle::Clear;
        break;
    // Custom dash patterns and any other Qt style are stored as Solid.
    default:
        out.Style = PenStyle::Solid;
        break;
    }
    return out;
}

QPen SolidPen(TColor color, int width)
{
    // A QPen built from a colour draws a solid line, so only the width needs setting.
    QPen pen(ToQColor(color));
    pen.setWidth(width);
    return pen;
}
