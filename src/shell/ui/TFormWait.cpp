#include "TFormWait.h"

#include "WindowCentering.h"
#include "data/PumpMessages.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {
QPointer<TFormWait> &current()
{
    static QPointer<TFormWait> p;
    return p;
}
} // namespace

TFormWait::TFormWait(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FormWait"));
    setWindowTitle(QStringLiteral("Загрузка данных"));
    setCursor(Qt::WaitCursor);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xFF, 0xC0));
    setPalette(pal);

    auto *label = new QLabel(QStringLiteral("Дождитесь загрузки данных"), this);
    label->setObjectName(QStringLiteral("Label1"));
    QFont big(QStringLiteral("DejaVu Serif"));
    big.setPointSize(18);
    big.setBold(true);
    label->setFont(big);
    label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    resize(420, 120);
    CenterOnScreen(this);
    current() = this;
}

TFormWait::~TFormWait() = default;

TFormWait *TFormWait::instance()
{
    return current();
}

TFormWait::Scope::Scope(TFormWait *wait) : m_wait(wait)
{
    if (!m_wait)
        return;
    m_wait->show();
    m_wait->repaint();
    PumpMessages();
}

TFormWait::Scope::~Scope()
{
    if (m_wait)
        m_wait->hide();
}
