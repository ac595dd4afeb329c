#include "MailMessage.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

namespace {
QString asciiOnly(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += c.unicode() < 128 ? c : QLatin1Char('?');
    return out;
}

QByteArray line(const QString &text)
{
    return text.toLatin1() + "\r\n";
}
} // namespace

QString MailMessage::headerValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c.unicode() < 32 || c.unicode() == 127)
            continue;
        out += c;
    }
    return asciiOnly(out).trimmed();
}

QString MailMessage::envelopeAddress(const QString &value)
{
    // Angle brackets would end the address inside RCPT TO:<...> and let parameters follow.
    QString clean = headerValue(value);
    clean.remove(QLatin1Char('<'));
    clean.remove(QLatin1Char('>'));
    return clean.trimmed();
}

QString MailMessage::asciiAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    const int at = trimmed.lastIndexOf(QLatin1Char('@'));
    const QString local = at < 0 ? trimmed : trimmed.left(at);
    for (const QChar c : local)
        if (c.unicode() >= 128)
            return QString();
    if (at < 0)
        return trimmed;
    const QString domain = trimmed.mid(at + 1);
    const QByteArray ace = QUrl::toAce(domain);
    if (ace.isEmpty() && !domain.isEmpty())
        return QString();
    return local + QLatin1Char('@') + QString::fromLatin1(ace);
}

QStringList MailMessage::envelopeRecipients() const
{
    QStringList out;
    for (const QString &recipient : recipients) {
        const QString clean = envelopeAddress(recipient);
        if (!clean.isEmpty())
            out.append(clean);
    }
    return out;
}

QByteArray MailMessage::render(const QDateTime &date, const QString &domain) const
{
    const QString from = envelopeAddress(fromAddress);
    const QString name = headerValue(fromName);
    const QString messageId = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.')
                              + QString::number(date.toSecsSinceEpoch()) + QLatin1Char('@')
                              + headerValue(domain);
    QByteArray out;
    out += line(QStringLiteral("Date: ") + date.toString(Qt::RFC2822Date));
    out += line(QStringLiteral("From: ") + (name.isEmpty() ? QString() : name + QLatin1Char(' ')) + QLatin1Char('<')
                + from + QLatin1Char('>'));
    const QString reply = envelopeAddress(replyTo);
    if (!reply.isEmpty())
        out += line(QStringLiteral("Reply-To: <") + reply + QLatin1Char('>'));
    out += line(QStringLiteral("To: ") + envelopeRecipients().join(QStringLiteral(", ")));
    // The subject keeps its blanks (" PEECTP "); only the line breaks go.
    QString cleanSubject;
    for (const QChar c : subject)
        if (c.unicode() >= 32 && c.unicode() != 127)
            cleanSubject += c;
    out += line(QStringLiteral("Subject: ") + asciiOnly(cleanSubject));
    out += line(QStringLiteral("Message-ID: <") + messageId + QLatin1Char('>'));
    out += line(QStringLiteral("MIME-Version: 1.0"));
    // The boundary holds "_", which base64 never does, and a fresh random part the text will not.
    const QString boundary = QStringLiteral("=_quillary_") + QUuid::createUuid().toString(QUuid::Id128);
    if (!attachments.isEmpty()) {
        out += line(QStringLiteral("Content-Type: multipart/mixed; boundary=\"") + boundary + QLatin1Char('"'));
        out += "\r\n";
        out += line(QStringLiteral("--") + boundary);
    }
    out += line(QStringLiteral("Content-Type: text/plain; charset=us-ascii"));
    out += line(QStringLiteral("Content-Transfer-Encoding: 7bit"));
    out += "\r\n";
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = asciiOnly(body).split(breaks);
    for (const QString &text : lines)
        out += line(text);
    if (attachments.isEmpty())
        return out;
    for (const Attachment &file : attachments) {
        const QString name = attachmentName(file.fileName);
        const QString type = headerValue(file.contentType);
        out += line(QStringLiteral("--") + boundary);
        out += line(QStringLiteral("Content-Type: ") + (type.isEmpty() ? QStringLiteral("application/octet-stream") : type)
                    + QStringLiteral("; name=\"") + name + QLatin1Char('"'));
        out += line(QStringLiteral("Content-Transfer-Encoding: base64"));
        out += line(QStringLiteral("Content-Disposition: attachment; filename=\"") + name + QLatin1Char('"'));
        out += "\r\n";
        const QByteArray encoded = file.data.toBase64();
        for (qsizetype i = 0; i < encoded.size(); i += 76)
            out += encoded.mid(i, 76) + "\r\n";
    }
    out += line(QStringLiteral("--") + boundary + QStringLiteral("--"));
    return out;
}

QString MailMessage::attachmentName(const QString &fileName)
{
    QString out;
    for (const QChar c : fileName) {
        const ushort u = c.unicode();
        const bool safe = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
                          || u == '-' || u == '_';
        out += safe ? c : QLatin1Char('_');
    }
    return out.isEmpty() ? QStringLiteral("attachment") : out;
}
