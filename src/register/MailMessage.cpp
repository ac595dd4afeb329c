/*
 * Builds a plain-text mail, optionally with attachments, as the CRLF-terminated bytes of an SMTP
 * message, and cleans the addresses used for the envelope. Header values lose their control
 * characters and have non-ASCII turned into '?'. The subject keeps its text through RFC 2047
 * encoded words, and a non-ASCII body goes out as UTF-8 in base64. asciiAddress gives an address
 * an ASCII form by converting the domain to ACE, and gives nothing when the local part cannot be
 * ASCII.
 */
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

bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 128)
            return false;
    return true;
}

// RFC 2047 encoded words ("=?UTF-8?B?...?="), each whole characters and at most 75 long, on
// folded lines; a mail reader joins adjacent words without the blank between them.
QString encodedWords(const QString &text)
{
    constexpr int MaxBytes = 39; // 52 base64 characters + 12 of the frame: a line within 76 with "Subject: "
    QStringList words;
    QByteArray chunk;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is taken whole, so no encoded word ends in half a character. A
        // character that would overflow the chunk starts the next word instead.
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        if (chunk.size() + bytes.size() > MaxBytes) {
            words.append(QString::fromLatin1("=?UTF-8?B?" + chunk.toBase64() + "?="));
            chunk.clear();
        }
        chunk += bytes;
        i += length;
    }
    if (!chunk.isEmpty())
        words.append(QString::fromLatin1("=?UTF-8?B?" + chunk.toBase64() + "?="));
    return words.join(QStringLiteral("\r\n "));
}
} // namespace

QString MailMessage::headerValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        // CR, LF and the other control characters are dropped so a value cannot start a new header
        // line; non-ASCII then becomes '?'.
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
    // If the part before the last '@' holds non-ASCII, the address has no ASCII form here and the
    // result is empty. Without any '@', the whole trimmed text is the local part and is returned
    // as it is when it is ASCII.
    for (const QChar c : local)
        if (c.unicode() >= 128)
            return QString();
    if (at < 0)
        return trimmed;
    const QString domain = trimmed.mid(at + 1);
    // The domain is converted to its ACE (punycode) form. An empty result for a non-empty domain
    // means the conversion failed.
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
    // The Message-ID joins a fresh random UUID, the date's seconds and the cleaned domain.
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
    // Only control characters are removed here. Unlike headerValue, this neither trims nor
    // replaces non-ASCII, because subjectText encodes it.
    for (const QChar c : subject)
        if (c.unicode() >= 32 && c.unicode() != 127)
            cleanSubject += c;
    out += line(QStringLiteral("Subject: ") + subjectText(cleanSubject));
    out += line(QStringLiteral("Message-ID: <") + messageId + QLatin1Char('>'));
    out += line(QStringLiteral("MIME-Version: 1.0"));
    // The boundary holds "_", which base64 never does, and a fresh random part the text will not.
    const QString boundary = QStringLiteral("=_quillary_") + QUuid::createUuid().toString(QUuid::Id128);
    // With attachments, the text becomes the first part of a multipart/mixed body, and its
    // boundary line comes before its own headers.
    if (!attachments.isEmpty()) {
        out += line(QStringLiteral("Content-Type: multipart/mixed; boundary=\"") + boundary + QLatin1Char('"'));
        out += "\r\n";
        out += line(QStringLiteral("--") + boundary);
    }
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    if (isAscii(body)) {
        out += line(QStringLiteral("Content-Type: text/plain; charset=us-ascii"));
        out += line(QStringLiteral("Content-Transfer-Encoding: 7bit"));
        out += "\r\n";
        // Each kind of line break becomes CRLF, because the text is split and each piece is
        // written as its own line.
        for (const QString &text : body.split(breaks))
            out += line(text);
    } else {
        // Base64 keeps the text whole through servers without 8BITMIME.
        out += line(QStringLiteral("Content-Type: text/plain; charset=utf-8"));
        out += line(QStringLiteral("Content-Transfer-Encoding: base64"));
        out += "\r\n";
        const QByteArray encoded = body.split(breaks).join(QStringLiteral("\r\n")).toUtf8().toBase64();
        for (qsizetype i = 0; i < encoded.size(); i += 76)
            out += encoded.mid(i, 76) + "\r\n";
    }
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
    // The closing boundary is written only when there are attachments; without them the message
    // was already returned above.
    out += line(QStringLiteral("--") + boundary + QStringLiteral("--"));
    return out;
}

QString MailMessage::subjectText(const QString &subject)
{
    return isAscii(subject) ? subject : encodedWords(subject);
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
    // Any character other than an ASCII letter, a digit, '.', '-' or '_' becomes '_', so the name
    // cannot break out of its quoted parameter. An empty name becomes "attachment".
    return out.isEmpty() ? QStringLiteral("attachment") : out;
}
