/*
 * Fades a window in on a timer. start sets opacity to zero and starts ticking. Each tick takes
 * FadeIn's next alpha, applies alpha/255 as opacity and emits stepped, until FadeIn reports the
 * fade finished.
 */
#include "WindowFader.h"

#include <QTimer>
#include <QWidget>

WindowFader::WindowFader(QWidget *window, FadeIn fade, int intervalMs, bool repaintEachStep)
    : QObject(window), m_window(window), m_fade(fade), m_timer(new QTimer(window)), m_repaint(repaintEachStep)
{
    m_timer->setObjectName(QStringLiteral("TimerShow"));
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &WindowFader::TimerShowTimer);
}

void WindowFader::start()
{
    m_alpha = 0;
    m_window->setWindowOpacity(0.0);
    emit stepped(m_alpha);
    m_timer->start();
}

void WindowFader::TimerShowTimer()
{
    m_alpha = m_fade.next(m_alpha);
    if (FadeIn::finished(m_alpha))
        m_timer->stop();
    m_window->setWindowOpacity(m_alpha / 255.0);
    if (m_repaint)
        m_window->repaint();
    emit stepped(m_alpha);
}
