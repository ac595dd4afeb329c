/*
 * Paints one fixed background at any size: a vertical white-to-blue gradient, five translucent
 * radial glows across the lower part, and a thin horizontal rule.
 */
#include "DecorPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

QPixmap DecorPicture(const QSize &size)
{
    // expandedTo keeps the pixmap at least 1 × 1, so an empty size still gives a picture to paint
    // on.
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, pixmap.height());
    sky.setColorAt(0.0, QColor(0xFF, 0xFF, 0xFF));
    sky.setColorAt(0.55, QColor(0xE8, 0xEE, 0xFA));
    sky.setColorAt(1.0, QColor(0xC4, 0xD2, 0xF0));
    p.fillRect(pixmap.rect(), sky);
    // A few soft glows.
    const int w = pixmap.width();
    const int h = pixmap.height();
    for (int i = 0; i < 5; ++i) {
        // The centres step across at 15%, 33%, 51%, 69% and 87% of the width, and alternate
        // between 56% (even i) and 68% (odd i) of the height.
        const QPointF centre(w * (0.15 + 0.18 * i), h * (0.62 + 0.06 * ((i % 2) ? 1 : -1)));
        QRadialGradient glow(centre, h * 0.35);
        glow.setColorAt(0.0, QColor(0x40, 0x60, 0xB0, 60));
        glow.setColorAt(1.0, QColor(0x40, 0x60, 0xB0, 0));
        p.setBrush(glow);
        p.setPen(Qt::NoPen);
        p.drawEllipse(centre, h * 0.35, h * 0.35);
    }
    // A thin rule above the lower lines of text.
    p.setPen(QPen(QColor(0x1C, 0x2C, 0x78, 110), 1));
    p.drawLine(QPointF(w * 0.08, h * 0.74), QPointF(w * 0.92, h * 0.74));
    return pixmap;
}
