#pragma once

#include <QObject>

class QVariantAnimation;
class QWidget;

// Where windows cannot fade, a window opens from its centre outwards: its visible part grows
// from a point in the middle to the whole window over the given time.
class CentreOpening : public QObject
{
    Q_OBJECT
public:
    CentreOpening(QWidget *window, int durationMs);

    QVariantAnimation *animation() const { return m_animation; }
    void start();

private:
    void show(double fraction);

    QWidget *m_window;
    QVariantAnimation *m_animation;
};
