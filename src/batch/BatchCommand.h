#pragma once

#include <QString>
#include <QStringList>

class BatchArgs;
class BatchProgress;
class BatchSession;
struct Rights;
struct Session;

// One command of quillary-batch: its arguments are parsed and checked before any connection,
// then it runs on the logged-in session. Failures are thrown as BatchError.
class BatchCommand
{
public:
    virtual ~BatchCommand() = default;

    virtual QString name() const = 0;
    // Lines of --help: the synopsis, then what it does.
    virtual QString usage() const = 0;
    // Options taking every word up to the next option (several addresses after one --to).
    virtual QStringList listOptions() const { return {}; }
    // False with a reason when the arguments do not fit the command.
    virtual bool parse(const BatchArgs &args, QString *error) = 0;
    virtual void run(BatchSession &session, BatchProgress &progress) = 0;
    // For --dry-run: checks the right and the branch as run does and says what run would do,
    // writing nothing.
    virtual QString plan(BatchSession &session) = 0;
    // For --verbose: what run made (file, rows); empty when there is no more to say.
    virtual QString summary() const { return {}; }
    // After a run that worked: the exit code (0, or 1 for a finding a job should hear of) and the
    // line on stderr that says why.
    virtual int exitCode() const { return 0; }
    virtual QString exitText() const { return {}; }

    // Throws BatchError (Rights) with the program's refusal when `allowed` is false.
    static void requireRight(bool allowed);
    static QString noAccessText()
    {
        return QStringLiteral("Доступ к этой информации для Вашей учетной записи запрещен.");
    }
    // The branch index of `code` in the session's lists; throws BatchError (Usage) when unknown.
    static int branchIndexOf(const BatchSession &session, const QString &code);
};
