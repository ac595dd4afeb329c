/*
 * These tests check how MailMessage renders a mail and how SmtpClient delivers it. They cover
 * header order and CR LF line ends, header values that try to inject lines, and RFC 2047 subjects
 * with base64 UTF-8 bodies. Delivery goes to the loopback server TestMailbox reports, and its
 * mailbox is searched for the sent mails. initTestCase must run first to fill the port and mailbox
 * directory. A final test reads NoticeSettings from a Quillary.INI in a temporary directory.
 */
#include "register/MailMessage.h"
#include "register/NoticeSettings.h"
#include "register/SmtpClient.h"
#include "data/IniFile.h"

#include "TestMailbox.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

// The mail component against a real SMTP server on loopback (QUILLARY_TEST_SMTP_PORT, its mailbox
// in QUILLARY_TEST_MAILDIR) and the text of the mails it sends.
class TestSmtp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void renderedHeaders();
    void headerValuesCannotAddHeaders_data();
    void headerValuesCannotAddHeaders();
    void otherTextTravelsEncoded_data();
    void otherTextTravelsEncoded();
    void sendsOneMailToEveryRecipient();
    void serverDownThrows();
    void badHostThrows();
    void settingsFromLocalIni();

private:
    // Zero until initTestCase stores the server port.
    int m_port = 0;
    QString m_maildir;
};

namespace {
// Header names of a rendered mail, in order, up to the empty line.
QStringList headerNames(const QByteArray &mail)
{
    // Collects the text before the first colon of each line. A line without a colon counts whole,
    // so a folded or injected line shows up as an extra name.
    QStringList names;
    for (const QByteArray &line : mail.split('\n')) {
        if (line == "\r" || line.isEmpty())
            break;
        names.append(QString::fromLatin1(line.left(line.indexOf(':'))));
    }
    return names;
}

// Two recipients and ASCII-only text, with a subject that keeps a leading and a trailing space, so
// the plain us-ascii form is rendered.
MailMessage sample()
{
    MailMessage m;
    m.fromAddress = "info@db.example";
    m.replyTo = "info@db.example";
    m.fromName = "info";
    m.recipients = {"one@branch.example", "two@branch.example"};
    m.subject = " PEECTP ";
    m.body = "PEECTP HA 05.06.2006 YTB. HA 75%";
    return m;
}
} // namespace

void TestSmtp::initTestCase()
{
    m_port = TestMailbox::port();
    m_maildir = TestMailbox::directory();
}

// libcurl adds no headers: every one a mail client expects is there, and every line ends in CR LF.
void TestSmtp::renderedHeaders()
{
    // A fixed date keeps the Date header stable. The second argument is the domain checked at the
    // end of the Message-ID.
    const QByteArray mail = sample().render(QDateTime(QDate(2006, 6, 5), QTime(10, 0)), "db.example");
    QCOMPARE(headerNames(mail), (QStringList{"Date", "From", "Reply-To", "To", "Subject", "Message-ID", "MIME-Version",
                                             "Content-Type", "Content-Transfer-Encoding"}));
    QVERIFY(mail.contains("\r\nFrom: info <info@db.example>\r\n"));
    QVERIFY(mail.contains("\r\nTo: one@branch.example, two@branch.example\r\n"));
    QVERIFY(mail.contains("\r\nSubject:  PEECTP \r\n"));
    QVERIFY(mail.contains("\r\nContent-Type: text/plain; charset=us-ascii\r\n"));
    QVERIFY(mail.contains("@db.example>\r\n"));
    QVERIFY(mail.endsWith("\r\n\r\nPEECTP HA 05.06.2006 YTB. HA 75%\r\n"));
    // Equal counts mean no bare LF and no bare CR anywhere in the mail.
    QCOMPARE(mail.count("\n"), mail.count("\r\n"));
    QCOMPARE(mail.count("\r"), mail.count("\r\n"));
}

void TestSmtp::headerValuesCannotAddHeaders_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // Each value carries CR, LF or both, trying to start a Bcc line or, for the from name, a blank
    // line and a forged body.
    QTest::newRow("subject") << "subject" << "SALES\r\nBcc: spy@evil.example";
    QTest::newRow("subject, lone LF") << "subject" << "SALES\nBcc: spy@evil.example";
    QTest::newRow("recipient") << "recipient" << "one@branch.example\r\nBcc: spy@evil.example";
    QTest::newRow("from") << "from" << "info@db.example\rBcc: spy@evil.example";
    QTest::newRow("reply-to") << "replyTo" << "info@db.example\nBcc: spy@evil.example";
    QTest::newRow("from name") << "fromName" << "info\r\n\r\nforged body";
}

// A value from the database or the settings stays on its own header line.
void TestSmtp::headerValuesCannotAddHeaders()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    MailMessage m = sample();
    if (field == "subject")
        m.subject = value;
    else if (field == "recipient")
        m.recipients = {value};
    else if (field == "from")
        m.fromAddress = value;
    else if (field == "replyTo")
        m.replyTo = value;
    else
        m.fromName = value;
    const QByteArray mail = m.render(QDateTime::currentDateTime(), "db.example");
    // The same nine names as an ordinary mail means the break neither added a header nor folded
    // one.
    QCOMPARE(headerNames(mail), (QStringList{"Date", "From", "Reply-To", "To", "Subject", "Message-ID", "MIME-Version",
                                             "Content-Type", "Content-Transfer-Encoding"}));
    QVERIFY(mail.endsWith("\r\n\r\nPEECTP HA 05.06.2006 YTB. HA 75%\r\n"));
    // The envelope addresses must also stay free of line breaks and angle brackets.
    for (const QString &rcpt : m.envelopeRecipients()) {
        QVERIFY(!rcpt.contains('\r') && !rcpt.contains('\n'));
        QVERIFY(!rcpt.contains('<') && !rcpt.contains('>'));
    }
}

void TestSmtp::otherTextTravelsEncoded_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::newRow("short") << QString("Утренний отчет за 05.06.2006") << QString("Остатки на начало дня.");
    // Repeated three times so the subject needs several encoded words; the body mixes LF, CR LF
    // and a lone CR.
    QTest::newRow("long, mixed") << QString("Quillary: утренний отчет за 05.06.2006 (остатки, движение, утверждение) ")
                                        .repeated(3)
                                 << QString("Строка 1\nСтрока 2\r\nLine 3\r");
    // The emoji is a surrogate pair in QString. Twelve repeats make word boundaries likely to fall
    // near one.
    QTest::newRow("pairs are never split") << QString("Отчет 😀").repeated(12) << QString("😀");
}

// A subject in other letters arrives as RFC 2047 encoded words, each of whole characters, on
// folded lines a server takes; the body in UTF-8 as base64. ASCII text stays as it was (above).
void TestSmtp::otherTextTravelsEncoded()
{
    QFETCH(QString, subject);
    QFETCH(QString, body);
    MailMessage m = sample();
    m.subject = subject;
    m.body = body;
    const QByteArray mail = m.render(QDateTime(QDate(2006, 6, 5), QTime(10, 0)), "db.example");
    // The blank line ends the header, so the body starts four bytes later.
    const qsizetype end = mail.indexOf("\r\n\r\n");
    const QList<QByteArray> head = mail.left(end).split('\n');
    QByteArray subjectValue;
    bool inSubject = false;
    for (const QByteArray &raw : head) {
        const QByteArray line = raw.chopped(1); // the CR
        // Every header line must fit in 76 characters and use only printable ASCII.
        QVERIFY2(line.size() <= 76, line.constData());
        for (const char c : line)
            QVERIFY(uchar(c) >= 32 && uchar(c) < 127);
        if (line.startsWith("Subject: ")) {
            inSubject = true;
            // Nine is the length of "Subject: ".
            subjectValue = line.mid(9);
        } else if (inSubject && line.startsWith(' ')) {
            // The leading space of the folded line is kept, so words stay separated by one space
            // for the split below.
            subjectValue += line; // a folded line
        } else {
            inSubject = false;
        }
    }
    QString decoded;
    static const QRegularExpression word("^=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]+)\\?=$");
    // Each space-separated part must be one complete UTF-8 B encoded word of at most 75
    // characters.
    for (const QByteArray &part : subjectValue.split(' ')) {
        const QRegularExpressionMatch match = word.match(QString::fromLatin1(part));
        QVERIFY2(match.hasMatch() && part.size() <= 75, part.constData());
        const QByteArray bytes = QByteArray::fromBase64(match.captured(1).toLatin1());
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(bytes);
        // Each word is decoded alone, so a character cut across two words shows up as an error or
        // a replacement character.
        QVERIFY2(!utf8.hasError() && !text.contains(QChar::ReplacementCharacter), part.constData());
        decoded += text;
    }
    // Spaces between words are not added back, so every space of the subject must be inside a
    // word.
    QCOMPARE(decoded, subject);
    QVERIFY(mail.contains("\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n"));
    QString expected = body;
    // Line ends become CR LF. For example, "Строка 1\nСтрока 2\r\nLine 3\r" gives three lines each
    // ending in CR LF.
    expected.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(mail.mid(end + 4).replace("\r\n", ""))), expected);
}

// One mail reaches the server with both recipients in its envelope.
void TestSmtp::sendsOneMailToEveryRecipient()
{
    // Twelve hex digits of a fresh UUID make the addresses unique, so the mailbox search finds
    // only this run's mail.
    const QString token = QUuid::createUuid().toString(QUuid::Id128).left(12);
    SmtpClient smtp;
    smtp.host = "127.0.0.1";
    smtp.port = m_port;
    smtp.message = sample();
    smtp.message.recipients = {"one-" + token + "@branch.example", "two-" + token + "@branch.example"};
    // No connection exists until send opens one, and it stays open afterwards.
    QVERIFY(!smtp.connected());
    smtp.send();
    QVERIFY(smtp.connected());

    const QStringList mails = TestMailbox::messagesContaining(m_maildir, token);
    QCOMPARE(mails.size(), 1);
    const QString mail = mails[0];
    // The stored copy must record one delivery carrying both envelope recipients.
    QVERIFY(mail.contains("X-RcptTo: one-" + token + "@branch.example, two-" + token + "@branch.example"));
    QVERIFY(mail.contains("X-MailFrom: info@db.example"));
    QVERIFY(mail.contains("Subject: PEECTP"));
    QVERIFY(mail.contains("PEECTP HA 05.06.2006 YTB. HA 75%"));

    // The client is reused for the next notice.
    smtp.message.recipients = {"three-" + token + "@branch.example"};
    // The second send reuses the open connection and must produce exactly one more mail.
    smtp.send();
    QCOMPARE(TestMailbox::messagesContaining(m_maildir, "three-" + token).size(), 1);
    smtp.disconnect();
    QVERIFY(!smtp.connected());
}

void TestSmtp::serverDownThrows()
{
    SmtpClient smtp;
    smtp.host = "127.0.0.1";
    // A port where the mailbox runs no server, so the connection fails.
    smtp.port = TestMailbox::closedPort();
    smtp.message = sample();
    bool thrown = false;
    try {
        smtp.send();
    } catch (const SmtpError &e) {
        thrown = true;
        QVERIFY(!e.message().isEmpty());
    }
    QVERIFY(thrown);
    // A failed send leaves the client unconnected.
    QVERIFY(!smtp.connected());
}

// A host setting cannot reshape the URL (path, credentials, another scheme).
void TestSmtp::badHostThrows()
{
    SmtpClient smtp;
    // The real server listens on m_port, so the throw shows the host with a port and path is
    // refused rather than used.
    smtp.host = QString("127.0.0.1:%1/evil").arg(m_port);
    smtp.port = m_port;
    smtp.message = sample();
    QVERIFY_THROWS_EXCEPTION(SmtpError, smtp.send());
}

void TestSmtp::settingsFromLocalIni()
{
    QTemporaryDir dir;
    // With no INI file, the port is 25 and the sender is info@ followed by the database host.
    NoticeSettings defaults = NoticeSettings::readLocal(dir.path());
    QCOMPARE(defaults.SmtpPort, 25);
    QCOMPARE(defaults.fromAddress("dbhost"), QString("info@dbhost"));

    IniFile ini(QDir(dir.path()).filePath("Quillary.INI"));
    QVERIFY(ini.writeString("MAIN", "NoticeFrom", "treasury@corp.example"));
    // Written under "main" while NoticeFrom went under "MAIN". Both are read back, so the section
    // name matches regardless of case.
    QVERIFY(ini.writeInteger("main", "SmtpPort", 2525));
    const NoticeSettings set = NoticeSettings::readLocal(dir.path());
    QCOMPARE(set.SmtpPort, 2525);
    QCOMPARE(set.fromAddress("dbhost"), QString("treasury@corp.example"));

    // A port above 65535 falls back to the default 25.
    QVERIFY(ini.writeString("main", "SmtpPort", "70000"));
    QCOMPARE(NoticeSettings::readLocal(dir.path()).SmtpPort, 25);
}

QTEST_GUILESS_MAIN(TestSmtp)
#include "tst_smtp.moc"
