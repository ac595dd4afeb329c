#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class Connection;

// The interval set-up of a level graph for a span of days: bucket width and label step from the
// table 1, 2, 5, 10, 15 days, and the label format.
struct GraphIntervalSetup {
    bool ok = false;
    int bucketSeconds = 0;
    int labelSeconds = 0;
    QString format;

    static GraphIntervalSetup compute(double startDays, double stopDays);
};

// The server side of the cash-flow analysis: the day-by-day movement of a counterparty
// selection, and the income from the branches (pie and running totals), aggregated on the server
// in the login's in-memory tables.
class CashFlowAnalysis
{
public:
    struct MovementDay {
        QDate day;
        double kredit = 0;
        double debit = 0;
        double delta = 0;
    };
    struct Branch {
        QString okpo;
        QString shortName;
    };
    struct PieSlice {
        QString plantName;
        QString okpo;
        double incSum = 0;
    };
    struct IncomeDay {
        QDate day;
        QHash<QString, double> byOkpo; // running totals per branch code
        double total = 0;              // of every branch
    };

    CashFlowAnalysis(Connection &connection, const QString &userName, const QString &mainOkpo);

    // One entry per day from start to stop. Daily sums of the statement lines of current accounts
    // ("2600…"), or running totals from start (all accounts). An empty side reads 0, and so
    // the difference is credit minus debit on every day.
    QVector<MovementDay> movement(const QString &sourceFilter, const QDate &start, const QDate &stop, bool integral);

    // Branches other than the head company, by short name; nullopt when the query fails.
    std::optional<QVector<Branch>> loadBranchList();

    // Income of each listed branch over the interval, by plant name: each payment to the head
    // company once, whether the branch's statement, the head company's or both show it. Sets
    // dropFailed when the initial drop of the table failed (the caller beeps and goes on).
    QVector<PieSlice> incomeChart(const QStringList &branchOkpos, const QDate &start, const QDate &stop);
    static QString chartTitle(const QDate &start, const QDate &stop, double total);

    // Running totals of the income of every branch (each payment once, as for the pie), one entry
    // per day from start to stop.
    QVector<IncomeDay> incomeGraph(const QDate &start, const QDate &stop);

    // The login and the head company code may change after construction (login after start-up).
    void setUser(const QString &userName, const QString &mainOkpo)
    {
        m_userName = userName;
        m_mainOkpo = mainOkpo;
    }

    QString chartTable() const; // quoted
    QString graphTable() const; // quoted
    bool dropFailed() const { return m_dropFailed; }
    int statementCount() const { return m_statements; }
    void resetStatementCount() { m_statements = 0; }

private:
    QString mainOkpo() const;
    // The branches' payments to the head company as both statements show them, into `table`.
    QString transferTableStatement(const QString &table, const QDate &start, const QDate &stop,
                                   const QString &branchCondition) const;
    // A derived table "transfers" (Payer, PayDate, Paid) of `table`, one row per transfer.
    static QString transfersSelect(const QString &table);
    bool dropTable(const QString &table);

    Connection &m_connection;
    QString m_userName;
    QString m_mainOkpo;
    bool m_dropFailed = false;
    int m_statements = 0;
};

// Colours of the income graphs and the graph an item of the branch check list feeds.
namespace IncomeGraphPlan {
// Graph of item k when ticked: the number of ticked items among 0..k, minus 1; -1 when unticked.
int graphOf(const QVector<bool> &ticked, int item);
int graphCount(const QVector<bool> &ticked);
// TColor values: red, navy, green, purple, blue, lime, aqua, olive, yellow, fuchsia, maroon,
// teal, white, then black.
qint32 color(int graph);
} // namespace IncomeGraphPlan
