#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches the help pages from the intranet web server and keeps the history for "Назад".
// Loading is asynchronous: the window stays responsive while a page comes.
class HelpNavigator : public QObject
{
    Q_OBJECT
public:
    explicit HelpNavigator(const QUrl &home, QObject *parent = nullptr);

    // The help start page on `host` (a host name, optionally with ":port").
    static QUrl startPage(const QString &host);

    QUrl home() const { return m_home; }
    QUrl currentUrl() const { return m_history.isEmpty() ? QUrl() : m_history.last(); }
    bool canGoBack() const { return m_history.size() > 1; }
    bool isLoading() const { return !m_reply.isNull(); }

    // Goes to `url` (relative addresses resolve against the current page).
    void navigate(const QUrl &url);
    void goHome() { navigate(m_home); }
    // Back one page; false when there is none.
    bool back();

    // Fetches a picture or style sheet of the page on show (http and https only); the answer
    // comes as resourceLoaded. A resource larger than MaxResourceBytes is not taken.
    void fetchResource(const QUrl &url);
    static constexpr qint64 MaxResourceBytes = 8 * 1024 * 1024;

    // The page shown when a page cannot be fetched.
    static QString errorPage(const QUrl &url, const QString &reason);

signals:
    // A page (or the error page) is ready to show.
    void pageLoaded(const QUrl &url, const QString &html, bool ok);
    // A resource of the page arrived (empty data when it could not be fetched).
    void resourceLoaded(const QUrl &url, const QByteArray &data);

private:
    void fetch(const QUrl &url);
    void finished(QNetworkReply *reply);

    QUrl m_home;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QList<QUrl> m_history;
};
