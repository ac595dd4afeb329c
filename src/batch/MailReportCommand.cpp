/*
 * Builds and sends the morning report mail. The start balance and day movement views, plus the
 * approved share per branch, are rendered into one PDF and one .xls, attached to one message and
 * sent over SMTP. parse collects and validates the recipients and the day; plan and run both
 * require the three tab rights. run configures the SMTP client before loading any data and builds
 * one list of sheets shared by both files. It logs the result: a send failure as an error entry
 * dated today, a success as a security entry dated the report day.
 */
#include "MailReportCommand.h"

#include "ApprovedShare.h"
#include "BatchArgs.h"
#include "BatchError.h"
#include "BatchOutput.h"
#include "BatchProgress.h"
#include "BatchSession.h"
#include "BatchViews.h"
#include "ReportMailServer.h"
#include "data/HostList.h"
#include "data/IniFile.h"
#include "data/SqlError.h"
#include "printing/DataSetGridSource.h"
#include "printing/GridWriters.h"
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
                          "    доля утвержденных платежей по филиалам) одним письмом с файлами .pdf и .xls.\n"
                          "    Почтовый сервер: ключи ReportSmtp... раздела main в Quillary.INI (по умолчанию\n"
                          "    сервер базы данных, порт SmtpPort); пароль в QUILLARY_SMTP_PASSWORD или в файле\n"
                          "    ReportSmtpPasswordFile, доступном только владельцу.");
}

// body starts with the subject as well, so the subject line and the body name the day the same
// way.
QString MailReportCommand::subject(const QDate &day)
{
    return QStringLiteral("Утренний отчет за ") + day.toString(QStringLiteral("dd.MM.yyyy"));
}

QString MailReportCommand::body(const QDate &day, const QStringList &captions)
{
    QString text = subject(day) + QStringLiteral(" в файлах .pdf и .xls:\n");
    for (const QString &caption : captions)
        text += QStringLiteral("- ") + caption + QLatin1Char('\n');
    return text;
}

// The year-month-day order keeps file names sorting by date; both attachments share this name and
// differ only by extension.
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
    // The list is cleared so a repeated parse starts afresh. --to may repeat, and each value may
    // hold a comma-separated list: a value "a@x, ,b@y" gives two trimmed addresses, empty and
    // blank parts are dropped, and duplicates are kept.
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
        // An address passes only if its ASCII form is non-empty, contains '@' and stays unchanged
        // when turned into an envelope address.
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
    // Checked again as in plan, so run refuses the same logins.
    requireRight(s.rights.StartMoneyTab && s.rights.MoneyMoveTab && s.rights.PayDataTab);
    // The mail settings and the password first: a wrong one fails before any work.
    const IniFile ini(session.localIniPath());
    const NoticeSettings settings = NoticeSettings::read(ini);
    SmtpClient smtp;
    // Of several database hosts the first one keeps the mail server.
    const QString mailHost = HostList::firstHost(s.HostName);
    // configure runs before loading, so a bad server setting or password throws before any query
    // or file is made.
    ReportMailServer::read(ini, settings, mailHost, session.workingDirectory()).configure(smtp);
    BatchViews::Params params;
    params.day = day;
    BatchViews::Loaded pivot, move;
    QVector<ApprovedShare::Row> shares;
    progress.begin(QStringLiteral("Загрузка утреннего отчета"));
    try {
        // Both views are found by id and loaded with only the day set in params. A database error
        // in any of the three loads becomes one Failed error.
        pivot = BatchViews::load(*BatchViews::find(QStringLiteral("start-balances")), session, params);
        move = BatchViews::load(*BatchViews::find(QStringLiteral("day-movement")), session, params);
        shares = ApprovedShare::compute(session, day);
    } catch (const SqlError &e) {
        throw BatchError(BatchError::Failed, QStringLiteral("Ошибка загрузки данных: ") + e.message());
    }
    // Sheets and PDF parts are named by the views' captions with the day, as the windows name them.
    const QString dayText = day.toString(QStringLiteral("dd.MM.yyyy"));
    // Start balance grids come first, then movement grids, and the approved share is appended
    // last; the mail body lists captions in the same order.
    const QVector<BatchViews::Grid> grids = pivot.grids + move.grids;
    // sheets keep raw pointers into owned and to share, so both must outlive the
    // BatchOutput::write calls below.
    std::vector<std::unique_ptr<GridSource>> owned;
    QVector<BatchOutput::Sheet> sheets;
    QStringList captions;
    for (const BatchViews::Grid &g : grids) {
        // A grid without a caption falls back to its title, for the sheet name, the heading and
        // the mail body alike.
        const QString caption = g.caption.isEmpty() ? g.title : g.caption;
        owned.push_back(std::make_unique<DataSetGridSource>(GridWriters::sheetName(caption, dayText), *g.dataSet,
                                                            g.columns));
        sheets.append({owned.back().get(), g.title, caption + QLatin1Char(' ') + dayText});
        captions.append(caption);
    }
    const ApprovedShare share(shares, GridWriters::sheetName(ApprovedShare::caption(), dayText));
    sheets.append({&share, ApprovedShare::caption() + QStringLiteral(" за ") + dayText,
                   ApprovedShare::caption() + QLatin1Char(' ') + dayText});
    captions.append(ApprovedShare::caption());

    QTemporaryDir dir;
    if (!dir.isValid())
        throw BatchError(BatchError::Failed, QStringLiteral("Не могу создать временный каталог: ") + dir.errorString());
    MailMessage message;
    // Both files are written from the same sheets; formatForFile picks the writer by extension.
    // Each file is read whole into an attachment with its MIME type.
    for (const auto &[extension, type] : {std::pair{".pdf", "application/pdf"}, {".xls", "application/vnd.ms-excel"}}) {
        const QString name = baseName(day) + QLatin1String(extension);
        const QString path = QDir(dir.path()).filePath(name);
        BatchOutput::write(sheets, path, GridExport::formatForFile(path), progress);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw BatchError(BatchError::Failed, QStringLiteral("Не могу прочитать файл %1.").arg(path));
        message.attachments.append({name, QLatin1String(type), file.readAll()});
    }

    // The sender address is chosen from the settings by the mail host and also serves as reply-to.
    const QString from = settings.fromAddress(mailHost);
    message.fromAddress = from;
    message.replyTo = from;
    message.fromName = QStringLiteral("info");
    for (const QString &address : std::as_const(addresses))
        message.recipients.append(MailMessage::asciiAddress(address));
    message.subject = subject(day);
    message.body = body(day, captions);

    const QString sentTo = addresses.join(QStringLiteral(", "));
    progress.begin(QStringLiteral("Отправка письма"));
    smtp.userId = QStringLiteral("info");
    smtp.message = message;
    WorkLog log(session.connection(), s);
    // On a send failure progress is closed and the error text with all recipients is logged under
    // today's date as an error entry, then raised.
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
    // Success is logged as a security entry under the report day, not today, with the recipients
    // and the subject.
    log.WriteWorkLog(QStringLiteral("Mail to: ") + sentTo + QStringLiteral(" << ") + message.subject + QStringLiteral(" >> "),
                     WorkLog::kindSecurity(), day, 1, QString());
}
