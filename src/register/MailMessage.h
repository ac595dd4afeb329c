#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// One plain-text mail (us-ascii) as the SMTP client sends it. Values may come from the database;
// rendering keeps each of them on its own header line.
struct MailMessage {
    QString fromAddress;
    QString fromName;
    QString replyTo;
    QStringList recipients;
    QString subject;
    QString body;

    // A header value: line breaks and other control characters dropped, non-ASCII as '?'.
    static QString headerValue(const QString &value);
    // An envelope address (MAIL FROM, RCPT TO): a header value without angle brackets.
    static QString envelopeAddress(const QString &value);
    // An address as SMTP carries it: the domain in its ASCII (IDNA) form. Empty when the address
    // cannot travel: a local part that is not ASCII, or a domain that has no ASCII form.
    static QString asciiAddress(const QString &address);

    // Recipients as sent: cleaned like header values, without angle brackets, blank ones left out.
    QStringList envelopeRecipients() const;

    // The message text: Date, From, Reply-To, To, Subject, Message-ID and the MIME headers, an
    // empty line and the body, every line ending in CR LF. `domain` goes into the Message-ID.
    QByteArray render(const QDateTime &date, const QString &domain) const;
};
