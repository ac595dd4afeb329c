#pragma once

#include "register/SmtpClient.h"

#include <QString>

class IniFile;
struct NoticeSettings;

// The mail server of the mailed morning report: keys of section "main" of Quillary.INI. Without
// them the report goes as the branch notices go: plain SMTP to the database host on SmtpPort.
// The password is never a setting: it comes from QUILLARY_SMTP_PASSWORD or from a file that only
// its owner can read (ReportSmtpPasswordFile).
struct ReportMailServer {
    QString host; // ReportSmtpHost
    int port = 25; // ReportSmtpPort, else SmtpPort
    SmtpClient::Security security = SmtpClient::Security::None; // ReportSmtpSecurity: none, starttls, tls
    QString caFile; // ReportSmtpCaFile
    QString login; // ReportSmtpUser; empty: no AUTH
    QString passwordFile; // ReportSmtpPasswordFile

    // Relative file names are taken from `directory` (the ini's folder). Throws BatchError for a
    // value the tool cannot use.
    static ReportMailServer read(const IniFile &ini, const NoticeSettings &notice, const QString &databaseHost,
                                 const QString &directory);

    // Sets `smtp` up to send through this server, with the password when there is a login.
    // Throws BatchError when the password cannot be had; the error never holds the password.
    void configure(SmtpClient &smtp) const;
};
