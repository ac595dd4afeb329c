/*
 * Runs one command line and turns the outcome into an exit code. exec refuses arguments containing
 * NUL and parses the rest, a second time when the command has list options, and answers --help and
 * --version. It lets the command check its arguments before any connection, then opens the
 * session, gets credentials, logs in, and either prints the plan for --dry-run or runs the
 * command. Each failure becomes one stderr line prefixed with the tool's name, with the exit code
 * taken from BatchError. Messages from shared logic are collected by a BatchMessages installed for
 * the run, and a scope guard writes the exit record once login has succeeded.
 */
#include "BatchTool.h"

#include "BatchArgs.h"
#include "BatchCommand.h"
#include "BatchCredentials.h"
#include "BatchError.h"
#include "BatchMessages.h"
#include "BatchProgress.h"
#include "BatchSession.h"
#include "BudMonthCommand.h"
#include "CashCheckCommand.h"
#include "DynamicsCommand.h"
#include "ExportCommand.h"
#include "MailReportCommand.h"
#include "MatchCommand.h"
#include "SalesCommand.h"
#include "data/SqlError.h"
#include "shell/LoginService.h"
#include "shell/ReleaseVersion.h"
#include "shell/WorkLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <cstdio>

namespace {

void printLine(FILE *stream, const QString &text)
{
    // Written as UTF-8 whatever the locale, and flushed so stdout and stderr lines keep their
    // order.
    std::fprintf(stream, "%s\n", text.toUtf8().constData());
    std::fflush(stream);
}

// Errors are one line: whatever the server or a library said stays on it.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // simplified also collapses runs of spaces: "a\r\n  b" becomes "quillary-batch: a b".
    return QStringLiteral("quillary-batch: ") + text.simplified();
}

// Installs the message service for the run and puts back the one before.
struct MessagesScope {
    BatchMessages messages;
    // Both members are initialized before the constructor body installs the new service, so the
    // old pointer is captured first.
    MessageService *previous = MessageService::instance();
    MessagesScope() { MessageService::install(&messages); }
    ~MessagesScope() { MessageService::install(previous); }
};

} // namespace

BatchTool::BatchTool()
{
    m_commands.push_back(std::make_unique<BudMonthCommand>());
    m_commands.push_back(std::make_unique<SalesCommand>());
    m_commands.push_back(std::make_unique<DynamicsCommand>());
    m_commands.push_back(std::make_unique<ExportCommand>());
    m_commands.push_back(std::make_unique<MailReportCommand>());
    m_commands.push_back(std::make_unique<CashCheckCommand>());
    // This order is the order of commands in --help.
    m_commands.push_back(std::make_unique<MatchCommand>());
}

BatchTool::~BatchTool() = default;

BatchCommand *BatchTool::command(const QString &name) const
{
    // The first command whose name matches exactly, with case, wins.
    for (const auto &c : m_commands)
        if (c->name() == name)
            return c.get();
    return nullptr;
}

QString BatchTool::helpText() const
{
    QStringList lines{
        QStringLiteral("Использование: quillary-batch КОМАНДА [ПАРАМЕТРЫ]"),
        QStringLiteral("Расчеты и отчеты реестра платежей без окна. Настройки берутся из Quillary.INI"),
        QStringLiteral("текущего каталога или из --config КАТАЛОГ|ФАЙЛ; имя пользователя - из QUILLARY_USER,"),
        QStringLiteral("пароль - из QUILLARY_PASSWORD или первой строки файла QUILLARY_PASSWORD_FILE (права 600),"),
        QStringLiteral("иначе с терминала или первой строкой стандартного ввода."),
        QStringLiteral("Даты: ДД.ММ.ГГГГ, ГГГГ-ММ-ДД, today или yesterday."),
        QString(),
        QStringLiteral("Общие параметры:"),
        QStringLiteral("  --config ПУТЬ  каталог файла Quillary.INI или сам файл"),
        QStringLiteral("  --dry-run      войти, проверить права и сказать, что будет сделано, ничего не записывая"),
        QStringLiteral("  --verbose      после работы: файл, число строк и время (в stderr)"),
        QStringLiteral("  --version      версия программы"),
        QString(),
        QStringLiteral("Команды:"),
    };
    for (const auto &c : m_commands)
        lines << c->usage() << QString();
    lines << QStringLiteral("Код возврата: 0 - успешно, 1 - ошибка работы (у cash-check и остаток ниже лимита Stop),")
          << QStringLiteral("2 - ошибка в аргументах,")
          << QStringLiteral("3 - нет подключения или неверный пароль, 4 - нет прав.");
    return lines.join(QLatin1Char('\n'));
}

bool BatchTool::parse(const QStringList &arguments, BatchArgs *args, QString *error) const
{
    // The first pass, without list options, serves to learn the command; when that command has
    // list options the arguments are parsed again with them, and an unknown or missing command
    // keeps the first pass.
    if (!args->parse(arguments, error))
        return false;
    // The command found, its list options take all their words.
    const BatchCommand *cmd = command(args->command());
    return !cmd || cmd->listOptions().isEmpty() || args->parse(arguments, error, cmd->listOptions());
}

int BatchTool::exec(const QStringList &arguments, const QString &workingDirectory)
{
    for (const QString &argument : arguments) {
        // The NUL is shown as U+FFFD in the message, and the run ends with the usage code before
        // any parsing.
        if (argument.contains(QChar(0))) {
            printLine(stderr, oneLine(QStringLiteral("Аргумент \"%1\" содержит байты, недопустимые в кодировке файловой "
                                                     "системы (UTF-8): такое имя записать нельзя.")
                                          .arg(QString(argument).replace(QChar(0), QChar::ReplacementCharacter))));
            return BatchError::Usage;
        }
    }
    BatchArgs args;
    QString error;
    if (!parse(arguments, &args, &error)) {
        printLine(stderr, oneLine(error));
        return BatchError::Usage;
    }
    // --help and --version are answered before the command is checked, so they work without a
    // command.
    if (args.help()) {
        printLine(stdout, helpText());
        return 0;
    }
    if (args.has(QStringLiteral("version"))) {
        printLine(stdout, QStringLiteral("quillary-batch ") + ReleaseVersion::compiledText());
        return 0;
    }
    if (args.command().isEmpty()) {
        printLine(stderr, oneLine(QStringLiteral("Не указана команда (quillary-batch --help).")));
        return BatchError::Usage;
    }
    BatchCommand *cmd = command(args.command());
    if (!cmd) {
        printLine(stderr, oneLine(QStringLiteral("Неизвестная команда: \"%1\" (quillary-batch --help).").arg(args.command())));
        return BatchError::Usage;
    }
    QString config;
    // The command's own check runs first, and only its error is reported when both fail; a
    // repeated --config is refused by single.
    if (!cmd->parse(args, &error) || !args.single(QStringLiteral("config"), false, &config, &error)) {
        printLine(stderr, oneLine(error));
        return BatchError::Usage;
    }
    const bool dryRun = args.has(QStringLiteral("dry-run"));
    const bool verbose = args.has(QStringLiteral("verbose"));
    QElapsedTimer clock;
    clock.start();

    // Both are created before the session, so login's messages are collected, and both are
    // destroyed after the try block, whose catches clear the progress line themselves.
    MessagesScope messages;
    BatchProgress progress;
    int result = 0;
    try {
        // A relative --config is resolved against the working directory; an absolute one is kept
        // as given.
        BatchSession session(config.isEmpty() ? workingDirectory : QDir(workingDirectory).absoluteFilePath(config));
        // The session comes first because the default user name is read from its configuration.
        const BatchCredentials credentials = BatchCredentials::obtain(session.defaultUserName());
        progress.begin(QStringLiteral("Подключение"));
        session.login(credentials.userName, credentials.password);
        progress.finish();
        // The session ends with its record, as closing the main window writes it.
        const auto logExit = qScopeGuard([&session] {
            try {
                session.writeLog(LoginService::exitText(session.session().UserFIO), WorkLog::kindSecurity(), QDate(), 0,
                                 QString());
            } catch (...) {
                // Ending never fails.
            }
        });
        // The login shows a failed access record read and goes on; a command needs the record.
        if (!messages.messages.shown().isEmpty())
            throw BatchError(BatchError::Login, messages.messages.lastText());
        if (dryRun) {
            printLine(stdout, cmd->plan(session));
            // Returning here still runs the guard, so a dry run also leaves its exit record.
            return 0;
        }
        cmd->run(session, progress);
        if (verbose) {
            const QString made = cmd->summary();
            // With no summary, command "sales" and 2400 ms this prints "quillary-batch: sales:
            // время: 2.4 с"; with a summary the summary is printed with ", " before the time.
            printLine(stderr, QStringLiteral("quillary-batch: %1%2время: %3 с")
                                  .arg(made.isEmpty() ? cmd->name() : made,
                                       made.isEmpty() ? QStringLiteral(": ") : QStringLiteral(", "))
                                  .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1));
        }
        result = cmd->exitCode();
        // The command's exit code is returned even when it has no text to print.
        if (result != 0 && !cmd->exitText().isEmpty())
            printLine(stderr, oneLine(cmd->exitText()));
    } catch (const BatchError &e) {
        // BatchError derives from std::runtime_error, so it must be caught first to keep its own
        // exit code; the progress line is cleared before the message.
        progress.finish();
        printLine(stderr, oneLine(e.message()));
        return e.code();
    } catch (const SqlError &e) {
        progress.finish();
        printLine(stderr, oneLine(QStringLiteral("Ошибка базы данных: ") + e.message()));
        return BatchError::Failed;
    } catch (const std::exception &e) {
        progress.finish();
        // Anything else ends with the general failure code and its what() text.
        printLine(stderr, oneLine(QString::fromUtf8(e.what())));
        return BatchError::Failed;
    }
    return result;
}
