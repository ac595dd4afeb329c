/*
 * Reveals a window from its centre outwards. A 0-to-1 animation sets, on each step, a centred
 * rectangular mask that is that fraction of the window's size. The mask is dropped when the
 * animation finishes.
 */
#include "CentreOpening.h"

#include <QRegion>
#include <QVariantAnimation>
#include <QWidget>

CentreOpening::CentreOpening(QWidget *window, int durationMs)
    : QObject(window), m_window(window), m_animation(new QVariantAnimation(this))
{
    m_animation->setObjectName(QStringLiteral("CentreOpening"));
    m_animation->setDuration(durationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { show(v.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] { m_window->clearMask(); });
}

void CentreOpening::start()
{
    m_animation->stop();
    show(0.0);
    m_animation->start();
}

void CentreOpening::show(double fraction)
{
    if (fraction >= 1.0) {
        m_window->clearMask();
        m_window->update();
        return;
    }
    // qMax keeps the mask at least one pixel wide and high; for example, 480 × 0.25 gives a width
    // of 120, placed at x = (480 − 120) / 2 = 180.
    const int w = qMax(1, int(m_window->width() * fraction));
    const int h = qMax(1, int(m_window->height() * fraction));
    m_window->setMask(QRegion((m_window->width() - w) / 2, (m_window->height() - h) / 2, w, h));
    m_window->update();
}
