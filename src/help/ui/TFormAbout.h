#pragma once

#include <QDialog>

class QLabel;
class CentreOpening;
class WindowFader;

// The about box: the program's name over a picture, fading in where translucent windows exist.
class TFormAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAbout(QWidget *parent = nullptr);

    // Decided at creation: whether the window fades in.
    bool FadeCapable;

    QLabel *LabelCorpName() const { return m_corpName; }
    WindowFader *fader() const { return m_fader; }
    // Opens the window from its centre where it cannot fade (1500 ms).
    CentreOpening *opening() const { return m_opening; }

    // Puts 17 blanks + "Реестр платежей " + corpName into the title line.
    void setCorpName(const QString &corpName);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_picture;
    QLabel *m_corpName;
    WindowFader *m_fader;
    CentreOpening *m_opening;
};
