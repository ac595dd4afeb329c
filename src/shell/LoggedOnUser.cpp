/*
 * Gets the workstation login name from USER or, when that is empty, from the password entry of the
 * real user id.
 */
#include "LoggedOnUser.h"

#include <pwd.h>
#include <unistd.h>

QString LoggedOnUserName(int limit)
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty()) {
        if (const passwd *pw = getpwuid(getuid()))
            name = QString::fromLocal8Bit(pw->pw_name);
    }
    return name.left(limit);
}
