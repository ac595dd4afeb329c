#pragma once

#include "help/FadeIn.h"

#include <QObject>

class QTimer;
class QWidget;

// Drives a window's fade-in with its timer TimerShow: the opacity starts at 0 and follows the
// fade's steps, one per tick, up to 255 (repainting after each step when asked).
class WindowFader : public QObject
{
    Q_OBJECT
public:
    WindowFader(QWidget *window, FadeIn fade, int intervalMs, bool repaintEachStep);

    QTimer *TimerShow() const { return m_timer; }
    int alpha() const { return m_alpha; }

    void start();
    // One step of the fade.
    void TimerShowTimer();

signals:
    void stepped(int alpha);

private:
    QWidget *m_window;
    FadeIn m_fade;
    QTimer *m_timer;
    bool m_repaint;
    int m_alpha = 255;
};
