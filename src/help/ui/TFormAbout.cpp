/*
 * Builds a fixed-size about dialog: a generated picture filling the window, with a bold navy title
 * line and three centred text lines over it. Two buttons placed off screen give Enter and Esc
 * their meaning. On showing, the window either fades in through its WindowFader or, where opacity
 * is unsupported, opens from its centre through CentreOpening. FadeCapable fixes that choice at
 * construction.
 */
#include "TFormAbout.h"

#include "CentreOpening.h"

#include "DecorPicture.h"
#include "WindowFader.h"
#include "WindowOpacitySupport.h"
#include "shell/ui/WindowCentering.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormAbout::TFormAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FadeCapable(PlatformSupportsOpacity()), m_picture(new QLabel(this)), m_corpName(new QLabel(this)),
      m_fader(new WindowFader(this, FadeIn::about(), 100, false)), m_opening(new CentreOpening(this, 1500))
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The picture is sized and painted after this, so DecorPicture receives the final 480 × 300
    // size.
    setFixedSize(480, 300);

    m_picture->setObjectName(QStringLiteral("Image2"));
    m_picture->setScaledContents(true);
    m_picture->setGeometry(rect());
    m_picture->setPixmap(DecorPicture(size()));

    m_corpName->setObjectName(QStringLiteral("LabelCorpName"));
    m_corpName->setTextFormat(Qt::PlainText); // the company name comes from the ini file
    QFont title = font();
    title.setPointSize(13);
    title.setBold(true);
    m_corpName->setFont(title);
    QPalette navy = m_corpName->palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    m_corpName->setPalette(navy);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 16, 12, 14);
    layout->addWidget(m_corpName);
    layout->addStretch();
    const char *lines[][2] = {{"Label1", "Разработка: отдел автоматизации управления"},
                              {"Label2", "Вопросы и предложения: тел. 2-33-33 (внутр.)"},
                              {"Label3", "Электронная почта: asu@kolobra.example"}};
    for (const auto &line : lines) {
        auto *l = new QLabel(QString::fromUtf8(line[1]), this);
        l->setObjectName(QString::fromLatin1(line[0]));
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }

    // Outside the visible area: they only give Enter and Esc their meaning.
    auto *ok = new QPushButton(QStringLiteral("Закрыть"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setDefault(true);
    ok->setGeometry(-200, -200, 80, 24);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    cancel->setGeometry(-200, -100, 80, 24);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Keeps the picture beneath every other child, so the labels draw over it.
    m_picture->lower();
    CenterOnScreen(this);
}

void TFormAbout::setCorpName(const QString &corpName)
{
    // The label is plain text, so corpName is shown literally, with no markup interpreted.
    m_corpName->setText(QString(17, QLatin1Char(' ')) + QStringLiteral("Реестр платежей ") + corpName);
}

void TFormAbout::showEvent(QShowEvent *event)
{
    // Only one of the two effects runs per showing. The fader sets zero opacity before the base
    // show handling, while the mask opening begins after it.
    if (FadeCapable)
        m_fader->start();
    QDialog::showEvent(event);
    if (!FadeCapable)
        m_opening->start();
}

void TFormAbout::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Keeps the picture covering the whole client area; because contents are scaled, the existing
    // pixmap stretches rather than being painted again.
    m_picture->setGeometry(rect());
}
