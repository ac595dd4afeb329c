#include "BatchCredentials.h"

#include "BatchError.h"

#include "shell/LoginService.h"

#include <csignal>
#include <cstdio>
#include <iterator>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal's settings while the password is typed: a signal that ends the tool then must give
// the echo back first (a shell such as /bin/sh does not restore it).
termios g_saved {};
volatile sig_atomic_t g_hidden = 0;
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void restoreAndEnd(int signal)
{
    if (g_hidden)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
    (void)!::write(STDERR_FILENO, "\n", 1);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

bool haveTerminal()
{
    return ::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO);
}

QString readLine(bool echo)
{
    const bool hide = !echo && ::tcgetattr(STDIN_FILENO, &g_saved) == 0;
    struct sigaction previous[std::size(EndingSignals)] {};
    if (hide) {
        struct sigaction action {};
        action.sa_handler = restoreAndEnd;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(EndingSignals); ++i)
            ::sigaction(EndingSignals[i], &action, &previous[i]);
        termios quiet = g_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        g_hidden = 1;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        line.push_back(char(c));
    if (hide) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
        g_hidden = 0;
        for (size_t i = 0; i < std::size(EndingSignals); ++i)
            ::sigaction(EndingSignals[i], &previous[i], nullptr);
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
    // The login dialog's rule: a name with NUL would be cut short on its way to the server.
    if (!LoginService::acceptableUserName(c.userName))
        throw BatchError(BatchError::Login, LoginService::badUserNameText());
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
