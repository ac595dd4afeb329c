/*
 * Tests how MailMessage renders a mail with and without attachments, and a real SMTP send through
 * SmtpClient into a local test mailbox. sample builds a fixed message and binary builds a
 * 1000-byte payload. parts splits a rendered multipart mail at its boundary, and partBody strips a
 * part's headers, so each attachment can be decoded and compared with the bytes put in. The header
 * tests pass hostile file names and content types and check what reaches the rendered headers.
 */
#include "register/MailMessage.h"
#include "register/SmtpClient.h"

#include "TestMailbox.h"

#include <QRegularExpression>
#include <QUuid>
#include <QtTest>

// Files attached to a mail: a multipart/mixed body with the text first and each file in base64,
// while a mail without files keeps the plain single-part form of the branch notices.
class TestMailAttachments : public QObject
{
    Q_OBJECT
private slots:
    void withoutFilesStaysPlainText();
    void filesTravelAsBase64Parts();
    void fileNamesCannotBreakHeaders_data();
    void fileNamesCannotBreakHeaders();
    void mailWithFilesArrives();
};

namespace {

MailMessage sample()
{
    MailMessage m;
    m.fromAddress = "info@db.example";
    m.fromName = "info";
    m.recipients = {"one@branch.example"};
    m.subject = "report";
    m.body = "see the files";
    return m;
}

// i*7 % 256 runs through every byte value, 0 and bytes above 127 included, because 7 and 256 share
// no factor. The base64 round trip is therefore checked on data that is not text.
QByteArray binary()
{
    QByteArray data;
    for (int i = 0; i < 1000; ++i)
        data.append(char(i * 7 % 256));
    return data;
}

// The parts of a multipart body by its boundary (preamble and closing part left out).
QList<QByteArray> parts(const QByteArray &mail)
{
    // The boundary comes from the first boundary="..." parameter. With no match the mail is not
    // multipart, and the list is empty.
    const QRegularExpression re(QStringLiteral("boundary=\"([^\"]+)\""));
    const auto m = re.match(QString::fromLatin1(mail));
    if (!m.hasMatch())
        return {};
    const QByteArray marker = "--" + m.captured(1).toLatin1();
    QList<QByteArray> out;
    // A part starts after a marker followed by CRLF, so any preamble before the first marker is
    // skipped.
    qsizetype pos = mail.indexOf(marker + "\r\n");
    while (pos >= 0) {
        const qsizetype start = pos + marker.size() + 2;
        // A part ends at the CRLF before the next marker. That CRLF belongs to the delimiter, so
        // part bodies come out without a trailing line break.
        const qsizetype next = mail.indexOf("\r\n" + marker, start);
        if (next < 0)
            break;
        out.append(mail.mid(start, next - start));
        // pos now points at the next marker. If "--" follows it, that is the closing delimiter,
        // and the loop ends without returning a part after it.
        pos = next + 2;
        if (mail.mid(pos + marker.size(), 2) == "--")
            break;
    }
    return out;
}

QByteArray partBody(const QByteArray &part)
{
    return part.mid(part.indexOf("\r\n\r\n") + 4);
}

} // namespace

// Without attachments the mail stays a single text/plain part, with the body last and ending in
// CRLF.
void TestMailAttachments::withoutFilesStaysPlainText()
{
    const QByteArray mail = sample().render(QDateTime::currentDateTime(), "db.example");
    QVERIFY(mail.contains("Content-Type: text/plain; charset=us-ascii\r\n"));
    QVERIFY(!mail.contains("multipart"));
    QVERIFY(mail.endsWith("\r\n\r\nsee the files\r\n"));
}

void TestMailAttachments::filesTravelAsBase64Parts()
{
    MailMessage m = sample();
    m.attachments.append({"day.pdf", "application/pdf", binary()});
    m.attachments.append({"day.xls", "application/vnd.ms-excel", QByteArray("xls bytes")});
    const QByteArray mail = m.render(QDateTime::currentDateTime(), "db.example");
    QVERIFY(mail.contains("Content-Type: multipart/mixed; boundary=\""));
    // Three parts: the text first, then the two files in the order they were appended.
    const QList<QByteArray> list = parts(mail);
    QCOMPARE(list.size(), 3);
    QVERIFY(list[0].startsWith("Content-Type: text/plain; charset=us-ascii\r\n"));
    QCOMPARE(partBody(list[0]), QByteArray("see the files"));
    QVERIFY(list[1].contains("Content-Type: application/pdf; name=\"day.pdf\"\r\n"));
    QVERIFY(list[1].contains("Content-Disposition: attachment; filename=\"day.pdf\"\r\n"));
    QVERIFY(list[1].contains("Content-Transfer-Encoding: base64\r\n"));
    const QByteArray encoded = partBody(list[1]);
    // Splitting on LF leaves the CR on each line, so 77 bytes means at most 76 base64 characters
    // per line.
    for (const QByteArray &line : encoded.split('\n'))
        QVERIFY(line.size() <= 77);
    // The CRLFs are removed before decoding because the encoded body is wrapped over several
    // lines.
    QCOMPARE(QByteArray::fromBase64(QByteArray(encoded).replace("\r\n", "")), binary());
    QCOMPARE(QByteArray::fromBase64(QByteArray(partBody(list[2])).replace("\r\n", "")), QByteArray("xls bytes"));
    QVERIFY(mail.trimmed().endsWith("--"));
}

void TestMailAttachments::fileNamesCannotBreakHeaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sent");
    // The second column is the name as it must appear in filename="...". Quote, CR, LF, colon and
    // blank each become "_", as does each non-ASCII letter; "-" and "." stay. An empty name
    // becomes "attachment".
    QTest::newRow("plain") << "quillary-2006-06-05.pdf" << "quillary-2006-06-05.pdf";
    QTest::newRow("quote and break") << "a\"b\r\nX-Evil: 1.pdf" << "a_b__X-Evil__1.pdf";
    QTest::newRow("cyrillic") << "отчет.xls" << "_____.xls";
    QTest::newRow("empty") << "" << "attachment";
}

void TestMailAttachments::fileNamesCannotBreakHeaders()
{
    QFETCH(QString, name);
    QFETCH(QString, sent);
    MailMessage m = sample();
    // The content type also carries a CRLF and a header, so the check for "\r\nX-Evil" covers the
    // type as well as the name.
    m.attachments.append({name, "text/plain\r\nX-Evil: 2", QByteArray("x")});
    const QByteArray mail = m.render(QDateTime::currentDateTime(), "db.example");
    QVERIFY(mail.contains("filename=\"" + sent.toLatin1() + "\"\r\n"));
    QVERIFY(!mail.contains("\r\nX-Evil"));
}

// The recipient is built from a fresh UUID, so only this run's message in the maildir can match.
void TestMailAttachments::mailWithFilesArrives()
{
    const QString maildir = TestMailbox::directory();
    const QString token = "att-" + QUuid::createUuid().toString(QUuid::Id128) + "@example.com";
    SmtpClient smtp;
    smtp.host = "127.0.0.1";
    smtp.port = TestMailbox::port();
    smtp.message = sample();
    smtp.message.recipients = {token};
    smtp.message.attachments.append({"day.pdf", "application/pdf", binary()});
    smtp.send();
    smtp.disconnect();
    const QStringList stored = TestMailbox::messagesContaining(maildir, token);
    QCOMPARE(stored.size(), 1);
    // The stored file is normalised to CRLF: first every LF becomes CRLF, then doubled CRs
    // collapse. parts then works whichever line endings the mailbox stored. That gives two parts,
    // the text and the one file.
    const QList<QByteArray> list = parts(stored.first().toLatin1().replace("\n", "\r\n").replace("\r\r\n", "\r\n"));
    QCOMPARE(list.size(), 2);
    QCOMPARE(QByteArray::fromBase64(partBody(list[1]).replace("\r\n", "")), binary());
}

QTEST_GUILESS_MAIN(TestMailAttachments)
#include "tst_mailattachments.moc"
