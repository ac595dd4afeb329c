/*
 * Reads the sender mailbox and SMTP port for branch notices from section "main" of an ini file. An
 * empty sender falls back to "info@" plus the mail host.
 */
#include "NoticeSettings.h"

#include "data/IniFile.h"

#include <QDir>

QString NoticeSettings::fromAddress(const QString &host) const
{
    const QString configured = NoticeFrom.trimmed();
    return configured.isEmpty() ? QStringLiteral("info@") + host : configured;
}

NoticeSettings NoticeSettings::read(const IniFile &ini)
{
    NoticeSettings settings;
    const QString main = QStringLiteral("main");
    settings.NoticeFrom = ini.readString(main, QStringLiteral("NoticeFrom"), QString()).trimmed();
    const int port = ini.readInteger(main, QStringLiteral("SmtpPort"), 25);
    // A port outside 1..65535, such as 0 or 70000, falls back to 25.
    settings.SmtpPort = (port > 0 && port <= 65535) ? port : 25;
    return settings;
}

NoticeSettings NoticeSettings::readLocal(const QString &directory)
{
    return read(IniFile(QDir(directory).filePath(QStringLiteral("Quillary.INI"))));
}
