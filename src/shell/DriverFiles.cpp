/*
 * Maps a server major version to one of two sets of client library and driver names, and copies
 * the chosen set onto a connection's three matching fields.
 */
#include "DriverFiles.h"

#include "data/Connection.h"

DriverFiles DriverFiles::forServerVersion(int serverVersion)
{
    // Version 5 or above takes this set; version 4, 0 or a negative number takes the one below.
    if (serverVersion > 4)
        return {QStringLiteral("libmySQL5.dll"), QStringLiteral("getSQLDriverMYSQL50"),
                QStringLiteral("dbxopenmysql50.dll")};
    return {QStringLiteral("libmySQL.dll"), QStringLiteral("getSQLDriverMYSQL"), QStringLiteral("dbexpmysql.dll")};
}

void DriverFiles::applyTo(Connection &connection) const
{
    connection.vendorLib = vendorLib;
    connection.getDriverFunc = getDriverFunc;
    connection.libraryName = libraryName;
}
