#pragma once

#include <QHash>
#include <QSet>
#include <QTextBrowser>
#include <QUrl>

class HelpNavigator;

// The browser of the help window: the page's pictures and style sheets come from the web server
// through the help's network access, relative to the page's address; nothing is read from local
// files. A resource not fetched yet is asked for, and the page is laid out again when it comes.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    HelpBrowser(HelpNavigator *navigator, QWidget *parent = nullptr);

    // Shows a page; its resources are looked up relative to `url`.
    void showPage(const QUrl &url, const QString &html);

    // The resource `name` of the page on show, or nothing while it is being fetched.
    QVariant resourceFor(int type, const QUrl &name);

protected:
    QVariant loadResource(int type, const QUrl &name) override { return resourceFor(type, name); }

private:
    void resourceLoaded(const QUrl &url, const QByteArray &data);

    HelpNavigator *m_navigator;
    QUrl m_pageUrl;
    QString m_html;
    QHash<QUrl, QByteArray> m_resources;
    QSet<QUrl> m_pending;
};
