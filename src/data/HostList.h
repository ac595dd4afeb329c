#pragma once

#include <QString>
#include <QVector>

// The database hosts of CompName: "h1,h2:3307,h3". Each host may carry its own port; the others
// take the default port (Port of the settings). Blank entries are skipped; an entry whose port is
// not a number of 1..65535 is kept with the default port, so that the connection error names it.
struct HostAddress {
    QString host;
    int port = 3306;
    // "host:port" as shown in the status and the event log.
    QString text() const;
    bool operator==(const HostAddress &other) const { return host == other.host && port == other.port; }
};

namespace HostList {
QVector<HostAddress> parse(const QString &text, int defaultPort);
// The first host's name (the mail server of the notices lives on the database host).
QString firstHost(const QString &text);
} // namespace HostList
