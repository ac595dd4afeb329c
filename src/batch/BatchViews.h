#pragma once

#include "shell/GridColumnDef.h"
#include "shell/Session.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVector>
#include <memory>
#include <vector>

class BatchSession;
class DataSet;

// The program's grid views as the batch tool exports them: each loads through the view's own logic
// class and gives its grids as data sets with the view's column definitions.
class BatchViews
{
public:
    enum class Period { Day, Interval };
    // The branch choice of the view's window: none (a view of every branch, --branch refused),
    // optional (all branches without one) or required (the view shows one branch only).
    enum class Branch { None, Optional, Required };

    struct Info {
        QString id;       // the name on the command line
        QString caption;  // as in --help
        Period period;
        bool Rights::*right;
        Branch branch;
    };

    struct Params {
        QDate day;   // Period::Day
        QDate from;  // Period::Interval
        QDate to;
        QString branch;
        int branchIndex = 0; // in the session's branch lists
    };

    struct Grid {
        QString name; // the grid's objectName
        const DataSet *dataSet = nullptr;
        QVector<GridColumnDef> columns;
        QString title; // printed above the grid
        QString caption; // the view's caption as its window shows it (empty: none known)
    };

    // What a load made: the view objects (kept alive while the grids are read) and the grids.
    struct Loaded {
        std::shared_ptr<void> state; // view state the objects refer to (goes after them)
        std::vector<std::unique_ptr<QObject>> owners;
        QVector<Grid> grids;
    };

    static const QVector<Info> &all();
    static const Info *find(const QString &id);
    // Whether the session's rights allow the view (the same right as its tab).
    static bool allowed(const Info &info, const Session &session);
    // Loads the view; database errors go to the caller (SqlError).
    static Loaded load(const Info &info, BatchSession &session, const Params &params);
};
