/*
 * Provides a top-level wait window with a caption, a row counter and a note line. The last one
 * constructed is held in a function-local static that instance() returns, and it registers itself
 * as the FetchProgress handler so that fetch reports reach showFetchProgress. Scope shows the
 * window for the length of a block and hides it on exit. A window shown only because of a fetch
 * records that in m_shownForFetch, so the end of the fetch hides it again, while one already shown
 * by a Scope stays up.
 */
#include "TFormWait.h"

#include "WindowCentering.h"
#include "data/FetchProgress.h"
#include "data/PumpMessages.h"

#include <QCoreApplication>
#include <QLocale>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// A QPointer becomes null when the window is destroyed, so instance() then returns null rather
// than a dangling pointer.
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
    m_rows = new QLabel(this);
    m_rows->setObjectName(QStringLiteral("LabelRows"));
    m_rows->setAlignment(Qt::AlignCenter);
    m_rows->setTextFormat(Qt::PlainText);
    m_rows->hide();
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("LabelNote"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_rows);
    layout->addWidget(m_note);
    resize(420, 120);
    CenterOnScreen(this);
    current() = this;
    // The handler captures this, so the destructor clears it, but only while this window is still
    // current() and a later instance's handler is left alone.
    FetchProgress::setHandler([this](qint64 rows) { showFetchProgress(rows); });
}

TFormWait::~TFormWait()
{
    if (current() == this)
        FetchProgress::setHandler(nullptr);
}

void TFormWait::showFetchProgress(qint64 rows)
{
    // A negative count ends the fetch: for example -1 after 12000 rows hides the counter, and it
    // hides the window only if this fetch was what showed it.
    if (rows < 0) {
        m_rows->hide();
        if (m_shownForFetch)
            hide();
        m_shownForFetch = false;
        return;
    }
    // If the window is already visible, for example inside a Scope, m_shownForFetch stays false
    // and the end of the fetch leaves it showing.
    if (!isVisible()) {
        m_shownForFetch = true;
        show();
    }
    // The count is formatted with digit grouping by the Russian locale.
    m_rows->setText(QStringLiteral("Получено строк: %1").arg(QLocale(QLocale::Russian).toString(rows)));
    m_rows->show();
    // repaint paints at once, where update would only schedule a paint that cannot run until
    // events are processed.
    repaint();
    // Painting and other posted work, but no clicks, keys or timers: no second load can start
    // on the connection in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
}

void TFormWait::showNote(const QString &text)
{
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
    // A hidden window is not repainted, and the new text appears when it is next shown.
    if (isVisible())
        repaint();
}

TFormWait *TFormWait::instance()
{
    return current();
}

TFormWait::Scope::Scope(TFormWait *wait) : m_wait(wait)
{
    // With no instance yet, nothing is shown and the destructor does nothing either.
    if (!m_wait)
        return;
    m_wait->show();
    m_wait->repaint();
    // Lets pending events run so that the window is on screen before the long work blocks the
    // event loop.
    PumpMessages();
}

TFormWait::Scope::~Scope()
{
    // Hides the window whether or not it was visible before the Scope began.
    if (m_wait)
        m_wait->hide();
}
