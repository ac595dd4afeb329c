/*
 * Runs the administrator's grants command. parse turns the arguments into Options, readConfig
 * fills the host, port and database that are still empty from Quillary.INI, and exec adds the
 * remaining defaults, opens a Connection and hands it to GrantSync. Errors map to exit codes by
 * stage: a BatchError from parsing or configuration gives 2, any failure while connecting gives 3,
 * and an SqlError or a difference left after the check gives 1.
 */
#include "AdminTool.h"

#include "batch/BatchCredentials.h"
#include "batch/BatchError.h"
#include "data/Connection.h"
#include "data/IniFile.h"
#include "data/SqlError.h"
#include "grants/GrantSync.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Every field starts empty, and an empty value means "not given", so later stages fill only the
// empty ones; mode holds "check" or "apply" without the dashes.
struct Options {
    QString mode;
    QString config;
    QString database;
    QString host;
    QString port;
    QString socket;
    QString user;
};

void print(std::FILE *stream, const QString &text)
{
    // The text is written as UTF-8 with a newline added, whatever the stream.
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
}

// Host, port and database of the program's configuration: the folder of Quillary.INI or the file.
void readConfig(Options &options, const QString &workingDirectory)
{
    // An explicit --config may name either a folder or the file itself; without it the working
    // directory is tried.
    QString path = options.config.isEmpty() ? workingDirectory : options.config;
    if (QFileInfo(path).isDir())
        path = QDir(path).filePath(QStringLiteral("Quillary.INI"));
    // A missing file is an error only when the user named it; otherwise the defaults applied later
    // in exec take over.
    if (!QFileInfo::exists(path)) {
        if (!options.config.isEmpty())
            throw BatchError(BatchError::Usage, QStringLiteral("Нет файла настроек ") + path + QLatin1Char('.'));
        return;
    }
    const IniFile ini(path);
    const QString section = QStringLiteral("MySQL");
    // Of several hosts the first one is the administrator's.
    const QString host = ini.readString(section, QStringLiteral("CompName"), QString()).section(QLatin1Char(','), 0, 0).trimmed();
    // Command-line values win, because the INI only fills fields that are still empty: CompName
    // "db1, db2" gives host "db1" unless --host was passed.
    if (options.host.isEmpty())
        options.host = host;
    if (options.port.isEmpty())
        options.port = ini.readString(section, QStringLiteral("Port"), QString());
    if (options.database.isEmpty())
        options.database = ini.readString(section, QStringLiteral("Database"), QString());
}

Options parse(const QStringList &arguments)
{
    Options options;
    bool command = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // Consumes the next argument by advancing i, so "--host --port" takes "--port" as the
        // host; a flag in last place has no value and is a usage error.
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                throw BatchError(BatchError::Usage, QStringLiteral("Нет значения у ") + arg + QLatin1Char('.'));
            return arguments.at(++i);
        };
        // The command word is accepted once; a second "grants" falls through to the
        // unknown-argument error.
        if (arg == QLatin1String("grants") && !command)
            command = true;
        else if (arg == QLatin1String("--check") || arg == QLatin1String("--apply")) {
            if (!options.mode.isEmpty())
                throw BatchError(BatchError::Usage, QStringLiteral("Укажите одно из --check и --apply."));
            options.mode = arg.mid(2);
        } else if (arg == QLatin1String("--config"))
            options.config = value();
        else if (arg == QLatin1String("--database"))
            options.database = value();
        else if (arg == QLatin1String("--host"))
            options.host = value();
        else if (arg == QLatin1String("--port"))
            options.port = value();
        else if (arg == QLatin1String("--socket"))
            options.socket = value();
        else if (arg == QLatin1String("--user"))
            options.user = value();
        else
            throw BatchError(BatchError::Usage, QStringLiteral("Неизвестный аргумент: ") + arg);
    }
    // A missing command or mode reports the whole usage text rather than a single message.
    if (!command || options.mode.isEmpty())
        throw BatchError(BatchError::Usage, AdminTool::usage());
    // main decodes invalid bytes to NUL, so a NUL here marks an argument that was not text; this
    // check runs only after every argument was recognised.
    for (const QString &text : arguments)
        if (text.contains(QChar(0)))
            throw BatchError(BatchError::Usage, QStringLiteral("Аргумент не является текстом в кодировке системы."));
    bool portOk = true;
    // toInt must succeed and give a positive number, so "0", "-5" and "80a" are all refused.
    if (!options.port.isEmpty() && (options.port.toInt(&portOk) <= 0 || !portOk))
        throw BatchError(BatchError::Usage, QStringLiteral("Неверный порт: ") + options.port);
    return options;
}

QString adminPassword()
{
    // The variable wins over the file even when it is set to an empty string; with neither set,
    // the password is empty.
    if (qEnvironmentVariableIsSet("QUILLARY_ADMIN_PASSWORD"))
        return qEnvironmentVariable("QUILLARY_ADMIN_PASSWORD");
    if (qEnvironmentVariableIsSet("QUILLARY_ADMIN_PASSWORD_FILE"))
        return BatchCredentials::passwordFromFile(qEnvironmentVariable("QUILLARY_ADMIN_PASSWORD_FILE"));
    return QString();
}

} // namespace

QString AdminTool::usage()
{
    return QStringLiteral(
        "Использование: quillary-admin grants --check|--apply [--config ПУТЬ] [--database ИМЯ]\n"
        "                 [--host ХОСТ] [--port ПОРТ] [--socket ФАЙЛ] [--user ИМЯ]\n"
        "  --check  показать, чего не хватает каждой учетной записи и что выдано сверх ее прав в LevelList\n"
        "  --apply  снять лишнее и выдать недостающее (повторный запуск ничего не меняет)\n"
        "Хост, порт и база берутся из Quillary.INI (--config или рабочая папка), иначе 127.0.0.1:3306, payreg.\n"
        "Администратор: --user или QUILLARY_ADMIN_USER (иначе root); пароль: QUILLARY_ADMIN_PASSWORD\n"
        "или первая строка файла QUILLARY_ADMIN_PASSWORD_FILE (только для владельца, chmod 600).");
}

int AdminTool::exec(const QStringList &arguments, const QString &workingDirectory, std::FILE *out, std::FILE *err)
{
    // --help anywhere in the list prints the usage and succeeds before any parsing, so it
    // overrides other arguments, even invalid ones.
    if (arguments.contains(QStringLiteral("--help"))) {
        print(out, usage());
        return 0;
    }
    Options options;
    try {
        options = parse(arguments);
        readConfig(options, workingDirectory);
    } catch (const BatchError &e) {
        print(err, e.message());
        return 2;
    }
    // Defaults come after readConfig so that the INI can still supply the database.
    if (options.database.isEmpty())
        options.database = QStringLiteral("payreg");
    if (options.user.isEmpty())
        options.user = qEnvironmentVariableIsSet("QUILLARY_ADMIN_USER") ? qEnvironmentVariable("QUILLARY_ADMIN_USER")
                                                                        : QStringLiteral("root");

    Connection connection;
    try {
        // The client library takes the socket only for the host "localhost".
        QString host = options.host.isEmpty() ? QStringLiteral("127.0.0.1") : options.host;
        if (!options.socket.isEmpty())
            host = QStringLiteral("localhost");
        connection.SetConnectionParam(QStringLiteral("HostName"), host);
        connection.SetConnectionParam(QStringLiteral("Port"), options.port.isEmpty() ? QStringLiteral("3306") : options.port);
        connection.SetConnectionParam(QStringLiteral("Socket"), options.socket);
        connection.SetConnectionParam(QStringLiteral("Database"), options.database);
        connection.SetConnectionParam(QStringLiteral("User_Name"), options.user);
        connection.SetConnectionParam(QStringLiteral("Password"), adminPassword());
        connection.open();
    } catch (const BatchError &e) {
        print(err, e.message());
        return 3;
    } catch (const SqlError &e) {
        print(err, QStringLiteral("Нет подключения к базе %1 как %2: %3").arg(options.database, options.user, e.message()));
        return 3;
    }

    try {
        GrantSync sync(connection, options.database);
        // Apply prints each statement it sends, then falls through to the same check that --check
        // runs.
        if (options.mode == QLatin1String("apply")) {
            for (const QString &statement : sync.apply())
                print(out, statement);
        }
        // After an apply only what the tool leaves alone can still differ.
        const GrantSync::Report report = sync.check();
        for (const QString &line : report.lines())
            print(out, line);
        // 1 means the check still found differences; 0 means the server matches.
        return report.differs() ? 1 : 0;
    } catch (const SqlError &e) {
        print(err, QStringLiteral("Ошибка: ") + e.message());
        // A server error during the sync also ends with 1, the same code as a difference.
        return 1;
    }
}
