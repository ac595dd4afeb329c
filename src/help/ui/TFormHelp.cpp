/*
 * Builds the help dialog: a toolbar with contents, back and close buttons, a HelpBrowser in the
 * middle, and a close button below. HelpNavigator drives the page flow. The buttons and clicked
 * links call it, and its pageLoaded signal hands each page to the browser, which then scrolls to
 * any fragment.
 */
#include "TFormHelp.h"

#include "HelpBrowser.h"
#include "help/HelpNavigator.h"
#include "shell/ui/WindowCentering.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Adds a text-only tool button with the given object name to the bar, and returns it so the caller
// can connect its click.
QToolButton *toolButton(QToolBar *bar, const char *name, const QString &text)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}
} // namespace

TFormHelp::TFormHelp(const QString &helpHost, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_navigator(new HelpNavigator(HelpNavigator::startPage(helpHost), this)), m_browser(new HelpBrowser(m_navigator, this))
{
    setObjectName(QStringLiteral("FormHelp"));
    setWindowTitle(QStringLiteral("Как пользоваться программой"));
    setSizeGripEnabled(true);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    connect(toolButton(bar, "ToolButton1", QStringLiteral("     К содержанию     ")), &QToolButton::clicked, this,
            &TFormHelp::ToolButton1Click);
    bar->addSeparator();
    connect(toolButton(bar, "ToolButton3", QStringLiteral("Назад")), &QToolButton::clicked, this,
            &TFormHelp::ToolButton3Click);
    bar->addSeparator();
    connect(toolButton(bar, "ToolButton5", QStringLiteral("Закрыть")), &QToolButton::clicked, this,
            &TFormHelp::ToolButton5Click);

    m_browser->setObjectName(QStringLiteral("CppWebBrowser1"));
    // With link following off, every click goes through linkClicked and the navigator instead of
    // QTextBrowser's own loading.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &TFormHelp::linkClicked);
    // The third pageLoaded argument is ignored here.
    connect(m_navigator, &HelpNavigator::pageLoaded, this,
            [this](const QUrl &url, const QString &html, bool) { showPage(url, html); });

    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("BitBtn1"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *bottom = new QHBoxLayout();
    bottom->addStretch();
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 6);
    layout->addWidget(bar);
    layout->addWidget(m_browser, 1);
    layout->addLayout(bottom);
    resize(800, 600);
    CenterOnScreen(this);
}

QTextBrowser *TFormHelp::CppWebBrowser1() const
{
    return m_browser;
}

void TFormHelp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The start page is requested after the base handling, so a page load begins every time the
    // dialog is shown.
    m_navigator->goHome();
}

void TFormHelp::ToolButton1Click()
{
    m_navigator->goHome();
}

void TFormHelp::ToolButton3Click()
{
    m_navigator->back();
}

void TFormHelp::ToolButton5Click()
{
    reject();
}

void TFormHelp::showPage(const QUrl &url, const QString &html)
{
    m_browser->showPage(url, html);
    // A fragment in the loaded address, such as page.html#part2, scrolls to that anchor once the
    // HTML is set.
    if (url.hasFragment())
        m_browser->scrollToAnchor(url.fragment());
}

void TFormHelp::linkClicked(const QUrl &url)
{
    // Relative links resolve against the current address, and any target that is not http or https
    // is dropped without navigating.
    const QUrl target = m_navigator->currentUrl().resolved(url);
    if (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https"))
        return;
    // A jump inside the page on show needs no fetch.
    if (url.toString().startsWith(QLatin1Char('#'))) {
        m_browser->scrollToAnchor(url.fragment());
        return;
    }
    m_navigator->navigate(target);
}
