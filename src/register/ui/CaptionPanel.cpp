/*
 * Builds a raised, framed panel with two centred plain-text labels stacked vertically, the caption
 * 5 points and the day 2 points above their default size; the frame is named captionName plus
 * "Panel" and each label gets its given name.
 */
#include "CaptionPanel.h"

#include "components/ui/ShownText.h"

#include <QLabel>
#include <QVBoxLayout>

CaptionPanel::CaptionPanel(const QString &captionName, const QString &dayName, QWidget *parent)
    : QFrame(parent), m_caption(new QLabel(this)), m_day(new QLabel(this))
{
    setObjectName(captionName + QStringLiteral("Panel"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_caption->setObjectName(captionName);
    m_day->setObjectName(dayName);
    QFont big = m_caption->font();
    big.setPointSize(big.pointSize() + 5);
    m_caption->setFont(big);
    QFont dayFont = m_day->font();
    dayFont.setPointSize(dayFont.pointSize() + 2);
    m_day->setFont(dayFont);
    for (QLabel *l : {m_caption, m_day}) {
        ShownText::plain(l);
        l->setAlignment(Qt::AlignCenter);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(2);
    layout->addWidget(m_caption);
    layout->addWidget(m_day);
}
