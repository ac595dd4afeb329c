#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtGlobal>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The loopback SMTP server test.sh starts (aiosmtpd with the Mailbox handler): its port and the
// maildir it writes one file per message into (with X-MailFrom and X-RcptTo headers).
namespace TestMailbox {

// Ends the run when the server is not configured: a mail test never skips.
inline QString requireEnv(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        qFatal("%s is not set: run the tests through ./test.sh (it starts the mail server)", name);
    return value;
}

inline int port()
{
    return requireEnv("QUILLARY_TEST_SMTP_PORT").toInt();
}

// The maildir; its tmp/new/cur folders are made when missing (the Mailbox handler makes them only
// for a directory that does not exist yet).
inline QString directory()
{
    const QString dir = requireEnv("QUILLARY_TEST_MAILDIR");
    for (const char *sub : {"tmp", "new", "cur"})
        QDir(dir).mkpath(QLatin1String(sub));
    return dir;
}

// Texts of the stored messages that contain `text` (a recipient, a token).
inline QStringList messagesContaining(const QString &maildir, const QString &text)
{
    QStringList out;
    const QDir dir(QDir(maildir).filePath(QStringLiteral("new")));
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString message = QString::fromLatin1(file.readAll());
        if (message.contains(text))
            out.append(message);
    }
    return out;
}

// A loopback port nobody listens on (a mail server that is down).
inline int closedPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
}

} // namespace TestMailbox
