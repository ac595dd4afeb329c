#pragma once

#include <QString>

class IniFile;

// Where branch notices come from: settings of section "main" of the local "Quillary.INI".
// The mail server is the database host (CompName), given at send time.
struct NoticeSettings {
    // The head office's notification mailbox (from-address and reply-to); empty = "info@" + host.
    QString NoticeFrom;
    int SmtpPort = 25;

    QString fromAddress(const QString &host) const;

    static NoticeSettings read(const IniFile &ini);
    // Reads the local configuration file "Quillary.INI" in `directory`.
    static NoticeSettings readLocal(const QString &directory);
};
