/*
 * Loads help pages and their resources over HTTP through one QNetworkAccessManager and reports
 * each answer as a signal. navigate and back both go through fetch, which keeps one page request
 * alive at a time; finished decodes the body or builds an error page. The history changes before
 * the fetch starts, so currentUrl already names a page that is still loading.
 */
#include "HelpNavigator.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {
QString decode(const QByteArray &body, const QString &contentType)
{
    // The charset named in Content-Type wins. Otherwise Qt guesses from a byte order mark or a
    // meta charset in the HTML, and UTF-8 is the last fallback.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9_\\-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto m = charset.match(contentType);
    if (m.hasMatch()) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    QStringDecoder html = QStringDecoder::decoderForHtml(body);
    if (html.isValid())
        return html.decode(body);
    return QString::fromUtf8(body);
}
} // namespace

HelpNavigator::HelpNavigator(const QUrl &home, QObject *parent)
    : QObject(parent), m_home(home), m_network(new QNetworkAccessManager(this))
{
    // Redirects are followed except from https to http. A transfer that stalls for 15 s is
    // aborted.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_network->setTransferTimeout(15000);
}

QUrl HelpNavigator::startPage(const QString &host)
{
    return QUrl(QStringLiteral("http://") + host + QStringLiteral("/Quillary/Quillary.html"));
}

void HelpNavigator::navigate(const QUrl &url)
{
    // "b.html" seen from …/Quillary/Quillary.html resolves to …/Quillary/b.html. The target joins
    // the history even if it later fails to load.
    const QUrl target = currentUrl().isValid() ? currentUrl().resolved(url) : url;
    m_history.append(target);
    fetch(target);
}

bool HelpNavigator::back()
{
    if (!canGoBack())
        return false;
    m_history.removeLast();
    fetch(m_history.last());
    return true;
}

void HelpNavigator::fetchResource(const QUrl &url)
{
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return;
    QNetworkReply *reply = m_network->get(QNetworkRequest(url));
    // total is -1 when the server sends no length, so the received count is what stops such a
    // body.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > MaxResourceBytes || total > MaxResourceBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool ok = reply->error() == QNetworkReply::NoError && status < 400;
        emit resourceLoaded(url, ok ? reply->readAll() : QByteArray());
    });
}

QString HelpNavigator::errorPage(const QUrl &url, const QString &reason)
{
    return QStringLiteral("<html><body><h2>Страница недоступна</h2><p>%1</p><p>%2</p></body></html>")
        .arg(url.toString().toHtmlEscaped(), reason.toHtmlEscaped());
}

void HelpNavigator::fetch(const QUrl &url)
{
    if (m_reply) {
        // Disconnecting first keeps the aborted reply's finished from reaching finished and
        // replacing the new page with an error page.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    QNetworkReply *reply = m_network->get(QNetworkRequest(url));
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void HelpNavigator::finished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (m_reply == reply)
        m_reply = nullptr;
    const QUrl url = reply->url();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status >= 400) {
        emit pageLoaded(url, errorPage(url, reply->errorString()), false);
        return;
    }
    const QByteArray body = reply->readAll();
    emit pageLoaded(url, decode(body, reply->header(QNetworkRequest::ContentTypeHeader).toString()), true);
}
