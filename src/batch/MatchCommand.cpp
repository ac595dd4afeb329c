/*
 * Matches bank statement lines with approved payments over a period and reports what is left over:
 * statement lines without an approved payment, and overdue payments. parse takes the period, an
 * optional branch and an optional output. check verifies the right and the matching tables and
 * resolves the branch prefix; plan and run both call it first. run executes MatchRun, keeps three
 * counts for summary and can write the two lists as sheets through RowsSource. It then throws
 * while any unexplained line remains, so the command fails even after its file is written.
 */
#include "MatchCommand.h"

#include "BatchArgs.h"
#include "BatchError.h"
#include "BatchFiles.h"
#include "BatchOutput.h"
#include "BatchProgress.h"
#include "BatchSession.h"
#include "data/Connection.h"
#include "data/FormatFloat.h"
#include "data/SqlError.h"
#include "data/SqlText.h"
#include "matching/MatchRun.h"
#include "printing/GridSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A column of RowsSource: its title, the width handed to the exporters, and whether it is numeric,
// which sets right alignment and the two-decimal display format.
struct ReportColumn {
    QString title;
    int width;
    bool numeric;
};

// A grid of rows made by the command, for the exporters.
class RowsSource : public GridSource
{
public:
    // Rows are stored as given; each row needs a value for every column, since text and value
    // index the row by column.
    RowsSource(QString name, QVector<ReportColumn> columns) : m_name(std::move(name)), m_columns(std::move(columns)) {}
    void add(QVector<QVariant> row) { m_rows.append(std::move(row)); }

    QString name() const override { return m_name; }
    int columnCount() const override { return int(m_columns.size()); }
    QString title(int c) const override { return m_columns[c].title; }
    int width(int c) const override { return m_columns[c].width; }
    Qt::Alignment alignment(int c) const override { return m_columns[c].numeric ? Qt::AlignRight : Qt::AlignLeft; }
    bool isNumeric(int c) const override { return m_columns[c].numeric; }
    QString displayFormat(int c) const override
    {
        return m_columns[c].numeric ? QStringLiteral("### ### ##0.00") : QString();
    }
    int rowCount() const override { return int(m_rows.size()); }
    // A null cell shows empty, so a missing score stays blank rather than 0.00. A date shows
    // through ShowDate in any column, a numeric column uses the display format, and anything else
    // uses QVariant's string.
    QString text(int r, int c) const override
    {
        const QVariant &v = m_rows[r][c];
        if (v.isNull())
            return QString();
        if (v.typeId() == QMetaType::QDate)
            return ShowDate(v.toDate());
        if (m_columns[c].numeric)
            return FormatFloat(displayFormat(c), v.toDouble());
        return v.toString();
    }
    QVariant value(int r, int c) const override { return m_rows[r][c]; }
    bool hasFooter() const override { return false; }
    QString footerText(int) const override { return QString(); }
    QVariant footerValue(int) const override { return QVariant(); }

private:
    QString m_name;
    QVector<ReportColumn> m_columns;
    QVector<QVector<QVariant>> m_rows;
};

// One message covers both a database without the matching tables and one without the right's
// column.
QString noTablesText()
{
    return QStringLiteral("В базе данных нет таблиц сверки с выписками (data/upgrade/003_statement_matching.sql).");
}

} // namespace

QString MatchCommand::usage() const
{
    return QStringLiteral("match --from D --to D [--branch CODE] [--out FILE | --out - --format F]\n"
                          "    Сверить банковские выписки с утвержденными платежами за период; в файл - строки выписок\n"
                          "    без утвержденного платежа и просроченные платежи. Код возврата 1, пока есть такие строки.");
}

// Unlike export, --out is optional here: without it only the counts and the exit status are
// produced, and --format is refused.
bool MatchCommand::parse(const BatchArgs &args, QString *error)
{
    const QStringList unknown = args.unknownOptions({QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("branch"),
                                                     QStringLiteral("out"), QStringLiteral("format")});
    if (!unknown.isEmpty() || !args.positionals().isEmpty()) {
        *error = QStringLiteral("Лишний аргумент команды match: %1.").arg(unknown.isEmpty() ? args.stray(0) : unknown.first());
        return false;
    }
    QString formatName;
    if (!args.date(QStringLiteral("from"), true, &from, error) || !args.date(QStringLiteral("to"), true, &to, error)
        || !args.single(QStringLiteral("branch"), false, &branch, error)
        || !args.single(QStringLiteral("out"), false, &outFile, error)
        || !args.single(QStringLiteral("format"), false, &formatName, error))
        return false;
    if (from > to) {
        *error = QStringLiteral("Начало периода позже его конца.");
        return false;
    }
    format = ExportFormat::None;
    // "-" needs --format txt, csv or htm, looked up as a file named "-.name"; a real file takes
    // its format from its extension and refuses --format.
    if (outFile == QLatin1String("-")) {
        format = formatName.isEmpty() ? ExportFormat::None : GridExport::formatForFile(QStringLiteral("-.") + formatName);
        if (format != ExportFormat::Text && format != ExportFormat::Csv && format != ExportFormat::Html) {
            *error = QStringLiteral("Для --out - нужен параметр --format txt, csv или htm.");
            return false;
        }
    } else if (!outFile.isEmpty()) {
        if (args.has(QStringLiteral("format"))) {
            *error = QStringLiteral("Параметр --format задается только с --out - (иначе формат по расширению файла).");
            return false;
        }
        format = GridExport::formatForFile(outFile);
        if (format == ExportFormat::None) {
            *error = QStringLiteral("Неизвестный формат файла: \"%1\" (.htm .txt .rtf .xls .xlsx .csv .pdf).").arg(outFile);
            return false;
        }
    } else if (args.has(QStringLiteral("format"))) {
        *error = QStringLiteral("Параметр --format задается только с --out -.");
        return false;
    }
    return true;
}

// Returns the branch prefix that scopes the run; plan describes an empty prefix as all branches.
QString MatchCommand::check(BatchSession &session)
{
    const Session &s = session.session();
    if (!s.rights.MatchRight) {
        // A login without the right sees none of the tables: the right's column tells an
        // upgraded database from an old one.
        bool upgraded = true;
        try {
            // limit 0 fetches no rows: only whether the query succeeds matters. Success means the
            // right is really missing, so the rights error is raised; failure gives the
            // missing-tables message.
            session.connection().fetch(QStringLiteral("select MatchRight from LevelList limit 0"));
        } catch (const SqlError &) {
            upgraded = false;
        }
        if (!upgraded)
            throw BatchError(BatchError::Failed, noTablesText());
        requireRight(false);
    }
    // Even with the right, a session reporting no matching tables stops with the same message.
    if (!s.MatchTables)
        throw BatchError(BatchError::Failed, noTablesText());
    return s.PlantPrefixList.value(branchIndexOf(session, branch));
}

QString MatchCommand::plan(BatchSession &session)
{
    const QString prefix = check(session);
    // Only a real file is checked for writability before the run; standard output and no output
    // are not.
    if (!outFile.isEmpty() && outFile != QLatin1String("-")) {
        const QString problem = BatchFiles::writeProblem(outFile);
        if (!problem.isEmpty())
            throw BatchError(BatchError::Failed, BatchFiles::saveFailedText(outFile, problem));
    }
    return QStringLiteral("Будут сверены выписки с утвержденными платежами %1 %2%3.")
        .arg(IntervalText(from, to),
             prefix.isEmpty() ? QStringLiteral("по всем филиалам") : QStringLiteral("по филиалу ") + prefix,
             outFile.isEmpty() ? QString()
                               : QStringLiteral(", несопоставленное - в ")
                                     + (outFile == QLatin1String("-") ? QStringLiteral("стандартный вывод")
                                                                      : QStringLiteral("файл ") + outFile));
}

QString MatchCommand::summary() const
{
    // written is the count matched automatically by the run; the other two are the lengths of the
    // two lists. All three are set in run.
    return QStringLiteral("match: сопоставлено автоматически %1, строк без платежа %2, просрочено платежей %3")
        .arg(m_written).arg(m_lines).arg(m_overdue);
}

void MatchCommand::run(BatchSession &session, BatchProgress &progress)
{
    const QString prefix = check(session);
    progress.begin(QStringLiteral("Сверка с выписками"));
    MatchRun::Outcome o;
    try {
        // A database error during matching becomes a Failed error with the database message;
        // progress is finished only on success.
        o = MatchRun(session.connection(), session.session()).run(MatchScope{from, to, prefix}, QDate::currentDate());
    } catch (const SqlError &e) {
        throw BatchError(BatchError::Failed, QStringLiteral("Ошибка загрузки данных: ") + e.message());
    }
    progress.finish();
    // Both lists hold indexes into input and result alike: lines[i] of input belongs to lines[i]
    // of result, and the same holds for payments.
    const QVector<int> lines = MatchRun::unexplainedLines(o);
    const QVector<int> overdue = MatchRun::overduePayments(o);
    m_written = o.written;
    m_lines = int(lines.size());
    m_overdue = int(overdue.size());

    if (!outFile.isEmpty()) {
        RowsSource lineGrid(QStringLiteral("MatchUnexplainedLines"),
                            {{QStringLiteral("Дата"), 85, false}, {QStringLiteral("Филиал"), 50, false},
                             {QStringLiteral("Банк"), 63, false}, {QStringLiteral("№ счета"), 101, false},
                             {QStringLiteral("Дебит"), 110, true}, {QStringLiteral("№ документа"), 90, false},
                             {QStringLiteral("Контрагент"), 178, false}, {QStringLiteral("ОКПО контрагента"), 90, false},
                             {QStringLiteral("Назначение"), 340, false}, {QStringLiteral("Состояние"), 110, false},
                             {QStringLiteral("Лучший балл"), 60, true}});
        for (int i : lines) {
            const BankLine &l = o.input.lines[i];
            const LineResult &r = o.result.lines[i];
            // Values follow the column order above; the score is the first candidate's, as a
            // double, or null and a blank cell when there are no candidates.
            lineGrid.add({l.payDate, l.plantPrefix, l.bankName, l.accountNum, l.amount, l.docNum, l.agentName, l.agentOkpo,
                          l.reason, lineStateText(r.state),
                          r.candidates.isEmpty() ? QVariant() : QVariant(double(r.candidates.first().score))});
        }
        RowsSource payGrid(QStringLiteral("MatchOverduePayments"),
                           {{QStringLiteral("Дата"), 85, false}, {QStringLiteral("Филиал"), 50, false},
                            {QStringLiteral("№ п/п"), 41, false}, {QStringLiteral("Получатель"), 177, false},
                            {QStringLiteral("За что"), 264, false}, {QStringLiteral("Сумма"), 110, true},
                            {QStringLiteral("Исполнено"), 110, true}, {QStringLiteral("Состояние"), 110, false}});
        for (int i : overdue) {
            const RegisterPayment &p = o.input.payments[i];
            // The payment number is stored as text, so its non-numeric column shows it without the
            // money format.
            payGrid.add({p.key.day, p.key.plantPrefix, QString::number(p.key.npp), p.komu, p.subject, p.amount,
                         o.result.payments[i].matched, paymentStateText(o.result.payments[i].state)});
        }
        const QString period = IntervalText(from, to);
        const QVector<BatchOutput::Sheet> sheets{
            {&lineGrid, QStringLiteral("Строки выписок без утвержденного платежа ") + period},
            {&payGrid, QStringLiteral("Просроченные платежи ") + period}};
        // A file is written straight to its path. Standard output goes through a temporary file
        // that is read back whole, since the writers only write files.
        if (outFile != QLatin1String("-")) {
            BatchOutput::write(sheets, outFile, format, progress);
        } else {
            QTemporaryDir dir;
            if (!dir.isValid())
                throw BatchError(BatchError::Failed, QStringLiteral("Не могу создать временный каталог."));
            const QString path = QDir(dir.path()).filePath(QStringLiteral("match"));
            BatchOutput::write(sheets, path, format, progress);
            QFile file(path);
            QFile out;
            if (!file.open(QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly)
                || out.write(file.readAll()) < 0 || !out.flush())
                throw BatchError(BatchError::Failed, QStringLiteral("Не удалось записать в стандартный вывод."));
        }
    }
    // Only unexplained lines fail the command; overdue payments alone appear just in the counts.
    // The throw comes after any output is written, so the file exists even on failure.
    if (!lines.isEmpty())
        throw BatchError(BatchError::Failed,
                         QStringLiteral("Строк выписок без утвержденного платежа: %1 (просрочено платежей: %2).")
                             .arg(lines.size())
                             .arg(overdue.size()));
}
