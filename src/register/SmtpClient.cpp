/*
 * Sends one MailMessage over SMTP with libcurl, keeping one easy handle between sends. send first
 * checks the host, recipients and the login/encryption pairing. It then resets the handle, sets
 * the URL, envelope, timeouts, TLS and credentials, and streams the rendered message through
 * readUpload. After the transfer it clears every option that points at its own buffers or at the
 * password. On failure it drops the handle and throws SmtpError with libcurl's message.
 */
#include "SmtpClient.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <curl/curl.h>
#include <cstring>

namespace {
struct Upload {
    QByteArray data;
    qsizetype offset = 0;
};

// Hands out the next slice of the message and returns its size; 0 ends the upload. For example,
// 10000 bytes in a 4096-byte room come out as 4096, 4096, 1808, then 0.
size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    const size_t room = size * count;
    const size_t left = size_t(upload->data.size() - upload->offset);
    const size_t n = left < room ? left : room;
    std::memcpy(buffer, upload->data.constData() + upload->offset, n);
    upload->offset += qsizetype(n);
    return n;
}

void initCurlOnce()
{
    // The static local is initialised once, so the global init runs once however many clients are
    // built.
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// A host name or address as the URL needs it; anything else would let a setting reshape the URL.
QString urlHost(const QString &host)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9._-]+$"));
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]+$"));
    // A plain name or IPv4 address passes unchanged. A value with ':' made only of hex digits,
    // colons and dots is bracketed, so "::1" gives "[::1]". Anything else is empty, and send
    // rejects it.
    if (name.match(host).hasMatch())
        return host;
    if (host.contains(QLatin1Char(':')) && ipv6.match(host).hasMatch())
        return QLatin1Char('[') + host + QLatin1Char(']');
    return QString();
}

// Frees the recipient list on every exit from send, throws included.
struct SlistGuard {
    curl_slist *list = nullptr;
    ~SlistGuard() { curl_slist_free_all(list); }
};
} // namespace

SmtpClient::SmtpClient()
{
    initCurlOnce();
}

SmtpClient::~SmtpClient()
{
    disconnect();
}

void SmtpClient::disconnect()
{
    if (m_handle)
        curl_easy_cleanup(static_cast<CURL *>(m_handle));
    m_handle = nullptr;
    m_connected = false;
}

void SmtpClient::send()
{
    const QString target = urlHost(host.trimmed());
    if (target.isEmpty())
        throw SmtpError(QStringLiteral("Неверное имя почтового сервера: ") + host);
    const QStringList recipients = message.envelopeRecipients();
    if (recipients.isEmpty())
        throw SmtpError(QStringLiteral("Нет адресатов."));
    // Refused before any connection, so a password never goes out in clear text.
    if (!login.isEmpty() && security == Security::None)
        throw SmtpError(QStringLiteral("Пароль почтового сервера не передается без шифрования: нужен STARTTLS или SMTPS."));
    static const QRegularExpression greeting(QStringLiteral("^[A-Za-z0-9._-]+$"));
    // A userId that does not fit the pattern greets as "info".
    const QString helo = greeting.match(userId).hasMatch() ? userId : QStringLiteral("info");

    if (!m_handle)
        m_handle = curl_easy_init();
    CURL *curl = static_cast<CURL *>(m_handle);
    if (!curl)
        throw SmtpError(QStringLiteral("Не удалось подготовить отправку почты."));
    m_connected = false;
    // Reset drops the previous send's options but keeps the handle itself.
    curl_easy_reset(curl);

    // The URL's path is the name the client greets the server with (EHLO/HELO).
    const QString scheme = security == Security::Tls ? QStringLiteral("smtps") : QStringLiteral("smtp");
    const QByteArray url = QStringLiteral("%1://%2:%3/%4").arg(scheme, target).arg(port).arg(helo).toLatin1();
    const QByteArray from = QByteArray("<") + MailMessage::envelopeAddress(message.fromAddress).toLatin1() + '>';
    SlistGuard rcpt;
    for (const QString &recipient : recipients) {
        const QByteArray address = QByteArray("<") + recipient.toLatin1() + '>';
        rcpt.list = curl_slist_append(rcpt.list, address.constData());
    }
    Upload upload;
    // The checked host also becomes the Message-ID domain.
    upload.data = message.render(QDateTime::currentDateTime(), target);
    char errors[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt.list);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(sendTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
    // STARTTLS demands encryption for the whole session; Tls is handled by the smtps scheme
    // instead.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(security == Security::StartTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    const QByteArray ca = QFile::encodeName(caFile);
    // Without a CA file, libcurl's default certificate store applies.
    if (security != Security::None && !ca.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    const QByteArray user = login.toUtf8();
    QByteArray secret = password.toUtf8();
    if (!login.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, secret.constData());
    }

    const CURLcode result = curl_easy_perform(curl);
    // The handle outlives this send: it keeps no copy of the password.
    secret.fill('\0');
    curl_easy_setopt(curl, CURLOPT_PASSWORD, nullptr);
    // The buffers above die with this call; keep no pointers to them in the handle.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    // The detailed error buffer text is preferred over the generic code text.
    if (result != CURLE_OK) {
        const QString text = errors[0] ? QString::fromLocal8Bit(errors)
                                       : QString::fromLatin1(curl_easy_strerror(result));
        // The handle is dropped after a failure, so the next send starts from a fresh one.
        disconnect();
        throw SmtpError(text);
    }
    m_connected = true;
}
