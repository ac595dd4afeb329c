#pragma once

#include <QString>

// The one line of a failed connection: the server tried and why, in Russian where the reason is
// known, in the server's words where it is not.
namespace BatchConnectText {

QString failed(const QString &host, int port, int nativeCode, const QString &serverText);

} // namespace BatchConnectText
