#include "HelpBrowser.h"

#include "help/HelpNavigator.h"

#include <QImage>
#include <QScrollBar>
#include <QTextDocument>

namespace {
// The page's document asks its browser for every resource; on its own it would also read local
// files that a page names.
class HelpDocument : public QTextDocument
{
public:
    explicit HelpDocument(HelpBrowser *browser) : QTextDocument(browser), m_browser(browser) {}

protected:
    QVariant loadResource(int type, const QUrl &name) override { return m_browser->resourceFor(type, name); }

private:
    HelpBrowser *m_browser;
};
} // namespace

HelpBrowser::HelpBrowser(HelpNavigator *navigator, QWidget *parent) : QTextBrowser(parent), m_navigator(navigator)
{
    setDocument(new HelpDocument(this));
    connect(navigator, &HelpNavigator::resourceLoaded, this, &HelpBrowser::resourceLoaded);
}

void HelpBrowser::showPage(const QUrl &url, const QString &html)
{
    if (url.adjusted(QUrl::RemoveFragment) != m_pageUrl.adjusted(QUrl::RemoveFragment)) {
        m_resources.clear();
        m_pending.clear();
    }
    m_pageUrl = url;
    m_html = html;
    document()->setBaseUrl(url);
    setHtml(html);
}

QVariant HelpBrowser::resourceFor(int type, const QUrl &name)
{
    const QUrl url = m_pageUrl.resolved(name);
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return QVariant();
    if (const auto it = m_resources.constFind(url); it != m_resources.constEnd()) {
        if (type == QTextDocument::ImageResource) {
            QImage image;
            image.loadFromData(it.value());
            return image;
        }
        if (type == QTextDocument::StyleSheetResource)
            return QString::fromUtf8(it.value());
        return it.value();
    }
    if (!m_pending.contains(url)) {
        m_pending.insert(url);
        m_navigator->fetchResource(url);
    }
    return QVariant();
}

void HelpBrowser::resourceLoaded(const QUrl &url, const QByteArray &data)
{
    if (!m_pending.remove(url))
        return; // a resource of a page no longer on show
    m_resources.insert(url, data);
    // Lay the page out again with what has arrived, keeping the reader's place.
    const int position = verticalScrollBar()->value();
    setHtml(m_html);
    verticalScrollBar()->setValue(position);
}
