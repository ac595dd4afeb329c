#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class CentreOpening;
class WindowFader;

// The splash window of the start-up: the program's name, a status line and a progress bar.
class TFormSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TFormSplash(QWidget *parent = nullptr);

    // Decided at creation: whether the window fades in.
    bool FadeCapable;

    QLabel *LabelAppName() const { return m_appName; }
    QLabel *LabelStatus() const { return m_status; }
    QProgressBar *ProgressBar1() const { return m_progress; }
    WindowFader *fader() const { return m_fader; }
    // Opens the window from its centre where it cannot fade (500 ms).
    CentreOpening *opening() const { return m_opening; }

    // The status line and the progress bar, repainted at once.
    void setStatus(const QString &text);
    void setProgress(int value);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_picture;
    QLabel *m_appName;
    QLabel *m_status;
    QProgressBar *m_progress;
    WindowFader *m_fader;
    CentreOpening *m_opening;
};
