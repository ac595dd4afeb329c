/*
 * Draws a tank: a rectangular main part, a funnel narrowing to a centred outlet, and water up to a
 * level. Model sizes are scaled by widget height over BoxH and width over MainW. Opaque mode
 * paints into a reused RGB image filled with the back colour, then copies it; transparent mode
 * paints straight onto the widget so the parent shows through. When the sizes cannot be mapped to
 * pixels, PaintTo throws and paintEvent calls OnPaintFault, which beeps by default. Pen and
 * colours are saved to and loaded from an ini section.
 */
#include "TWaterBox.h"

#include "CanvasShapes.h"
#include "ColorConvert.h"
#include "Veltrixutil.h"
#include "components/PenIni.h"
#include "data/IniFile.h"

#include <QApplication>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <stdexcept>

TWaterBox::TWaterBox(QWidget *parent) : QWidget(parent), OnPaintFault([] { QApplication::beep(); }), m_pen(SolidPen(clYellow))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 100);
}

void TWaterBox::setTransparent(bool v)
{
    m_transparent = v;
    setAttribute(Qt::WA_OpaquePaintEvent, !v);
    // Repaints synchronously, so the new mode shows at once.
    repaint();
}

void TWaterBox::paintEvent(QPaintEvent *)
{
    try {
        if (m_transparent) {
            QPainter canvas(this);
            PaintTo(canvas);
            return;
        }
        if (m_picture.size() != size())
            m_picture = QImage(size(), QImage::Format_RGB32);
        if (m_picture.isNull())
            return;
        m_picture.fill(ToQColor(m_backColor));
        {
            QPainter picture(&m_picture);
            PaintTo(picture);
        }
        QPainter canvas(this);
        canvas.drawImage(QPoint(0, 0), m_picture);
    } catch (...) {
        if (OnPaintFault)
            OnPaintFault();
    }
}

void TWaterBox::PaintTo(QPainter &canvas)
{
    const double w = width();
    const double h = height();
    // For example, height 200 with BoxH 10 gives uy 20. MainH 6 then gives mh 120, and WaterLevel
    // 4 gives s = 120 - 80 = 40.
    const double uy = h / m_boxH;
    const double ux = w / m_mainW;
    // An infinite scale has no pixel position (converting it to int is undefined).
    const double extent = std::max({std::fabs(m_mainH * uy), std::fabs(m_waterLevel * uy), std::fabs(m_bottomH * uy),
                                    std::fabs(m_bottomW * ux)});
    // A zero BoxH or MainW gives an infinite scale. NaN also fails the < test, so it throws as
    // well.
    if (!std::isfinite(uy) || !std::isfinite(ux) || !(extent < 1e9))
        throw std::range_error("TWaterBox: no finite scale");
    const double bw = m_bottomW * ux;
    const double bh = m_bottomH * uy;
    // bl centres the outlet horizontally; br mirrors it on the other side.
    const int bl = int(std::trunc((w - bw) / 2));
    const int br = int(w) - bl;
    const int mh = int(std::trunc(m_mainH * uy));
    const int s = int(std::trunc(m_mainH * uy - m_waterLevel * uy));
    const int p = std::max(m_pen.width(), 1);
    const int W = width();
    const int H = height();
    const int funnelBottom = mh + int(std::trunc(bh));
    const QColor water = ToQColor(m_waterColor);

    canvas.setPen(m_pen);
    // A positive s means the water line lies below the top: outline the box, then fill only from
    // the water line down. Otherwise the whole main part is filled.
    if (s > 0) {
        const QPoint outline[] = {{p, p}, {W - p, p}, {W - p, mh}, {p, mh}, {p, p}};
        canvas.drawPolyline(outline, 5);
        canvas.fillRect(CanvasRect(2 * p, s - 2 * p, W - 2 * p, mh), water);
    } else {
        canvas.setBrush(water);
        DrawCanvasRect(canvas, p, p, W - p, mh - p);
    }
    canvas.setBrush(water);
    const QPoint funnel[] = {{p, mh - p}, {W - p, mh - p}, {br, funnelBottom}, {bl, funnelBottom}};
    canvas.drawPolygon(funnel, 4);
    DrawCanvasRect(canvas, bl, funnelBottom, br, H);
    canvas.setBrush(Qt::NoBrush);
}

bool TWaterBox::SaveConfig()
{
    IniFile ini(PrivateProfilePath(m_configName));
    const QString section = objectName();
    bool ok = SavePenToIni(ini, section, QStringLiteral("Pen"), m_pen);
    // The call comes before && ok, so every value is written even after an earlier write fails.
    ok = ini.writeInteger(section, QStringLiteral("BackColor"), m_backColor) && ok;
    ok = ini.writeInteger(section, QStringLiteral("BorderColor"), m_borderColor) && ok;
    ok = ini.writeInteger(section, QStringLiteral("WaterColor"), m_waterColor) && ok;
    return ok;
}

bool TWaterBox::LoadConfig(const QString &section)
{
    const IniFile ini(PrivateProfilePath(m_configName));
    // An empty section falls back to objectName.
    const QString name = section.isEmpty() ? objectName() : section;
    QPen pen = m_pen;
    LoadPenFromIni(ini, name, QStringLiteral("Pen"), pen);
    // Current values serve as read defaults. Going through the setters makes the loaded values
    // take effect on screen.
    setPen(pen);
    setBackColor(ini.readInteger(name, QStringLiteral("BackColor"), m_backColor));
    setBorderColor(ini.readInteger(name, QStringLiteral("BorderColor"), m_borderColor));
    setWaterColor(ini.readInteger(name, QStringLiteral("WaterColor"), m_waterColor));
    return true;
}
