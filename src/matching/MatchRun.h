#pragma once

#include "MatchAssign.h"
#include "MatchSource.h"

class Connection;
struct Session;

// One matching run: reads the scope, assigns, and writes the automatic matches it finds. Running
// it again changes nothing: stored matches and rejected pairs stay as they are.
class MatchRun
{
public:
    MatchRun(Connection &connection, const Session &session);

    struct Outcome {
        MatchScope scope;
        MatchInput input;
        MatchResult result;
        int written = 0; // automatic matches written by this run
    };

    Outcome run(const MatchScope &scope, const QDate &asOf, bool writeAuto = true);

    // Lines of the scope's days that no approved payment explains (not matched, not marked), and
    // payments of the scope's days overdue: indices into the outcome's lists.
    static QVector<int> unexplainedLines(const Outcome &outcome);
    static QVector<int> overduePayments(const Outcome &outcome);

private:
    Connection &m_connection;
    const Session &m_session;
};
