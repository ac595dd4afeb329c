#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class BranchNotice;
struct CashProjection;
class Connection;
class DataSet;
class WorkLog;
struct Session;

// ButApproveClick: approves one branch's payments of one day. The allowed rows are stamped with
// ApproveTime and LastWriter and the approval is logged, in one transaction; then the branch gets
// its notice by mail, and the day is reloaded whatever the notice's outcome.
class DayApproval
{
public:
    // Reloads the day (ComboBoxPlantNameChange).
    using Reload = std::function<void()>;

    // Refused: a bank's balance falls below a Stop limit and the user may not override it.
    enum class Result { NotLoaded, NoBranch, Declined, NoPayments, Failed, Approved, Refused };

    DayApproval(Connection &connection, const Session &session, WorkLog &log, BranchNotice &notice,
                Reload reload);

    // The approval for the current row of the expense data set; plantComboText is the text of
    // ComboBoxPlantName. A database error of the counts or of the stamp and its record is shown
    // (the server's text) and nothing is stamped, logged or mailed; a failing notice is shown and
    // logged as the notice's failure and leaves the approval stored.
    Result ButApproveClick(const DataSet &dayData, const QString &plantComboText);
    // The same with the row's values given.
    Result approve(const QString &plantPrefix, const QDate &payData, const QString &plantComboText);

    // Truncated whole percentage of allowed payments.
    static int ApprovePercent(int allowed, int forbidden);
    // "PEECTP HA dd.mm.yyyy YTB. HA N%"
    static QString noticeBody(const QDate &day, int percent);
    // "Заявка по филиалу <branch> за dd.mm.yyyy утверждена на N%"
    static QString approvedText(const QString &plantComboText, const QDate &day, int percent);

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
    struct Checked {
        int percent = 0;
        QStringList overrides; // lines for the notice
    };
    // The stamp and the approval's record (inside the caller's transaction).
    void stampAndRecord(const QString &plantPrefix, const QDate &payData, const QString &plantComboText, int percent);
    // Where the database keeps cash checks: the questions, then the stamp, the record, the checks
    // and the approval's print in one transaction. Nothing when declined, refused or failed
    // (m_lastResult says which).
    std::optional<Checked> approveChecked(const QString &plantPrefix, const QDate &payData,
                                          const QString &plantComboText);
    QStringList changesSinceApproval(const CashProjection &now);

    int count(const QString &plantPrefix, const QDate &day, int flags);

    Connection &m_connection;
    const Session &m_session;
    WorkLog &m_log;
    BranchNotice &m_notice;
    Reload m_reload;
    Result m_lastResult = Result::Failed;
};
