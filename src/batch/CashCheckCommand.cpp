/*
 * Carries out cash-check. parse reads the day, an optional branch and an optional output file, and
 * picks the export format from the file name. check, shared by plan and run, enforces the payments
 * right, resolves the branch and requires the limits table. run loads the projections and builds a
 * CashCheckTable. It keeps the table's row count and its Stop-level red banks for summary,
 * exitCode and exitText. Then it writes tab-separated text to standard output or saves the table
 * in the chosen format.
 */
#include "CashCheckCommand.h"

#include "BatchArgs.h"
#include "BatchError.h"
#include "BatchFiles.h"
#include "BatchOutput.h"
#include "BatchProgress.h"
#include "BatchSession.h"
#include "CashCheckTable.h"
#include "cashcheck/CashCheckStore.h"
#include "data/SqlError.h"

#include <QFile>

QString CashCheckCommand::usage() const
{
    return QStringLiteral(
        "cash-check --day D [--branch CODE] [--out FILE]\n"
        "    Остатки по банкам на конец дня против лимитов: филиал, банк, S, +I, -A, E, E0, минимум, запас,\n"
        "    уровень, статус (green/amber/red), примечание; текстом (через табуляцию) в стандартный вывод\n"
        "    или в файл любого формата выгрузки. Код возврата 1, если остаток банка ниже лимита уровня Stop.");
}

QString CashCheckCommand::noTablesText()
{
    return QStringLiteral("В базе нет таблицы лимитов остатков (cash_limits): примените "
                          "data/upgrade/002_cash_checks.sql.");
}

bool CashCheckCommand::parse(const BatchArgs &args, QString *error)
{
    const QStringList unknown =
        args.unknownOptions({QStringLiteral("day"), QStringLiteral("branch"), QStringLiteral("out")});
    if (!unknown.isEmpty() || !args.positionals().isEmpty()) {
        *error = QStringLiteral("Лишний аргумент команды cash-check: %1.")
                     .arg(unknown.isEmpty() ? args.stray(0) : unknown.first());
        return false;
    }
    // The day is required; the branch and the output file are optional, each given at most once.
    if (!args.date(QStringLiteral("day"), true, &day, error)
        || !args.single(QStringLiteral("branch"), false, &branch, error)
        || !args.single(QStringLiteral("out"), false, &outFile, error))
        return false;
    // Reset first, so a parse without --out always leaves None, and writing goes to standard
    // output.
    format = ExportFormat::None;
    if (args.has(QStringLiteral("out"))) {
        format = GridExport::formatForFile(outFile);
        // The file name does not map to an export format; the message lists the extensions
        // offered.
        if (format == ExportFormat::None) {
            *error = QStringLiteral("Неизвестный формат файла: \"%1\" (.htm .txt .rtf .xls .xlsx .csv .pdf).").arg(outFile);
            return false;
        }
    }
    return true;
}

void CashCheckCommand::check(BatchSession &session)
{
    // The projection is what the payments tab shows above its grids.
    requireRight(session.session().rights.PayDataTab);
    // The branch code is replaced by the list entry at its resolved index, so the preview and the
    // load both use that entry.
    branch = session.session().PlantPrefixList.value(branchIndexOf(session, branch));
    // What the projection reads: the limits, which every login may read.
    if (!CashCheckStore::available(session.connection()))
        throw BatchError(BatchError::Failed, noTablesText());
}

QString CashCheckCommand::plan(BatchSession &session)
{
    check(session);
    // Writability is tested before any data is read, so a bad path fails with the save-failed text
    // before the database is touched.
    if (!outFile.isEmpty()) {
        const QString problem = BatchFiles::writeProblem(outFile);
        if (!problem.isEmpty())
            throw BatchError(BatchError::Failed, BatchFiles::saveFailedText(outFile, problem));
    }
    return QStringLiteral("Будут проверены остатки по банкам за %1 %2, вывод в %3.")
        .arg(day.toString(QStringLiteral("dd.MM.yyyy")),
             branch.isEmpty() ? QStringLiteral("по всем филиалам") : QStringLiteral("по филиалу ") + branch,
             outFile.isEmpty() ? QStringLiteral("стандартный вывод") : QStringLiteral("файл ") + outFile);
}

QString CashCheckCommand::exitText() const
{
    return QStringLiteral("Остаток ниже лимита уровня Stop: ") + m_stopRed.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString CashCheckCommand::summary() const
{
    return QStringLiteral("cash-check: %1, строк: %2")
        .arg(outFile.isEmpty() ? QStringLiteral("стандартный вывод") : QStringLiteral("файл ") + outFile)
        .arg(m_rows);
}

void CashCheckCommand::run(BatchSession &session, BatchProgress &progress)
{
    // run repeats check itself, so it keeps the right and table rules even when plan was not
    // called.
    check(session);
    progress.begin(QStringLiteral("Проверка остатков"));
    QList<CashProjection> projections;
    try {
        projections = CashCheckStore::load(session.connection(), day, branch);
    } catch (const SqlError &e) {
        throw BatchError(BatchError::Failed, QStringLiteral("Ошибка загрузки данных: ") + e.message());
    }
    progress.finish();
    const CashCheckTable table(projections);
    // Stored before anything is written, so exitCode and summary reflect the loaded table even if
    // writing then throws.
    m_rows = table.rowCount();
    m_stopRed = table.stopRed();
    if (outFile.isEmpty()) {
        QFile out;
        // Header and rows joined by line ends, with a final line end, encoded as UTF-8.
        const QByteArray text = (table.lines().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        // Standard output is wrapped in a QFile. A failed open, a negative write or a failed flush
        // each raise the same Failed error.
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(text) < 0 || !out.flush())
            throw BatchError(BatchError::Failed, QStringLiteral("Не удалось записать в стандартный вывод."));
    } else {
        const QString title = QStringLiteral("Остатки по банкам на конец дня %1").arg(day.toString(QStringLiteral("dd.MM.yyyy")));
        // A single sheet whose title is passed twice, so the export gets the same text in both
        // fields.
        BatchOutput::write(QVector<BatchOutput::Sheet>{{&table, title, title}}, outFile, format, progress);
    }
}
