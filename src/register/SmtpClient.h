#pragma once

#include "MailMessage.h"

#include <QString>
#include <stdexcept>

// A failed connection or send, with libcurl's text.
class SmtpError : public std::runtime_error
{
public:
    explicit SmtpError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The mail component: a small SMTP client on libcurl. Plain SMTP and no login unless asked for
// (the branch notices ask for neither); the user id is the name it greets the server with. One
// instance is owned by the main window and reused; after a successful send its connection stays
// open until disconnect() or the end of the program.
class SmtpClient
{
public:
    SmtpClient();
    ~SmtpClient();
    SmtpClient(const SmtpClient &) = delete;
    SmtpClient &operator=(const SmtpClient &) = delete;

    enum class Security {
        None,     // plain SMTP
        StartTls, // plain SMTP that must turn to TLS (STARTTLS) before anything else is said
        Tls,      // SMTPS: TLS from the first byte
    };

    QString host;
    int port = 25;
    QString userId = QStringLiteral("info");
    Security security = Security::None;
    // Certificates to trust (PEM) instead of the system's; empty: the system's. Never unverified.
    QString caFile;
    // AUTH with these when login is not empty; refused over a connection without TLS.
    QString login;
    QString password;
    int connectTimeoutMs = 5000;
    int sendTimeoutMs = 10000;

    MailMessage message;

    // Sends `message` to every recipient; throws SmtpError when connecting or sending fails.
    void send();
    // True while the connection of the last successful send is held.
    bool connected() const { return m_handle != nullptr && m_connected; }
    // Closes the held connection (never throws).
    void disconnect();

private:
    void *m_handle = nullptr; // CURL *
    bool m_connected = false;
};
