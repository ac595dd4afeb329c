#pragma once

#include "NoticeSettings.h"

#include <QString>
#include <QStringList>
#include <functional>

class Connection;
class SmtpClient;
class WorkLog;
struct Session;

// SendBranchNotice: a short mail to a branch's addresses of one notice kind, through the mail
// server on the database host, and the "Mail to: " event log record.
class BranchNotice
{
public:
    using Wait = std::function<void(int milliseconds)>;
    using Beep = std::function<void()>;

    // `wait` defaults to a wait that keeps the window painted (EventLoopWait).
    BranchNotice(Connection &connection, const Session &session, WorkLog &log, SmtpClient &smtp,
                 NoticeSettings settings, Wait wait = Wait(), Beep beep = Beep());

    void setSettings(const NoticeSettings &settings) { m_settings = settings; }
    void setWait(Wait wait);
    void setBeep(Beep beep) { m_beep = std::move(beep); }

    // Subject of a kind ("XR", "XK", "XS", without regard to case); empty for any other kind.
    static QString subjectOf(const QString &kind);
    // The contact text split into addresses, one per line.
    static QStringList addressesOf(const QString &contact);

    // True when the mail was handed to the server for every address. A kind not in the table or
    // a branch missing from plantlist beeps; an empty contact fails quietly; an address without an
    // ASCII form and a send failure show "Не удалось отправить письмо на адрес " + the address(es)
    // with the reason, and are logged as errors. Database errors throw SqlError.
    bool SendBranchNotice(const QString &plantPrefix, const QString &kind, const QString &body);

    // A notice that could not be made (a database error): shown and logged as an error.
    void reportFailure(const QString &plantPrefix, const QString &reason);

    static QString sendFailedMessage(const QString &contact)
    {
        return QStringLiteral("Не удалось отправить письмо на адрес ") + contact;
    }

private:
    // Shows `text` and the reason, and logs them as an error record.
    void fail(const QString &text, const QString &reason);

    Connection &m_connection;
    const Session &m_session;
    WorkLog &m_log;
    SmtpClient &m_smtp;
    NoticeSettings m_settings;
    Wait m_wait;
    Beep m_beep;
};
