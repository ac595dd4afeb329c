#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class BatchArgs;
class BatchCommand;

// quillary-batch: picks the command, checks its arguments, logs in and runs it. Everything it
// reports goes through `out` (stdout) and `err` (stderr); a failure is one line on err.
class BatchTool
{
public:
    BatchTool();
    ~BatchTool();

    // The whole run; returns the exit code (0 on success).
    int exec(const QStringList &arguments, const QString &workingDirectory);

    // The command line as the command named in it reads it; false with a reason.
    bool parse(const QStringList &arguments, BatchArgs *args, QString *error) const;

    QString helpText() const;
    BatchCommand *command(const QString &name) const;

private:
    std::vector<std::unique_ptr<BatchCommand>> m_commands;
};
