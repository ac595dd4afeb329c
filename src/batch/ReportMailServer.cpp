/*
 * Builds the mail server settings of the report from section main of the ini and applies them to
 * an SmtpClient. read comes first: blank keys fall back to the database host and the notice SMTP
 * port, the port and security words are checked, and file names are resolved against the ini's
 * folder. configure then copies these values onto the client. Only when a login is set does it
 * fetch a password, from the environment variable or from an owner-only file, and it refuses to
 * send one over an unencrypted connection.
 */
#include "ReportMailServer.h"

#include "BatchError.h"
#include "data/IniFile.h"
#include "register/NoticeSettings.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace {

// Only builds the error; callers throw it, and the message quotes the key and the raw text that
// failed.
BatchError settingError(const QString &key, const QString &value)
{
    return BatchError(BatchError::Failed,
                      QStringLiteral("Неверное значение %1 в Quillary.INI: \"%2\".").arg(key, value));
}

// The first line of a file only its owner may read: a password stored in the open is refused.
QString passwordFromFile(const QString &path)
{
    // The stat mode bits decide both checks. A missing path, or one that is not a regular file (a
    // directory, a device), fails here before anything is read.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        throw BatchError(BatchError::Failed, QStringLiteral("Нет файла пароля почтового сервера: %1.").arg(path));
    // Any read, write or execute bit for group or others refuses the file. For example, 0640 and
    // 0604 fail, while 0600 and 0400 pass.
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        throw BatchError(BatchError::Failed,
                         QStringLiteral("Файл пароля почтового сервера %1 доступен другим пользователям: "
                                        "оставьте права только владельцу (chmod 600).")
                             .arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BatchError(BatchError::Failed, QStringLiteral("Не могу прочитать файл пароля почтового сервера %1.").arg(path));
    QByteArray text = file.readAll();
    // Only the text before the first newline is the password; a file with no newline gives its
    // whole content.
    const qsizetype end = text.indexOf('\n');
    QString password = QString::fromUtf8(end < 0 ? text : text.left(end));
    // Overwrites the raw bytes once the password has been copied out of them.
    text.fill('\0');
    // A file saved with CRLF endings leaves a trailing carriage return, which is dropped here;
    // other blanks stay part of the password.
    if (password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    return password;
}

} // namespace

ReportMailServer ReportMailServer::read(const IniFile &ini, const NoticeSettings &notice, const QString &databaseHost,
                                       const QString &directory)
{
    const QString main = QStringLiteral("main");
    ReportMailServer server;
    // A missing or blank ReportSmtpHost falls back to the database host.
    server.host = ini.readString(main, QStringLiteral("ReportSmtpHost"), QString()).trimmed();
    if (server.host.isEmpty())
        server.host = databaseHost;
    const QString port = ini.readString(main, QStringLiteral("ReportSmtpPort"), QString()).trimmed();
    // The notice port is the default. A non-empty ReportSmtpPort replaces it and must be a whole
    // number in 1..65535, so "0" or "smtp" throws.
    server.port = notice.SmtpPort;
    if (!port.isEmpty()) {
        bool ok = false;
        server.port = port.toInt(&ok);
        if (!ok || server.port <= 0 || server.port > 65535)
            throw settingError(QStringLiteral("ReportSmtpPort"), port);
    }
    const QString security = ini.readString(main, QStringLiteral("ReportSmtpSecurity"), QString()).trimmed();
    // Matching ignores case, and a blank value means no encryption; any other word, such as "ssl",
    // throws.
    if (security.isEmpty() || security.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        server.security = SmtpClient::Security::None;
    else if (security.compare(QLatin1String("starttls"), Qt::CaseInsensitive) == 0)
        server.security = SmtpClient::Security::StartTls;
    else if (security.compare(QLatin1String("tls"), Qt::CaseInsensitive) == 0)
        server.security = SmtpClient::Security::Tls;
    else
        throw settingError(QStringLiteral("ReportSmtpSecurity"), security);
    // A blank key stays empty so it still reads as not set. A relative name such as ca.pem becomes
    // a path inside directory, and an absolute name is kept.
    const auto file = [&](const char *key) {
        const QString name = ini.readString(main, QLatin1String(key), QString()).trimmed();
        return name.isEmpty() ? name : QDir(directory).absoluteFilePath(name);
    };
    server.caFile = file("ReportSmtpCaFile");
    server.login = ini.readString(main, QStringLiteral("ReportSmtpUser"), QString()).trimmed();
    server.passwordFile = file("ReportSmtpPasswordFile");
    return server;
}

void ReportMailServer::configure(SmtpClient &smtp) const
{
    smtp.host = host;
    smtp.port = port;
    smtp.security = security;
    smtp.caFile = caFile;
    smtp.login = login;
    // Cleared first, so a client that was set up earlier never keeps an old password when this
    // server has no login.
    smtp.password.clear();
    if (login.isEmpty())
        return;
    // A login over plain SMTP is refused before any password is read.
    if (security == SmtpClient::Security::None)
        throw BatchError(BatchError::Failed,
                         QStringLiteral("Пароль почтового сервера не передается без шифрования: укажите "
                                        "ReportSmtpSecurity=starttls или tls."));
    // The variable wins over the file when both are given. A variable that is set but empty counts
    // as set and then fails the check below.
    if (qEnvironmentVariableIsSet("QUILLARY_SMTP_PASSWORD"))
        smtp.password = qEnvironmentVariable("QUILLARY_SMTP_PASSWORD");
    else if (!passwordFile.isEmpty())
        smtp.password = passwordFromFile(passwordFile);
    // The message names the login only.
    if (smtp.password.isEmpty())
        throw BatchError(BatchError::Failed, QStringLiteral("Не задан пароль почтового сервера для %1: "
                                                            "QUILLARY_SMTP_PASSWORD или ReportSmtpPasswordFile.")
                                                 .arg(login));
}
