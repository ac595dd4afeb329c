#include "BatchCredentials.h"

#include "BatchError.h"

#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

bool haveTerminal()
{
    return ::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO);
}

QString readLine(bool echo)
{
    termios saved {};
    const bool hide = !echo && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        line.push_back(char(c));
    if (hide) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    QString text = QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
    // Overwrite the copy of the secret before it goes.
    std::fill(line.begin(), line.end(), '\0');
    return text;
}

} // namespace

BatchCredentials BatchCredentials::obtain(const QString &defaultUser)
{
    BatchCredentials c;
    c.userName = qEnvironmentVariable("QUILLARY_USER");
    if (c.userName.isEmpty()) {
        if (haveTerminal()) {
            std::fprintf(stderr, "Имя пользователя%s: ",
                         defaultUser.isEmpty() ? "" : qPrintable(QStringLiteral(" [") + defaultUser + QLatin1Char(']')));
            std::fflush(stderr);
            c.userName = readLine(true).trimmed();
        }
        if (c.userName.isEmpty())
            c.userName = defaultUser;
    }
    if (c.userName.isEmpty())
        throw BatchError(BatchError::Login, QStringLiteral("Не указано имя пользователя (QUILLARY_USER)."));
    if (qEnvironmentVariableIsSet("QUILLARY_PASSWORD")) {
        c.password = qEnvironmentVariable("QUILLARY_PASSWORD");
    } else if (haveTerminal()) {
        std::fputs("Пароль: ", stderr);
        std::fflush(stderr);
        c.password = readLine(false);
    } else {
        throw BatchError(BatchError::Login, QStringLiteral("Не указан пароль (QUILLARY_PASSWORD)."));
    }
    return c;
}
