#pragma once

#include <QString>

// The name of the user logged on to the workstation (USER, else the password database),
// cut to `limit` characters.
QString LoggedOnUserName(int limit = 99);
