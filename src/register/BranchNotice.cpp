/*
 * Sends a notice mail to a branch's contacts and records the outcome. SendBranchNotice checks the
 * kind against three known subjects, checks that the branch exists in plantlist, and reads that
 * kind's contact column. It keeps the addresses that have an ASCII form, then sends one SMTP
 * message through the shared client and writes the sending to the work log. Failures after the
 * checks go through fail, which shows one error and tries to log it.
 */
#include "BranchNotice.h"

#include "EventLoopWait.h"
#include "SmtpClient.h"
#include "data/Connection.h"
#include "data/HostList.h"
#include "data/SqlError.h"
#include "data/SqlText.h"
#include "shell/MessageService.h"
#include "shell/Session.h"
#include "shell/WorkLog.h"

#include <QRegularExpression>

BranchNotice::BranchNotice(Connection &connection, const Session &session, WorkLog &log, SmtpClient &smtp,
                           NoticeSettings settings, Wait wait, Beep beep)
    : m_connection(connection), m_session(session), m_log(log), m_smtp(smtp), m_settings(std::move(settings)),
      m_beep(std::move(beep))
{
    setWait(std::move(wait));
}

void BranchNotice::setWait(Wait wait)
{
    // A null Wait falls back to EventLoopWait::wait.
    m_wait = wait ? std::move(wait) : Wait(&EventLoopWait::wait);
}

QString BranchNotice::subjectOf(const QString &kind)
{
    // The match ignores case: "xr" and "XR" give the same subject. Any other kind gives an empty
    // string.
    const QString code = kind.toUpper();
    if (code == QLatin1String("XR"))
        return QStringLiteral(" PEECTP ");
    if (code == QLatin1String("XK"))
        return QStringLiteral("KACCA");
    if (code == QLatin1String("XS"))
        return QStringLiteral("SALES");
    return QString();
}

QStringList BranchNotice::addressesOf(const QString &contact)
{
    // Any run of CR and LF splits, and lines are trimmed: "a@x\r\n\r\n b@y " yields "a@x" and
    // "b@y".
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    QStringList out;
    for (const QString &line : contact.split(breaks)) {
        const QString address = line.trimmed();
        if (!address.isEmpty())
            out.append(address);
    }
    return out;
}

bool BranchNotice::SendBranchNotice(const QString &plantPrefix, const QString &kind, const QString &body)
{
    const QString code = kind.toUpper();
    const QString subject = subjectOf(code);
    const QString branch = SqlQuote(plantPrefix);
    // An unknown kind beeps and fails without a message. Passing this check also limits code to
    // XR, XK or XS before the contact query below uses it.
    if (subject.isEmpty()) {
        if (m_beep)
            m_beep();
        return false;
    }
    const auto count = m_connection.fetch(QStringLiteral("select count(*) Rez from plantlist\n\rwhere SENDPREFIX=")
                                          + branch);
    // No row, or a count of zero, means no branch has that prefix: a beep and no message.
    if (count.rows.isEmpty() || count.rows[0].value(0).toInt() <= 0) {
        if (m_beep)
            m_beep();
        return false;
    }
    // The column name comes from the kind table only (XRContact, XKContact, XSContact).
    const auto contactRows = m_connection.fetch(QStringLiteral("select ") + code
                                                + QStringLiteral("Contact from plantlist\n\rwhere SENDPREFIX=") + branch);
    const QString contact = contactRows.rows.isEmpty() ? QString() : contactRows.rows[0].value(0).toString();
    const QStringList addresses = addressesOf(contact);
    // An empty contact field fails without beep or message.
    if (addresses.isEmpty())
        return false;

    // Each address travels in its ASCII form; one that has none is a failed recipient of its own.
    QStringList sendable;
    QStringList sentAsWritten;
    for (const QString &address : addresses) {
        const QString ascii = MailMessage::asciiAddress(address);
        if (ascii.isEmpty()) {
            fail(sendFailedMessage(address), QStringLiteral("в имени адресата допустимы только латинские буквы, цифры и знаки ASCII"));
            continue;
        }
        sendable.append(ascii);
        sentAsWritten.append(address);
    }
    if (sendable.isEmpty())
        return false;
    // When every address was sendable, logs and errors quote the contact field as stored.
    // Otherwise they quote only the sent addresses, joined with CRLF.
    const QString sentTo = sentAsWritten.size() == addresses.size() ? contact : sentAsWritten.join(QStringLiteral("\r\n"));

    // A connection left open by an earlier use is closed before the host and port are set again.
    if (m_smtp.connected())
        m_smtp.disconnect();
    try {
        // Of several database hosts the first one keeps the mail server.
        const QString mailHost = HostList::firstHost(m_session.HostName);
        m_smtp.host = mailHost;
        m_smtp.port = m_settings.SmtpPort;
        m_smtp.userId = QStringLiteral("info");
        const QString from = m_settings.fromAddress(mailHost);
        // The message is reset first, so recipients and fields of a previous notice do not carry
        // over.
        m_smtp.message = MailMessage();
        m_smtp.message.fromAddress = from;
        m_smtp.message.replyTo = from;
        m_smtp.message.fromName = QStringLiteral("info");
        m_smtp.message.recipients = sendable;
        m_smtp.message.subject = subject;
        m_smtp.message.body = body;
        m_smtp.send();
    } catch (const SmtpError &e) {
        fail(sendFailedMessage(sentTo), e.message());
        return false;
    }
    m_log.WriteWorkLog(QStringLiteral("Mail to: ") + sentTo + QStringLiteral(" << ") + body + QStringLiteral(" >> "),
                       WorkLog::kindSecurity(), QDate::currentDate(), 1, m_session.CurrentPlantPrefix);
    m_wait(500);
    // True only when every address was sendable. A partly sent notice is logged but still returns
    // false.
    return sendable.size() == addresses.size();
}

void BranchNotice::reportFailure(const QString &plantPrefix, const QString &reason)
{
    fail(QStringLiteral("Не удалось отправить уведомление на филиал ") + plantPrefix + QLatin1Char('.'), reason);
}

void BranchNotice::fail(const QString &text, const QString &reason)
{
    // A reason that is not empty goes on a second line under the text.
    const QString full = reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
    Messages().error(full);
    try {
        m_log.WriteWorkLog(full, WorkLog::kindError(), QDate::currentDate(), 1, m_session.CurrentPlantPrefix);
    } catch (const SqlError &) {
        // The failure was shown; a server that cannot take its record either is no new news.
    }
}
