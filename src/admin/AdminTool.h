#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>

// quillary-admin: the administrator's command. `grants --check` prints what the server grants
// beyond or short of each login's rights; `grants --apply` brings it to them.
class AdminTool
{
public:
    // Exit codes: 0 the server matches (or was brought to match), 1 it differs or the work
    // failed, 2 bad arguments, 3 no connection.
    int exec(const QStringList &arguments, const QString &workingDirectory, std::FILE *out = stdout,
             std::FILE *err = stderr);

    static QString usage();
};
