#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class Connection;
class DataSet;

// The payment calendar of one month on the server (bud_month): one row per cost item valid for the
// whole month, with the fact of every day and plan, fact and difference over days 1-10, 1-20 and the
// whole month, rebuilt from the daily plans, the allowed payments and the bank transfers between the
// head company and its branches. P empty is the whole company, "AP" the head office, any other
// prefix one branch.
class BudMonthCalc
{
public:
    // Called before every statement is sent (a test can fail the computation there; the bench counts).
    using StatementHook = std::function<void(const QString &sql)>;

    struct Choice {
        QString P;
        int M = 0;
        int Y = 0;
        // False when the year's text is not a number of a calendar year (Y is then 0).
        bool yearOk = false;
    };

    struct Period {
        int endDay;
        QString faktColumn;
        QString planColumn;
    };

    // Every statement of one computation runs on `userName`'s staging rows; `mainOkpo` is the head
    // company's registration code (a number).
    BudMonthCalc(Connection &connection, const QString &userName, qint64 mainOkpo);
    ~BudMonthCalc();

    // P from the branch list at the combo's index (item 0 = whole company), M from the month combo's
    // index (the current month when none), Y from the year combo's text.
    static Choice ReadBudMonthChoice(const QStringList &plantPrefixList, int plantIndex, int monthIndex,
                                     const QString &yearText, const QDate &today = QDate::currentDate());

    // Rebuilds the month in one transaction: on failure (SqlError) the month and the user's staging
    // rows are as before. A second computation of the same month waits for the first, up to 300 s
    // (on one server; on another node of a cluster it runs again after the first has committed).
    void CalcBudMonth(const QString &P, int Y, int M);

    void setStatementHook(StatementHook hook) { m_hook = std::move(hook); }
    // Called while another computation holds the month: who holds it (a login, or the connection
    // number when the login cannot be seen) and the seconds waited so far.
    using LockWaitHook = std::function<void(const QString &holder, int waitedSeconds)>;
    void setLockWaitHook(LockWaitHook hook) { m_lockWait = std::move(hook); }
    // Lets the window repaint between the steps (none by default).
    void setPump(std::function<void()> pump) { m_pump = std::move(pump); }
    int statementCount() const { return m_statements; }

    // The view of the head company's statements (P empty or "AP").
    static bool isCompanyView(const QString &P) { return P.isEmpty() || P == QLatin1String("AP"); }
    static bool fromJune2006(int Y, int M) { return QDate(Y, M, 1) >= QDate(2006, 6, 1); }
    static QVector<Period> periods(int Y, int M);

    // Statement texts (line breaks are LF CR).
    static QString deleteMonthSql(const QString &P, int Y, int M);
    static QString insertRowsSql(const QString &P, int Y, int M);
    static QString clearStagingSql(const QString &user);
    // branchOkpo is used in the branch view only.
    static QString stageSql(const QString &user, const QString &P, int Y, int M, qint64 mainOkpo, qint64 branchOkpo);
    static QString dedupeSql(const QString &user);
    static QString dropRawSql(const QString &user);
    static QString planSql(const QString &P, int Y, int M, int endDay);
    static QString faktSql(const QString &P, int Y, int M, int endDay);
    static QString bankPeriodSql(const QString &user, const QString &P, int Y, int M, int endDay);
    // branchCodes: the FILIAL=1 units other than the head company; empty leaves the condition out.
    static QString outsideMoneySql(int Y, int M, int endDay, qint64 mainOkpo, const QVector<qint64> &branchCodes,
                                   bool daily);
    static QString branchListText(const QVector<qint64> &branchCodes);
    static QString outsidePeriodUpdateSql(const QString &P, int Y, int M, const QString &column, int level3, double sum);
    static QString dailyFaktSql(const QString &P, int Y, int M);
    static QString dailyBankSql(const QString &user, const QString &P, int Y, int M);
    static QString outsideDailyUpdateSql(const QString &P, int Y, int M, int day, int level3, double sum);
    static QString rowCondition(const QString &P, int Y, int M, const QVector<qint64> &levels);
    static QString setRowSql(const QString &P, int Y, int M, const QString &column, double value,
                             const QVector<qint64> &levels);
    static QString rollUpReadSql(const QString &P, int Y, int M, int K);
    static QString rollUpTotalsSql(const QString &P, int Y, int M, const QVector<double> &sums,
                                   const QVector<qint64> &levels);
    static QString rollUpDaysSql(const QString &P, int Y, int M, const QVector<double> &days,
                                 const QVector<qint64> &levels);
    static QString deltaSql(const QString &P, int Y, int M);
    // The received (or paid, when `paid`) money update of AddBankSumToBudMonth.
    static QString bankSumSql(const QString &P, int Y, int M, const QString &column, double sum, bool paid);
    static QString dayColumn(int day);
    // The month's row of month_lock (`lock` is the quoted lock name), written at the start of the
    // computation's transaction.
    static QString monthRowSql(const QString &lock, const QString &user);

    // Books received (R) and paid (S) bank money on the fixed items of the view.
    void AddBankSumToBudMonth(const QString &P, int Y, int M, const QString &column, double R, double S);

private:
    void run(const QString &P, int Y, int M);
    void execute(const QString &sql);
    DataSet &read(const QString &sql);
    QVector<qint64> readBranchCodes();
    // OKPO of the branch's plantlist row; -1 when there is none or it is empty.
    qint64 readBranchOkpo(const QString &P);
    void pump();
    void lockMonth(const QString &lock);
    QString lockHolder(const QString &lock);
    void releaseLocks(const QString &lock);
    void takeMonthRow(const QString &lock);
    // SQL of the lock that names the login (`userSql`, an SQL expression) holding the month `lock`.
    static QString holderLockName(const QString &lock, const QString &userSql);

    Connection &m_connection;
    QString m_user;
    qint64 m_mainOkpo;
    DataSet *m_read; // SQLClientDataSetBudMonth
    StatementHook m_hook;
    LockWaitHook m_lockWait;
    std::function<void()> m_pump;
    int m_statements = 0;
};
