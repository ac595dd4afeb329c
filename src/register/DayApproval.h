#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

class BranchNotice;
class Connection;
class DataSet;
class WorkLog;
struct Session;

// ButApproveClick: approves one branch's payments of one day. The allowed rows are stamped with
// ApproveTime and LastWriter, the branch gets its notice by mail, and the approval is logged.
class DayApproval
{
public:
    using Wait = std::function<void(int milliseconds)>;
    // Reloads the day (ComboBoxPlantNameChange).
    using Reload = std::function<void()>;

    enum class Result { NotLoaded, NoBranch, Declined, NoPayments, Failed, Approved };

    // `wait` defaults to a wait that keeps the window painted (EventLoopWait).
    DayApproval(Connection &connection, const Session &session, WorkLog &log, BranchNotice &notice,
                Reload reload, Wait wait = Wait());

    void setWait(Wait wait);

    // UpdateApproveButton: ButApprove is visible for one branch (combo item above 0) with ApproveRight.
    static bool UpdateApproveButton(int plantComboIndex, bool approveRight);

    // The approval for the current row of the expense data set; plantComboText is the text of
    // ComboBoxPlantName. A database error goes to the application's error display (the server's
    // text) and stops the run; when the stamping UPDATE fails no notice is sent.
    Result ButApproveClick(const DataSet &dayData, const QString &plantComboText);
    // The same with the row's values given.
    Result approve(const QString &plantPrefix, const QDate &payData, const QString &plantComboText);

    // Truncated whole percentage of allowed payments.
    static int ApprovePercent(int allowed, int forbidden);
    // "PEECTP HA dd.mm.yyyy YTB. HA N%"
    static QString noticeBody(const QDate &day, int percent);

    static QString questionText()
    {
        return QStringLiteral("       Утвердить эту заявку и\n\rотправить уведомление на филиал?");
    }
    static QString questionCaption() { return QStringLiteral("Утверждение заявки"); }
    static QString noBranchMessage() { return QStringLiteral("Филиал не выбран или выбран неверно."); }
    static QString noPaymentsMessage() { return QStringLiteral("Нет платежей для утверждения."); }

    // Statements (exposed so that tests can pin their text).
    static QString countStatement(const QString &plantPrefix, const QDate &day, int flags);
    QString stampStatement(const QDateTime &now, const QString &plantPrefix, const QDate &day) const;

private:
    int count(const QString &plantPrefix, const QDate &day, int flags);

    Connection &m_connection;
    const Session &m_session;
    WorkLog &m_log;
    BranchNotice &m_notice;
    Reload m_reload;
    Wait m_wait;
};
