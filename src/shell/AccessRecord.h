#pragma once

#include <QString>
#include <QStringList>

class DataSet;
struct Session;

// The user's access record (table LevelList): the access level, the sixteen rights and the full
// name, read into the session in the order of the record's columns.
class AccessRecord
{
public:
    // The statement for one login name (the name quoted as a literal).
    static QString statement(const QString &userName);

    // Resets level, rights and UserFIO, then reads the first row of `levelList` (already open)
    // when its UserName is the session's UserName exactly.
    // Returns false when a column is missing or does not hold a number; what was read before the
    // failing column stays in the session.
    static bool read(const DataSet &levelList, Session &session);

    // The column names in the order they are read.
    static QStringList readOrder();
};
