#pragma once

#include <QString>

class Connection;

// The client library and driver names chosen by the server's major version. They are recorded on
// the connection; one real driver (Qt's MySQL driver) serves every version.
struct DriverFiles
{
    QString vendorLib;
    QString getDriverFunc;
    QString libraryName;

    static DriverFiles forServerVersion(int serverVersion);
    void applyTo(Connection &connection) const;
};
