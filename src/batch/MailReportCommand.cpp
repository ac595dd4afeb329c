#include "MailReportCommand.h"

#include "ApprovedShare.h"
#include "BatchArgs.h"
#include "BatchError.h"
#include "BatchOutput.h"
#include "BatchProgress.h"
#include "BatchSession.h"
#include "BatchViews.h"
#include "data/SqlError.h"
#include "register/BranchNotice.h"
#include "register/MailMessage.h"
#include "register/NoticeSettings.h"
#include "register/SmtpClient.h"
#include "shell/WorkLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

QString MailReportCommand::usage() const
{
    return QStringLiteral("mail-report --to ADDRESS... --day D\n"
                          "    Отправить утренний отчет за день (остатки на начало дня, движение за день,\n"
                          "    доля утвержденных платежей по филиалам) одним письмом с файлами .pdf и .xls.");
}

QString MailReportCommand::subject(const QDate &day)
{
    return QStringLiteral("Quillary: report ") + day.toString(QStringLiteral("dd.MM.yyyy"));
}

QString MailReportCommand::body(const QDate &day)
{
    return QStringLiteral("Start balances, day movement and approved share per branch for ")
           + day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(": see the attached PDF and XLS files.");
}

QString MailReportCommand::baseName(const QDate &day)
{
    return QStringLiteral("quillary-") + day.toString(QStringLiteral("yyyy-MM-dd"));
}

bool MailReportCommand::parse(const BatchArgs &args, QString *error)
{
    const QStringList unknown = args.unknownOptions({QStringLiteral("to"), QStringLiteral("day")});
    if (!unknown.isEmpty() || !args.positionals().isEmpty()) {
        *error = QStringLiteral("Лишний аргумент команды mail-report: %1.")
                     .arg(unknown.isEmpty() ? args.positionals().first() : unknown.first());
        return false;
    }
    addresses.clear();
    for (const QString &value : args.values(QStringLiteral("to")))
        for (const QString &part : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!part.trimmed().isEmpty())
                addresses.append(part.trimmed());
    if (addresses.isEmpty()) {
        *error = QStringLiteral("Не указан адрес получателя (--to).");
        return false;
    }
    for (const QString &address : std::as_const(addresses)) {
        const QString ascii = MailMessage::asciiAddress(address);
        if (ascii.isEmpty() || !ascii.contains(QLatin1Char('@')) || ascii != MailMessage::envelopeAddress(ascii)) {
            *error = QStringLiteral("Неверный адрес получателя: \"%1\".").arg(address);
            return false;
        }
    }
    return args.date(QStringLiteral("day"), true, &day, error);
}

QString MailReportCommand::plan(BatchSession &session)
{
    const Session &s = session.session();
    requireRight(s.rights.StartMoneyTab && s.rights.MoneyMoveTab && s.rights.PayDataTab);
    return QStringLiteral("Будет отправлен утренний отчет за %1 на адреса: %2.")
        .arg(day.toString(QStringLiteral("dd.MM.yyyy")), addresses.join(QStringLiteral(", ")));
}

void MailReportCommand::run(BatchSession &session, BatchProgress &progress)
{
    const Session &s = session.session();
    requireRight(s.rights.StartMoneyTab && s.rights.MoneyMoveTab && s.rights.PayDataTab);
    BatchViews::Params params;
    params.day = day;
    BatchViews::Loaded pivot, move;
    QVector<ApprovedShare::Row> shares;
    progress.begin(QStringLiteral("Загрузка утреннего отчета"));
    try {
        pivot = BatchViews::load(*BatchViews::find(QStringLiteral("start-balances")), session, params);
        move = BatchViews::load(*BatchViews::find(QStringLiteral("day-movement")), session, params);
        shares = ApprovedShare::compute(session, day);
    } catch (const SqlError &e) {
        throw BatchError(BatchError::Failed, QStringLiteral("Ошибка загрузки данных: ") + e.message());
    }
    const QVector<BatchViews::Grid> grids = pivot.grids + move.grids;
    const auto owned = BatchOutput::sources(grids);
    const ApprovedShare share(shares);
    QVector<BatchOutput::Sheet> sheets;
    for (size_t i = 0; i < owned.size(); ++i)
        sheets.append({owned[i].get(), grids.at(int(i)).title});
    sheets.append({&share, QStringLiteral("Утверждение заявок за ") + day.toString(QStringLiteral("dd.MM.yyyy"))});

    QTemporaryDir dir;
    if (!dir.isValid())
        throw BatchError(BatchError::Failed, QStringLiteral("Не могу создать временный каталог: ") + dir.errorString());
    MailMessage message;
    for (const auto &[extension, type] : {std::pair{".pdf", "application/pdf"}, {".xls", "application/vnd.ms-excel"}}) {
        const QString name = baseName(day) + QLatin1String(extension);
        const QString path = QDir(dir.path()).filePath(name);
        BatchOutput::write(sheets, path, GridExport::formatForFile(path), progress);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw BatchError(BatchError::Failed, QStringLiteral("Не могу прочитать файл %1.").arg(path));
        message.attachments.append({name, QLatin1String(type), file.readAll()});
    }

    const NoticeSettings settings = NoticeSettings::readLocal(session.workingDirectory());
    const QString from = settings.fromAddress(s.HostName);
    message.fromAddress = from;
    message.replyTo = from;
    message.fromName = QStringLiteral("info");
    for (const QString &address : std::as_const(addresses))
        message.recipients.append(MailMessage::asciiAddress(address));
    message.subject = subject(day);
    message.body = body(day);

    const QString sentTo = addresses.join(QStringLiteral(", "));
    progress.begin(QStringLiteral("Отправка письма"));
    SmtpClient smtp;
    smtp.host = s.HostName;
    smtp.port = settings.SmtpPort;
    smtp.userId = QStringLiteral("info");
    smtp.message = message;
    WorkLog log(session.connection(), s);
    try {
        smtp.send();
    } catch (const SmtpError &e) {
        progress.finish();
        const QString text = BranchNotice::sendFailedMessage(sentTo) + QStringLiteral(": ") + e.message();
        log.WriteWorkLog(text, WorkLog::kindError(), QDate::currentDate(), 1, QString());
        throw BatchError(BatchError::Failed, text);
    }
    smtp.disconnect();
    progress.finish();
    log.WriteWorkLog(QStringLiteral("Mail to: ") + sentTo + QStringLiteral(" << ") + message.subject + QStringLiteral(" >> "),
                     WorkLog::kindSecurity(), day, 1, QString());
}
