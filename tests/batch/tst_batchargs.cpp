/*
 * Unit tests of the batch command line that need no database. BatchArgs::parse or BatchTool::parse
 * splits a word list into the command, positional words and option values. Each command's own
 * parse then checks that set and fills its typed fields. Tests call the two stages in that order,
 * and a refusal at either stage must leave a reason. The tests that need mail-report's
 * several-word --to go through BatchTool. Data-driven rows list accepted and refused combinations;
 * the other slots read back converted fields such as dates, years and address lists.
 */
#include "batch/BatchArgs.h"
#include "batch/BatchCommand.h"
#include "batch/BatchTool.h"
#include "batch/BudMonthCommand.h"
#include "batch/DynamicsCommand.h"
#include "batch/ExportCommand.h"
#include "batch/MailReportCommand.h"
#include "batch/SalesCommand.h"

#include <QtTest>

// The command line of quillary-batch, checked before any connection: each command's options,
// dates, numbers, views and file formats.
class TestBatchArgs : public QObject
{
    Q_OBJECT
private slots:
    void splitsCommandOptionsAndValues();
    void optionsInAnyOrder_data();
    void optionsInAnyOrder();
    void commands_data();
    void commands();
    void budmonthValues();
    void exportIntervalFromOneDay();
    void dayWords_data();
    void dayWords();
    void mailAddresses();
    void helpListsEveryCommandAndView();
};

// Both the "--name=value" and the "--name value" spellings must give a one-element list from
// values(). The first bare word becomes the command and later bare words become positionals.
void TestBatchArgs::splitsCommandOptionsAndValues()
{
    BatchArgs args;
    QString error;
    QVERIFY(args.parse({"export", "budget", "--from=01.06.2006", "--to", "30.06.2006", "--out", "b.xls"}, &error));
    QCOMPARE(args.command(), QString("export"));
    QCOMPARE(args.positionals(), QStringList{"budget"});
    QCOMPARE(args.values("from"), QStringList{"01.06.2006"});
    QCOMPARE(args.values("to"), QStringList{"30.06.2006"});
    // mail-report's --to takes every word up to the next option.
    QVERIFY(BatchTool().parse({"mail-report", "--to", "a@x.example", "b@x.example", "--day", "05.06.2006", "--to", "c@x.example"},
                              &args, &error));
    // The two --to groups merge in command-line order into one list of three. No address lands in
    // positionals, even though two words follow the first --to.
    QCOMPARE(args.values("to"), (QStringList{"a@x.example", "b@x.example", "c@x.example"}));
    QCOMPARE(args.positionals(), QStringList());
    // A lone --help parses as success with help() set, and no command is needed.
    QVERIFY(args.parse({"--help"}, &error));
    QVERIFY(args.help());
    // The "--" word is refused; the test only checks that some reason was written.
    QVERIFY(!args.parse({"budmonth", "--", "x"}, &error));
    QVERIFY(!error.isEmpty());
}

// Every row is the same export call with the command word, the view and the options in a different
// order. All rows must give the same fields, so neither the command nor the view is bound to a
// position.
void TestBatchArgs::optionsInAnyOrder_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("view last") << QStringList{"export", "--day", "05.06.2006", "--out", "x.pdf", "start-balances"};
    QTest::newRow("view between") << QStringList{"export", "--day", "05.06.2006", "start-balances", "--out", "x.pdf"};
    // The equals form of --day appears here in a row where the command comes after its options.
    QTest::newRow("command last") << QStringList{"--out", "x.pdf", "--day=05.06.2006", "export", "start-balances"};
    QTest::newRow("command between") << QStringList{"--day", "05.06.2006", "export", "--out", "x.pdf", "start-balances"};
}

void TestBatchArgs::optionsInAnyOrder()
{
    QFETCH(QStringList, args);
    BatchArgs parsed;
    QString error;
    BatchTool tool;
    // Tool parse, then command parse, is the same two-stage order the commands slot uses; QVERIFY2
    // prints the second stage's reason if it refuses.
    QVERIFY(tool.parse(args, &parsed, &error));
    QCOMPARE(parsed.command(), QString("export"));
    ExportCommand command;
    QVERIFY2(command.parse(parsed, &error), qPrintable(error));
    // view is dereferenced, so a successful parse must have set it to a known view whose id equals
    // the positional word.
    QCOMPARE(command.view->id, QString("start-balances"));
    // "05.06.2006" is read day first: 5 June 2006.
    QCOMPARE(command.params.day, QDate(2006, 6, 5));
    QCOMPARE(command.outFile, QString("x.pdf"));
}

void TestBatchArgs::commands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    // The error column is a substring the refusal reason must contain; it is empty where ok is
    // true.
    QTest::addColumn<QString>("error"); // part of the reason

    QTest::newRow("budmonth") << QStringList{"budmonth", "--year", "2006", "--month", "6"} << true << "";
    QTest::newRow("budmonth branch") << QStringList{"budmonth", "--year", "2006", "--month", "6", "--branch", "AP"} << true << "";
    QTest::newRow("budmonth no year") << QStringList{"budmonth", "--month", "6"} << false << "--year";
    QTest::newRow("budmonth month 13") << QStringList{"budmonth", "--year", "2006", "--month", "13"} << false << "--month";
    QTest::newRow("budmonth month text") << QStringList{"budmonth", "--year", "2006", "--month", "June"} << false << "--month";
    // The extra word after --year is refused; it is taken neither as a positional nor as a second
    // year, and the reason names --year.
    QTest::newRow("budmonth two years") << QStringList{"budmonth", "--year", "2006", "2007", "--month", "1"} << false << "--year";
    // --day is not a budmonth option, so the row is refused by that name.
    QTest::newRow("budmonth stray option") << QStringList{"budmonth", "--year", "2006", "--month", "1", "--day", "1.1.2006"} << false << "--day";
    // The ISO form "2006-05-31" is accepted beside the dotted day-month-year form.
    QTest::newRow("sales") << QStringList{"sales", "--from", "01.05.2006", "--to", "2006-05-31"} << true << "";
    // 31 February does not exist; the reason quotes the word exactly as it was given.
    QTest::newRow("sales bad date") << QStringList{"sales", "--from", "31.02.2006", "--to", "01.03.2006"} << false << "31.02.2006";
    QTest::newRow("sales reversed") << QStringList{"sales", "--from", "02.03.2006", "--to", "01.03.2006"} << false << "Начало периода";
    QTest::newRow("dynamics") << QStringList{"dynamics", "--from", "01.06.2006", "--to", "10.06.2006", "--branch", "AL"} << true << "";
    QTest::newRow("dynamics no to") << QStringList{"dynamics", "--from", "01.06.2006"} << false << "--to";
    QTest::newRow("export day view") << QStringList{"export", "day-movement", "--day", "05.06.2006", "--out", "m.csv"} << true << "";
    // day-movement is a one-day view: an interval is refused, and the reason points at --day.
    QTest::newRow("export day view with interval") << QStringList{"export", "day-movement", "--from", "05.06.2006", "--to", "06.06.2006", "--out", "m.csv"} << false << "--day";
    // The upper-case "XLSX" suffix is accepted, so the format check ignores case.
    QTest::newRow("export interval view") << QStringList{"export", "bank-lines", "--from", "01.06.2006", "--to", "30.06.2006", "--out", "b.XLSX"} << true << "";
    QTest::newRow("export unknown view") << QStringList{"export", "balances", "--day", "05.06.2006", "--out", "m.csv"} << false << "Неизвестный вид";
    QTest::newRow("export no view") << QStringList{"export", "--day", "05.06.2006", "--out", "m.csv"} << false << "вид";
    // A second view word is refused, and the reason names that extra word.
    QTest::newRow("export two views") << QStringList{"export", "budget", "bank-lines", "--day", "05.06.2006", "--out", "m.csv"} << false << "bank-lines";
    QTest::newRow("export no out") << QStringList{"export", "budget", "--day", "05.06.2006"} << false << "--out";
    QTest::newRow("export bad format") << QStringList{"export", "budget", "--day", "05.06.2006", "--out", "m.doc"} << false << "формат";
    // In ISO order "2006-13-01" has month 13, so it is refused with the word quoted.
    QTest::newRow("export bad day") << QStringList{"export", "start-balances", "--day", "2006-13-01", "--out", "m.pdf"} << false << "2006-13-01";
    QTest::newRow("export customers need branch") << QStringList{"export", "sales-customers", "--day", "05.06.2006", "--out", "m.htm"} << false << "--branch";
    // Views that cover every branch refuse --branch; addRow builds one row per view name.
    for (const char *view : {"start-balances", "day-movement", "sales-summary", "sales-per-day"})
        QTest::addRow("export %s refuses a branch", view)
            << QStringList{"export", view, "--day", "05.06.2006", "--branch", "AL", "--out", "m.csv"} << false << "--branch";
    // These views accept --branch together with a one-day --day.
    for (const char *view : {"bank-lines", "balance-change", "day-details", "event-log"})
        QTest::addRow("export %s with a branch", view)
            << QStringList{"export", view, "--day", "05.06.2006", "--branch", "AL", "--out", "m.csv"} << true << "";
    // An --out of "-" means standard output, which needs an explicit --format. A file name must
    // not have --format beside it, and pdf is refused on standard output.
    QTest::newRow("export to standard output") << QStringList{"export", "day-movement", "--day", "today", "--out", "-", "--format", "csv"} << true << "";
    QTest::newRow("export to standard output, no format") << QStringList{"export", "day-movement", "--day", "today", "--out", "-"} << false << "--format";
    QTest::newRow("export to standard output as pdf") << QStringList{"export", "day-movement", "--day", "today", "--out", "-", "--format", "pdf"} << false << "--format";
    QTest::newRow("export format beside a file") << QStringList{"export", "day-movement", "--day", "today", "--out", "m.csv", "--format", "txt"} << false << "--format";
    // The options --dry-run, --verbose and --config are accepted among export's own options.
    QTest::newRow("export global options") << QStringList{"export", "day-movement", "--dry-run", "--day", "yesterday", "--verbose", "--config", "/etc/quillary", "--out", "m.csv"} << true << "";
    // A flag given a value through "=" is refused by its name.
    QTest::newRow("flag with a value") << QStringList{"export", "day-movement", "--dry-run=yes", "--day", "today", "--out", "m.csv"} << false << "--dry-run";
    QTest::newRow("mail") << QStringList{"mail-report", "--to", "a@x.example", "--day", "05.06.2006"} << true << "";
    QTest::newRow("mail no address") << QStringList{"mail-report", "--day", "05.06.2006"} << false << "--to";
    // A trailing ">" makes the address invalid; the reason quotes the whole word.
    QTest::newRow("mail bad address") << QStringList{"mail-report", "--to", "a@x.example>", "--day", "05.06.2006"} << false << "a@x.example>";
    QTest::newRow("mail no day") << QStringList{"mail-report", "--to", "a@x.example"} << false << "--day";
}

// tool.command finds the command object by name, and every row that passes the first stage must
// have one. The second stage runs only if the first accepts.
void TestBatchArgs::commands()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    BatchArgs parsed;
    QString reason;
    BatchTool tool;
    bool accepted = tool.parse(args, &parsed, &reason);
    if (accepted) {
        BatchCommand *command = tool.command(parsed.command());
        QVERIFY(command);
        accepted = command->parse(parsed, &reason);
    }
    // A refusal at either stage gives accepted false. The reason must then contain the row's
    // substring and stay on one line.
    QCOMPARE(accepted, ok);
    if (!ok) {
        QVERIFY2(reason.contains(error), qPrintable(reason));
        QVERIFY(!reason.contains('\n'));
    }
}

void TestBatchArgs::budmonthValues()
{
    BatchArgs args;
    QString error;
    // "06" must parse as month 6 and "--year=2006" as the year; the branch code is kept exactly as
    // typed.
    QVERIFY(args.parse({"budmonth", "--year=2006", "--month", "06", "--branch", "AL"}, &error));
    BudMonthCommand command;
    QVERIFY(command.parse(args, &error));
    QCOMPARE(command.year, 2006);
    QCOMPARE(command.month, 6);
    QCOMPARE(command.branch, QString("AL"));
}

void TestBatchArgs::exportIntervalFromOneDay()
{
    BatchArgs args;
    QString error;
    // event-log takes an interval, yet a single --day is enough: it fills both from and to.
    // "5.6.2006" without leading zeros is still 5 June 2006.
    QVERIFY(args.parse({"export", "event-log", "--day", "5.6.2006", "--out", "log.txt"}, &error));
    ExportCommand command;
    QVERIFY(command.parse(args, &error));
    QCOMPARE(command.params.from, QDate(2006, 6, 5));
    QCOMPARE(command.params.to, QDate(2006, 6, 5));
    QCOMPARE(command.outFile, QString("log.txt"));
}

void TestBatchArgs::dayWords_data()
{
    QTest::addColumn<QString>("word");
    // daysBack is how many days before the current date the word must land: 0 for today, 1 for
    // yesterday.
    QTest::addColumn<int>("daysBack");
    QTest::newRow("today") << "today" << 0;
    QTest::newRow("yesterday") << "yesterday" << 1;
}

void TestBatchArgs::dayWords()
{
    QFETCH(QString, word);
    QFETCH(int, daysBack);
    BatchArgs args;
    QString error;
    QVERIFY(BatchTool().parse({"export", "event-log", "--day", word, "--out", "log.txt"}, &args, &error));
    ExportCommand command;
    QVERIFY2(command.parse(args, &error), qPrintable(error));
    // The expected date is computed from QDate::currentDate at test time, the same clock the parse
    // reads.
    const QDate expected = QDate::currentDate().addDays(-daysBack);
    QCOMPARE(command.params.from, expected);
    // A day word gives a one-day interval, so to equals from.
    QCOMPARE(command.params.to, command.params.from);
}

void TestBatchArgs::mailAddresses()
{
    BatchArgs args;
    QString error;
    // The comma inside the first word splits it into two addresses. The domain in non-Latin
    // letters is kept unchanged.
    QVERIFY(BatchTool().parse({"mail-report", "--to", "a@x.example,b@x.example", "c@пример.рф", "--day", "05.06.2006"},
                              &args, &error));
    MailReportCommand command;
    QVERIFY2(command.parse(args, &error), qPrintable(error));
    // The order of the addresses follows the command line: the two comma-split ones first, then
    // the separate word.
    QCOMPARE(command.addresses, (QStringList{"a@x.example", "b@x.example", "c@пример.рф"}));
    QCOMPARE(command.day, QDate(2006, 6, 5));
}

void TestBatchArgs::helpListsEveryCommandAndView()
{
    // The help text must mention every command, both login environment variables and every id from
    // BatchViews::all(). A view added to that list without a help entry fails here.
    const QString help = BatchTool().helpText();
    for (const char *name : {"budmonth", "sales", "dynamics", "export", "mail-report", "QUILLARY_USER", "QUILLARY_PASSWORD"})
        QVERIFY2(help.contains(QLatin1String(name)), name);
    for (const BatchViews::Info &view : BatchViews::all())
        QVERIFY2(help.contains(view.id), qPrintable(view.id));
}

QTEST_GUILESS_MAIN(TestBatchArgs)
#include "tst_batchargs.moc"
