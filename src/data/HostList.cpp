#include "HostList.h"

#include <QStringList>

QString HostAddress::text() const
{
    return host + QLatin1Char(':') + QString::number(port);
}

namespace HostList {

QVector<HostAddress> parse(const QString &text, int defaultPort)
{
    QVector<HostAddress> hosts;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QString entry = part.trimmed();
        if (entry.isEmpty())
            continue;
        HostAddress address;
        address.port = defaultPort;
        // One colon separates the port; a bare IPv6 address (several colons) has none.
        const int colon = entry.lastIndexOf(QLatin1Char(':'));
        if (colon > 0 && entry.count(QLatin1Char(':')) == 1) {
            bool ok = false;
            const int port = entry.mid(colon + 1).trimmed().toInt(&ok);
            address.host = entry.left(colon).trimmed();
            if (ok && port > 0 && port < 65536)
                address.port = port;
        } else {
            address.host = entry;
        }
        hosts.append(address);
    }
    // An empty CompName is one empty host: the client library's default, as before.
    if (hosts.isEmpty())
        hosts.append(HostAddress{QString(), defaultPort});
    return hosts;
}

QString firstHost(const QString &text)
{
    return parse(text, 0).first().host;
}

} // namespace HostList
