#include "ExportCommand.h"

#include "BatchArgs.h"
#include "BatchError.h"
#include "BatchOutput.h"
#include "BatchProgress.h"
#include "BatchSession.h"
#include "data/SqlError.h"

QString ExportCommand::usage() const
{
    QStringList lines{
        QStringLiteral("export VIEW (--day D | --from D --to D) [--branch CODE] --out FILE"),
        QStringLiteral("    Сохранить вид программы в файл; формат по расширению: .htm .txt .rtf .xls .xlsx .csv .pdf."),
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
                                                     QStringLiteral("branch"), QStringLiteral("out")});
    if (!unknown.isEmpty()) {
        *error = QStringLiteral("Лишний аргумент команды export: %1.").arg(unknown.first());
        return false;
    }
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
    params = BatchViews::Params();
    if (!args.single(QStringLiteral("out"), true, &outFile, error)
        || !args.single(QStringLiteral("branch"), false, &params.branch, error))
        return false;
    if (GridExport::formatForFile(outFile) == ExportFormat::None) {
        *error = QStringLiteral("Неизвестный формат файла: \"%1\" (.htm .txt .rtf .xls .xlsx .csv .pdf).").arg(outFile);
        return false;
    }
    if (view->branch == BatchViews::Branch::Required && params.branch.isEmpty()) {
        *error = QStringLiteral("Для вида %1 нужен параметр --branch.").arg(view->id);
        return false;
    }
    if (view->branch == BatchViews::Branch::None && args.has(QStringLiteral("branch"))) {
        *error = QStringLiteral("Вид %1 показывает все филиалы: параметр --branch для него не задается.").arg(view->id);
        return false;
    }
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

void ExportCommand::run(BatchSession &session, BatchProgress &progress)
{
    requireRight(BatchViews::allowed(*view, session.session()));
    params.branchIndex = branchIndexOf(session, params.branch);
    params.branch = session.session().PlantPrefixList.value(params.branchIndex);
    progress.begin(QStringLiteral("Загрузка: ") + view->caption);
    BatchViews::Loaded loaded;
    try {
        loaded = BatchViews::load(*view, session, params);
    } catch (const SqlError &e) {
        throw BatchError(BatchError::Failed, QStringLiteral("Ошибка загрузки данных: ") + e.message());
    }
    BatchOutput::write(loaded.grids, outFile, GridExport::formatForFile(outFile), progress);
}
