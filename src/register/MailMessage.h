#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// One plain-text mail as the SMTP client sends it, with files attached when there are any (then a
// multipart/mixed body: the text, then each file in base64). An ASCII subject and body travel as
// they are (us-ascii, 7bit); other text in UTF-8: the subject in RFC 2047 encoded words, the body
// in base64. Values may come from the database; rendering keeps each of them on its own header line.
struct MailMessage {
    struct Attachment {
        QString fileName; // as the receiver sees it; reduced to a safe ASCII name
        QString contentType; // "application/pdf" ...
        QByteArray data;
    };

    QString fromAddress;
    QString fromName;
    QString replyTo;
    QStringList recipients;
    QString subject;
    QString body;
    QVector<Attachment> attachments;

    // A header value: line breaks and other control characters dropped, non-ASCII as '?'.
    static QString headerValue(const QString &value);
    // An envelope address (MAIL FROM, RCPT TO): a header value without angle brackets.
    static QString envelopeAddress(const QString &value);
    // An address as SMTP carries it: the domain in its ASCII (IDNA) form. Empty when the address
    // cannot travel: a local part that is not ASCII, or a domain that has no ASCII form.
    static QString asciiAddress(const QString &address);

    // Recipients as sent: cleaned like header values, without angle brackets, blank ones left out.
    QStringList envelopeRecipients() const;

    // A file name that can stand in a quoted header parameter: ASCII letters, digits and ". - _";
    // anything else becomes '_'; never empty.
    static QString attachmentName(const QString &fileName);

    // The Subject header's value: an ASCII subject as it stands, any other as encoded words on
    // folded lines. `subject` holds no control characters.
    static QString subjectText(const QString &subject);

    // The message text: Date, From, Reply-To, To, Subject, Message-ID and the MIME headers, an
    // empty line and the body, every line ending in CR LF. `domain` goes into the Message-ID.
    QByteArray render(const QDateTime &date, const QString &domain) const;
};
