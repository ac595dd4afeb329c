/*
 * Builds a frameless splash window: a generated picture behind a word-wrapped bold application
 * name, a status line, and a 0 to 100 progress bar without text. Start-up code updates it through
 * setStatus and setProgress. On showing, it fades in or opens from its centre, as FadeCapable
 * decided at construction.
 */
#include "TFormSplash.h"

#include "CentreOpening.h"

#include "DecorPicture.h"
#include "WindowFader.h"
#include "WindowOpacitySupport.h"
#include "shell/ui/WindowCentering.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TFormSplash::TFormSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), FadeCapable(PlatformSupportsOpacity()),
      m_picture(new QLabel(this)), m_appName(new QLabel(this)), m_status(new QLabel(this)),
      m_progress(new QProgressBar(this)), m_fader(new WindowFader(this, FadeIn::splash(), 50, true)),
      m_opening(new CentreOpening(this, 500))
{
    setObjectName(QStringLiteral("FormSplash"));
    setFixedSize(480, 260);

    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setScaledContents(true);
    m_picture->setGeometry(rect());
    // Painted after setFixedSize, so the picture is made at 480 × 260.
    m_picture->setPixmap(DecorPicture(size()));

    m_appName->setObjectName(QStringLiteral("LabelAppName"));
    m_appName->setTextFormat(Qt::PlainText); // the company name comes from the ini file
    QFont title = font();
    title.setPointSize(14);
    title.setBold(true);
    m_appName->setFont(title);
    m_appName->setAlignment(Qt::AlignCenter);
    m_appName->setWordWrap(true);
    QPalette navy = m_appName->palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    m_appName->setPalette(navy);

    m_status->setObjectName(QStringLiteral("LabelStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setText(QStringLiteral("дождитесь загрузки программы..."));
    // The status line reuses the navy palette of the name.
    m_status->setPalette(navy);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 20, 16, 16);
    layout->addWidget(m_appName);
    layout->addStretch();
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    m_picture->lower();
    CenterOnScreen(this);
}

void TFormSplash::setStatus(const QString &text)
{
    m_status->setText(text);
    // repaint paints immediately rather than scheduling, so the new text shows even while start-up
    // work keeps the event loop from running.
    m_status->repaint();
}

void TFormSplash::setProgress(int value)
{
    m_progress->setValue(value);
    m_progress->repaint();
}

void TFormSplash::showEvent(QShowEvent *event)
{
    // Only one effect runs per showing. The fader zeroes opacity before the base show handling,
    // while the mask opening starts after it.
    if (FadeCapable)
        m_fader->start();
    QWidget::showEvent(event);
    if (!FadeCapable)
        m_opening->start();
}

void TFormSplash::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_picture->setGeometry(rect());
}
