/*
 * Gets the user name and password of a run without taking either from the command line. obtain
 * takes the name from QUILLARY_USER, otherwise asks on the terminal, otherwise uses the
 * configuration's default. The password comes from QUILLARY_PASSWORD, then from a file checked by
 * readPasswordFile, then from a terminal prompt with echo off, then from the first line of
 * standard input when that is not a terminal. While echo is off, g_saved and g_hidden are shared
 * with the signal handler restoreAndEnd, so a signal that ends the tool puts the terminal back
 * before the process dies.
 */
#include "BatchCredentials.h"

#include "BatchError.h"
#include "BatchFiles.h"

#include "shell/LoginService.h"

#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal's settings while the password is typed: a signal that ends the tool then must give
// the echo back first (a shell such as /bin/sh does not restore it).
termios g_saved {};
// Nonzero only between turning echo off and restoring it; the handler reads it, hence volatile
// sig_atomic_t.
volatile sig_atomic_t g_hidden = 0;
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Restores the terminal when echo is off, then moves the shell's prompt to a fresh line. It then
// reinstalls the default action and raises the signal again, so the process ends with that
// signal's status.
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
    // The prompt goes to stderr and the answer comes from stdin, so both must be terminals; a
    // redirected stdout does not matter.
    return ::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO);
}

QString readLine(bool echo)
{
    // hide is false when echo is wanted or stdin's settings cannot be read; then neither the
    // terminal nor the handlers are touched.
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
        // Set before echo goes off, so a signal arriving right after the change still restores the
        // settings.
        g_hidden = 1;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    int c;
    // Reads up to a newline or EOF; the newline is dropped but a '\r' is kept, and an immediate
    // EOF gives an empty string.
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        line.push_back(char(c));
    if (hide) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
        g_hidden = 0;
        for (size_t i = 0; i < std::size(EndingSignals); ++i)
            ::sigaction(EndingSignals[i], &previous[i], nullptr);
        // The Enter the user typed was not echoed, so the newline is written here.
        std::fputs("\n", stderr);
    }
    QString text = QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
    // Overwrite the copy of the secret before it goes.
    std::fill(line.begin(), line.end(), '\0');
    return text;
}

// The first line of a file only its owner can read: a password readable by others is no secret.
QString readPasswordFile(const QString &path)
{
    const auto refuse = [&path](const QString &why) {
        return BatchError(BatchError::Login, QStringLiteral("Файл пароля %1 %2.").arg(path, why));
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw refuse(QStringLiteral("не читается: ") + BatchFiles::readReason(errno));
    // Closes the descriptor on every throw below as well as on return.
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    // The checks run on the opened descriptor, so they see the same file that is then read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw refuse(QStringLiteral("не является обычным файлом"));
    // Any group or other bit refuses the file: 0640 is refused, while 0600 and 0400 pass.
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        throw refuse(QStringLiteral("доступен другим пользователям (нужны права 600: chmod 600 %1)").arg(path));
    std::string text(4096, '\0');
    // A single read of at most 4096 bytes; the password is the bytes before the first '\n' or
    // '\r', so "secret\r\n" gives "secret".
    const ssize_t size = ::read(fd, text.data(), text.size());
    if (size < 0)
        throw refuse(QStringLiteral("не читается: ") + BatchFiles::readReason(errno));
    qsizetype end = 0;
    while (end < size && text[size_t(end)] != '\n' && text[size_t(end)] != '\r')
        ++end;
    const QString password = QString::fromLocal8Bit(text.data(), end);
    std::fill(text.begin(), text.end(), '\0');
    return password;
}

} // namespace

BatchCredentials BatchCredentials::obtain(const QString &defaultUser)
{
    BatchCredentials c;
    c.userName = qEnvironmentVariable("QUILLARY_USER");
    // The terminal is asked only when QUILLARY_USER is unset or empty.
    if (c.userName.isEmpty()) {
        if (haveTerminal()) {
            std::fprintf(stderr, "Имя пользователя%s: ",
                         defaultUser.isEmpty() ? "" : qPrintable(QStringLiteral(" [") + defaultUser + QLatin1Char(']')));
            std::fflush(stderr);
            c.userName = readLine(true).trimmed();
        }
        // Reached with no terminal, or when Enter was pressed at the prompt: the bracketed default
        // is then taken.
        if (c.userName.isEmpty())
            c.userName = defaultUser;
    }
    // The login dialog's rule: a name with NUL would be cut short on its way to the server.
    if (!LoginService::acceptableUserName(c.userName))
        throw BatchError(BatchError::Login, LoginService::badUserNameText());
    // Checked after the default, since DefaultUserName may be empty too.
    if (c.userName.isEmpty())
        throw BatchError(BatchError::Login, QStringLiteral("Не указано имя пользователя (QUILLARY_USER)."));
    // Presence is what counts: a set but empty QUILLARY_PASSWORD does not fall through to the
    // file, and is refused below.
    if (qEnvironmentVariableIsSet("QUILLARY_PASSWORD")) {
        c.password = qEnvironmentVariable("QUILLARY_PASSWORD");
    } else if (qEnvironmentVariableIsSet("QUILLARY_PASSWORD_FILE")) {
        c.password = readPasswordFile(qEnvironmentVariable("QUILLARY_PASSWORD_FILE"));
    } else if (haveTerminal()) {
        std::fputs("Пароль: ", stderr);
        std::fflush(stderr);
        c.password = readLine(false);
    } else if (!::isatty(STDIN_FILENO)) {
        // A pipe or a file: its first line.
        c.password = readLine(true);
        // Drops the '\r' of a CRLF line end from a file or pipe.
        c.password.chop(c.password.endsWith(QLatin1Char('\r')) ? 1 : 0);
    }
    // Also reached when stdin is a terminal but stderr is not, since no prompt is made then.
    if (c.password.isEmpty())
        throw BatchError(BatchError::Login, QStringLiteral("Не указан пароль (QUILLARY_PASSWORD, QUILLARY_PASSWORD_FILE "
                                                           "или строка на стандартном вводе)."));
    return c;
}

QString BatchCredentials::passwordFromFile(const QString &path)
{
    return readPasswordFile(path);
}
