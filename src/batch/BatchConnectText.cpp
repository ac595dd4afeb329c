/*
 * Builds the single line shown when the connection fails, made of the host (or a placeholder when
 * it is empty), the port and a reason. The reason is a fixed Russian text chosen by the client's
 * native error code. For codes 2002 and 2003 it instead reads the system error number at the end
 * of the server's text and maps it through socketReason. When no mapping applies, the server's own
 * trimmed text is used, or a fixed "unknown" text when that is blank.
 */
#include "BatchConnectText.h"

#include <QRegularExpression>

#include <cerrno>

namespace BatchConnectText {

namespace {

// The client library ends a socket failure with the system's error number: "... (111)".
int systemError(const QString &serverText)
{
    // A possibly negative integer in parentheses at the very end, trailing spaces allowed: "...
    // (111)" gives 111, and no match gives 0, which socketReason maps to an empty string.
    static const QRegularExpression tail(QStringLiteral("\\((-?\\d+)\\)\\s*$"));
    const QRegularExpressionMatch m = tail.match(serverText);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString socketReason(int error)
{
    switch (error) {
    case ECONNREFUSED:
    case EINPROGRESS: // how the client library's timed connect reports a refusal
        return QStringLiteral("сервер отказал в соединении (на этом порту никто не ждет подключений)");
    case ETIMEDOUT:
        return QStringLiteral("сервер не ответил за отведенное время");
    case EHOSTUNREACH:
    case ENETUNREACH:
        return QStringLiteral("нет маршрута до сервера");
    default:
        return QString();
    }
}

QString reason(const QString &host, int nativeCode, const QString &serverText)
{
    switch (nativeCode) {
    case 1045:
        return QStringLiteral("неверное имя пользователя или пароль");
    case 1044:
        return QStringLiteral("пользователю закрыт доступ к базе данных");
    case 1049:
        return QStringLiteral("на сервере нет такой базы данных");
    case 1130:
        return QStringLiteral("серверу не разрешено принимать подключения с этого компьютера");
    case 2005:
        return QStringLiteral("имя сервера \"%1\" не найдено (ошибка разрешения имени)").arg(host);
    case 2006:
    case 2013:
        return QStringLiteral("соединение прервано сервером");
    case 2002:
    case 2003: {
        // Used only when the errno is one socketReason knows; otherwise the switch falls through
        // to the server's text.
        const QString socket = socketReason(systemError(serverText));
        if (!socket.isEmpty())
            return socket;
        break;
    }
    default:
        break;
    }
    // Trimming first means a text of only spaces or line ends counts as blank.
    return serverText.trimmed().isEmpty() ? QStringLiteral("причина неизвестна") : serverText.trimmed();
}

} // namespace

QString failed(const QString &host, int port, int nativeCode, const QString &serverText)
{
    // Only the printed location gets the placeholder; reason still receives the raw host.
    const QString where = host.isEmpty() ? QStringLiteral("(сервер не указан)") : host;
    return QStringLiteral("Не могу подключиться к SQL-серверу %1:%2: %3.")
        .arg(where)
        .arg(port)
        .arg(reason(host, nativeCode, serverText));
}

} // namespace BatchConnectText
