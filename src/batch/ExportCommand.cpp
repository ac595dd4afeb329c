/*
 * Saves one of the program's named grid views, for a day or a period, to a file whose extension
 * picks the export format, or streams a text, CSV or HTML export to standard output. parse
 * validates the view name, the output and format pair, the view's branch rule, and the dates
 * against the view's period. check then applies the view's right and turns the branch code into an
 * index and its prefix; plan and run both call it first. run loads the view's grids, counts their
 * rows for summary and hands them to BatchOutput.
 */
#include "ExportCommand.h"

#include "BatchArgs.h"
#include "BatchError.h"
#include "BatchOutput.h"
#include "BatchProgress.h"
#include "BatchSession.h"
#include "BatchFiles.h"
#include "data/DataSet.h"
#include "data/SqlError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The help lists every view registered in BatchViews with its period and branch rule, so a new
// view appears here on its own. leftJustified(17) pads ids into a column; a longer id is not cut
// and shifts its line.
QString ExportCommand::usage() const
{
    QStringList lines{
        QStringLiteral("export VIEW (--day D | --from D --to D) [--branch CODE] (--out FILE | --out - --format F)"),
        QStringLiteral("    Сохранить вид программы в файл; формат по расширению: .htm .txt .rtf .xls .xlsx .csv .pdf;"),
        QStringLiteral("    --out - --format txt|csv|htm пишет в стандартный вывод."),
        QStringLiteral("    Виды (за день - --day, за период - --from/--to или --day):"),
    };
    for (const BatchViews::Info &v : BatchViews::all()) {
        QString how = v.period == BatchViews::Period::Day ? QStringLiteral("день") : QStringLiteral("период");
        if (v.branch == BatchViews::Branch::Optional)
            how += QStringLiteral(", --branch");
        else if (v.branch == BatchViews::Branch::Required)
            how += QStringLiteral(", нужен --branch");
        lines << QStringLiteral("      %1 - %2 (%3)").arg(v.id.leftJustified(17), v.caption, how);
    }
    return lines.join(QLatin1Char('\n'));
}

bool ExportCommand::parse(const BatchArgs &args, QString *error)
{
    const QStringList unknown = args.unknownOptions({QStringLiteral("day"), QStringLiteral("from"), QStringLiteral("to"),
                                                     QStringLiteral("branch"), QStringLiteral("out"),
                                                     QStringLiteral("format")});
    if (!unknown.isEmpty()) {
        *error = QStringLiteral("Лишний аргумент команды export: %1.").arg(unknown.first());
        return false;
    }
    // Exactly one positional word, the view id, is allowed; with more than one, the extra word is
    // named in the error.
    if (args.positionals().size() != 1) {
        *error = args.positionals().isEmpty() ? QStringLiteral("Не указан вид для выгрузки (quillary-batch --help).")
                                              : QStringLiteral("Лишний аргумент команды export: %1.").arg(args.stray(1));
        return false;
    }
    view = BatchViews::find(args.positionals().first());
    if (!view) {
        *error = QStringLiteral("Неизвестный вид: \"%1\" (quillary-batch --help).").arg(args.positionals().first());
        return false;
    }
    // Resetting params keeps values from an earlier parse of the same object out of this one.
    params = BatchViews::Params();
    QString formatName;
    if (!args.single(QStringLiteral("out"), true, &outFile, error)
        || !args.single(QStringLiteral("branch"), false, &params.branch, error)
        || !args.single(QStringLiteral("format"), false, &formatName, error))
        return false;
    // toStandardOutput compares outFile, so --out has to be read before this branch.
    if (toStandardOutput()) {
        // Standard output takes the text formats; the format is named, there is no extension.
        format = formatName.isEmpty() ? ExportFormat::None : GridExport::formatForFile(QStringLiteral("-.") + formatName);
        if (format != ExportFormat::Text && format != ExportFormat::Csv && format != ExportFormat::Html) {
            *error = QStringLiteral("Для --out - нужен параметр --format txt, csv или htm.");
            return false;
        }
    } else {
        if (args.has(QStringLiteral("format"))) {
            *error = QStringLiteral("Параметр --format задается только с --out - (иначе формат по расширению файла).");
            return false;
        }
        format = GridExport::formatForFile(outFile);
        if (format == ExportFormat::None) {
            *error = QStringLiteral("Неизвестный формат файла: \"%1\" (.htm .txt .rtf .xls .xlsx .csv .pdf).").arg(outFile);
            return false;
        }
    }
    // Required views refuse an empty branch, and None views refuse even an explicitly given
    // --branch; Optional views accept either.
    if (view->branch == BatchViews::Branch::Required && params.branch.isEmpty()) {
        *error = QStringLiteral("Для вида %1 нужен параметр --branch.").arg(view->id);
        return false;
    }
    if (view->branch == BatchViews::Branch::None && args.has(QStringLiteral("branch"))) {
        *error = QStringLiteral("Вид %1 показывает все филиалы: параметр --branch для него не задается.").arg(view->id);
        return false;
    }
    // Day views accept only --day. Period views take either --day, which becomes a one-day period,
    // or both --from and --to; mixing the two forms is refused.
    if (view->period == BatchViews::Period::Day) {
        if (args.has(QStringLiteral("from")) || args.has(QStringLiteral("to"))) {
            *error = QStringLiteral("Вид %1 выгружается за день: укажите --day.").arg(view->id);
            return false;
        }
        return args.date(QStringLiteral("day"), true, &params.day, error);
    }
    if (args.has(QStringLiteral("day"))) {
        if (args.has(QStringLiteral("from")) || args.has(QStringLiteral("to"))) {
            *error = QStringLiteral("Укажите --day или --from и --to, но не вместе.");
            return false;
        }
        if (!args.date(QStringLiteral("day"), true, &params.day, error))
            return false;
        // --day D gives day = from = to = D, so the loader sees an ordinary period of one day.
        params.from = params.to = params.day;
        return true;
    }
    if (!args.date(QStringLiteral("from"), true, &params.from, error)
        || !args.date(QStringLiteral("to"), true, &params.to, error))
        return false;
    if (params.from > params.to) {
        *error = QStringLiteral("Начало периода позже его конца.");
        return false;
    }
    return true;
}

// params.branch is overwritten with the session's prefix at the resolved index, so later code and
// the plan text see the session's own prefix, not the code as typed. value() gives an empty string
// for an index outside the list.
void ExportCommand::check(BatchSession &session)
{
    requireRight(BatchViews::allowed(*view, session.session()));
    params.branchIndex = branchIndexOf(session, params.branch);
    params.branch = session.session().PlantPrefixList.value(params.branchIndex);
}

QString ExportCommand::plan(BatchSession &session)
{
    check(session);
    if (!toStandardOutput()) {
        // A target file that cannot be written fails the plan before any data is loaded; standard
        // output gets no such check.
        const QString problem = BatchFiles::writeProblem(outFile);
        if (!problem.isEmpty())
            throw BatchError(BatchError::Failed, BatchFiles::saveFailedText(outFile, problem));
    }
    // A day view, or a period view whose from equals to, is described as a single day; otherwise
    // as the from and to pair.
    const QDate day = view->period == BatchViews::Period::Day ? params.day : params.from;
    const QString period = view->period == BatchViews::Period::Day || params.from == params.to
                               ? QStringLiteral("за ") + day.toString(QStringLiteral("dd.MM.yyyy"))
                               : QStringLiteral("за период с %1 по %2")
                                     .arg(params.from.toString(QStringLiteral("dd.MM.yyyy")),
                                          params.to.toString(QStringLiteral("dd.MM.yyyy")));
    // Index 0 adds no branch to the text.
    const QString branch = params.branchIndex > 0 ? QStringLiteral(" по филиалу ") + params.branch : QString();
    return QStringLiteral("Будет сохранен вид %1 (%2) %3%4 в %5.")
        .arg(view->id, view->caption, period, branch,
             toStandardOutput() ? QStringLiteral("стандартный вывод") : QStringLiteral("файл ") + outFile);
}

// m_rows is set only in run, so before run the count shows 0.
QString ExportCommand::summary() const
{
    return QStringLiteral("%1: %2, строк: %3")
        .arg(view->id, toStandardOutput() ? QStringLiteral("стандартный вывод") : QStringLiteral("файл ") + outFile)
        .arg(m_rows);
}

void ExportCommand::run(BatchSession &session, BatchProgress &progress)
{
    check(session);
    progress.begin(QStringLiteral("Загрузка: ") + view->caption);
    BatchViews::Loaded loaded;
    try {
        loaded = BatchViews::load(*view, session, params);
    } catch (const SqlError &e) {
        throw BatchError(BatchError::Failed, QStringLiteral("Ошибка загрузки данных: ") + e.message());
    }
    // Views with several grids report the sum of their rows.
    m_rows = 0;
    for (const BatchViews::Grid &grid : std::as_const(loaded.grids))
        m_rows += grid.dataSet->rowCount();
    if (!toStandardOutput()) {
        BatchOutput::write(loaded.grids, outFile, format, progress);
        return;
    }
    // The exporters write files: the text goes through a private one to standard output.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw BatchError(BatchError::Failed, QStringLiteral("Не могу создать временный каталог."));
    const QString path = QDir(dir.path()).filePath(QStringLiteral("export"));
    BatchOutput::write(loaded.grids, path, format, progress);
    QFile file(path);
    QFile out;
    // Opening the file, opening stdout, writing and flushing are chained so that any failing step
    // gives one error. The whole export is read into memory before it is written.
    if (!file.open(QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly)
        || out.write(file.readAll()) < 0 || !out.flush())
        throw BatchError(BatchError::Failed, QStringLiteral("Не удалось записать в стандартный вывод."));
}
