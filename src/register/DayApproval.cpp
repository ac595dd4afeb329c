/*
 * Runs the approval of one branch's payments for one day: a confirmation, then counts of allowed
 * (Flags=0) and forbidden (Flags=1) rows, then the stored change, then the branch's mail notice
 * and a reload. When CashCheckStore reports itself available, approveChecked asks the cash check
 * questions and stores the stamp, the log record, the checks and the approval's print in one
 * retried transaction. Otherwise stampAndRecord runs alone in one. approveChecked passes its
 * outcome back through m_lastResult, which approve returns when nothing was approved. The notice
 * is sent only after a commit, so its failure does not undo the approval.
 */
#include "DayApproval.h"

#include "BranchNotice.h"
#include "cashcheck/ApprovalCheck.h"
#include "cashcheck/ApprovalPrint.h"
#include "cashcheck/CashCheckStore.h"
#include "data/Connection.h"
#include "data/RetriedTransaction.h"
#include "data/DataSet.h"
#include "data/SqlError.h"
#include "data/SqlText.h"
#include "shell/ErrorDisplay.h"
#include "shell/MessageService.h"
#include "shell/Session.h"
#include "shell/WorkLog.h"

DayApproval::DayApproval(Connection &connection, const Session &session, WorkLog &log, BranchNotice &notice,
                         Reload reload)
    : m_connection(connection), m_session(session), m_log(log), m_notice(notice), m_reload(std::move(reload))
{
}

int DayApproval::ApprovePercent(int allowed, int forbidden)
{
    // The sum is taken in 64 bits so that allowed * 100 cannot overflow an int. No rows, or a
    // negative total, give 0. Example: 29 allowed and 71 forbidden give 2900 / 100 = 29.
    const long long total = static_cast<long long>(allowed) + forbidden;
    if (total <= 0)
        return 0;
    // Integer division truncates exactly; in floating point 29 of 100 would come out as 28.
    return static_cast<int>(static_cast<long long>(allowed) * 100 / total);
}

QString DayApproval::noticeBody(const QDate &day, int percent)
{
    return QStringLiteral("PEECTP HA ") + ShowDate(day) + QStringLiteral(" YTB. HA ") + QString::number(percent)
           + QLatin1Char('%');
}

QString DayApproval::approvedText(const QString &plantComboText, const QDate &day, int percent)
{
    return QStringLiteral("Заявка по филиалу ") + plantComboText + QStringLiteral(" за ") + ShowDate(day)
           + QStringLiteral(" утверждена на ") + QString::number(percent) + QLatin1Char('%');
}

QString DayApproval::countStatement(const QString &plantPrefix, const QDate &day, int flags)
{
    return QStringLiteral("select count(*) Rez from daydata\n\rwhere PlantPrefix=") + SqlQuote(plantPrefix)
           + QStringLiteral(" and PAY_DATA=") + SqlQuote(SqlDateText(day)) + QStringLiteral(" and Flags=")
           + QString::number(flags);
}

QString DayApproval::stampStatement(const QDateTime &now, const QString &plantPrefix, const QDate &day) const
{
    // Only rows with Flags=0, the allowed ones, get the approval time and the session's UserFIO as
    // LastWriter.
    return QStringLiteral("UPDATE daydata\n\r  SET ApproveTime=") + SqlQuote(SqlDateTimeText(now))
           + QStringLiteral(",       LastWriter=") + SqlQuote(m_session.UserFIO)
           + QStringLiteral("\n\rWHERE PlantPrefix=") + SqlQuote(plantPrefix) + QStringLiteral(" AND PAY_DATA=")
           + SqlQuote(SqlDateText(day)) + QStringLiteral(" AND Flags=0");
}

int DayApproval::count(const QString &plantPrefix, const QDate &day, int flags)
{
    const auto result = m_connection.fetch(countStatement(plantPrefix, day, flags));
    // An empty result counts as 0, so a missing row reads as no payments and not as an error.
    return result.rows.isEmpty() ? 0 : result.rows[0].value(0).toInt();
}

DayApproval::Result DayApproval::ButApproveClick(const DataSet &dayData, const QString &plantComboText)
{
    if (!dayData.isOpen())
        return Result::NotLoaded;
    return approve(dayData.fieldValue(QStringLiteral("PlantPrefix")).toString().trimmed(),
                   dayData.fieldValue(QStringLiteral("PAY_DATA")).toDate(), plantComboText);
}

DayApproval::Result DayApproval::approve(const QString &plantPrefix, const QDate &payData,
                                         const QString &plantComboText)
{
    if (plantPrefix.isEmpty()) {
        Messages().error(noBranchMessage());
        return Result::NoBranch;
    }
    // The question defaults to No, and declining leaves everything untouched.
    if (!Messages().question(questionText(), questionCaption(), MessageService::Button::No))
        return Result::Declined;
    int percent = 0;
    try {
        // A database error here is shown and ends the approval before anything is stored. Unlike
        // the later failures, the day is not reloaded here, because nothing has changed.
        const int forbidden = count(plantPrefix, payData, 1);
        const int allowed = count(plantPrefix, payData, 0);
        if (allowed + forbidden == 0) {
            Messages().error(noPaymentsMessage());
            return Result::NoPayments;
        }
        percent = ApprovePercent(allowed, forbidden);
    } catch (const SqlError &e) {
        ErrorDisplay::show(e);
        return Result::Failed;
    }
    QString body = noticeBody(payData, percent);
    // On the checked path, the percent counted above serves only the no-payments check. The body
    // is rebuilt from the rows locked inside the transaction, and those may differ from the
    // counts.
    if (CashCheckStore::available(m_connection)) {
        const auto checked = approveChecked(plantPrefix, payData, plantComboText);
        // No value means declined, refused or failed; approveChecked has already set m_lastResult
        // to the one that happened.
        if (!checked)
            return m_lastResult;
        // The notice gives the share stored and every override with its reason.
        body = noticeBody(payData, checked->percent);
        for (const QString &line : checked->overrides)
            body += QStringLiteral("\r\n") + line;
    } else {
        // The rows' stamp and the approval's record are one change, stored before the branch is
        // told: a branch never hears of an approval that was not stored, and a stored one always
        // has its record. A conflict runs the change again; the notice follows the run that committed.
        try {
            RetriedTransaction::run(m_connection,
                                    [&] { stampAndRecord(plantPrefix, payData, plantComboText, percent); });
        } catch (const SqlError &e) {
            ErrorDisplay::show(e);
            // After a failed change the day is still reloaded, just as after a successful one.
            if (m_reload)
                m_reload();
            return Result::Failed;
        }
    }
    // The notice's own failures (database or mail) are the notice's: the approval stands.
    try {
        // The boolean result is not used. An unsent mail is shown and logged by BranchNotice and
        // does not change this result.
        m_notice.SendBranchNotice(plantPrefix, QStringLiteral("XR"), body);
    } catch (const SqlError &e) {
        m_notice.reportFailure(plantPrefix, e.message());
    }
    if (m_reload)
        m_reload();
    return Result::Approved;
}

void DayApproval::stampAndRecord(const QString &plantPrefix, const QDate &payData, const QString &plantComboText,
                                 int percent)
{
    m_connection.execute(stampStatement(QDateTime::currentDateTime(), plantPrefix, payData));
    m_log.WriteWorkLog(approvedText(plantComboText, payData, percent), WorkLog::kindEdit(), QDate::currentDate(), 1,
                       plantPrefix);
}

std::optional<DayApproval::Checked> DayApproval::approveChecked(const QString &plantPrefix, const QDate &payData,
                                                                const QString &plantComboText)
{
    // The user answers what the server holds now; the approval then goes on only if the rows it
    // locks still give the same question, else the check is made again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // There are up to three rounds. Each round asks on an unlocked read, then reads again
        // inside the transaction and compares the question text. Only an identical text lets the
        // change go on.
        QString asked;
        ApprovalCheck::Decision decision;
        try {
            const CashProjection seen = CashCheckStore::loadBranch(m_connection, payData, plantPrefix);
            const QList<BudgetExcess> budget = BudgetCheck::overPlan(m_connection, seen);
            const QStringList changes = changesSinceApproval(seen);
            asked = ApprovalCheck::questionText(seen, budget, changes);
            decision = ApprovalCheck::ask(seen, budget, changes, m_session.rights);
        } catch (const SqlError &e) {
            ErrorDisplay::show(e);
            m_lastResult = Result::Failed;
            return std::nullopt;
        }
        if (decision.outcome != ApprovalCheck::Outcome::Proceed) {
            // Refused stays Refused; any other outcome that is not Proceed counts as Declined.
            m_lastResult = decision.outcome == ApprovalCheck::Outcome::Refused ? Result::Refused : Result::Declined;
            return std::nullopt;
        }
        std::optional<Checked> done;
        try {
            // A conflict runs the body again from its start: it reads the rows afresh each time.
            RetriedTransaction::run(m_connection, [&] {
                // done is cleared first so that a retried run cannot keep a result from a run that
                // was rolled back.
                done.reset();
                const CashProjection locked = CashCheckStore::loadBranch(m_connection, payData, plantPrefix, true);
                const QString now = ApprovalCheck::questionText(locked, BudgetCheck::overPlan(m_connection, locked),
                                                                changesSinceApproval(locked));
                // A different text means the rows, the budget or the changes moved while the user
                // was answering. The body then writes nothing, and done stays empty.
                if (now == asked) {
                    Checked checked;
                    int allowed = 0;
                    int forbidden = 0;
                    for (const DayRow &r : locked.rows) {
                        // Rows with any flag other than 0 or 1 count toward neither share.
                        if (r.flags == 0)
                            ++allowed;
                        else if (r.flags == 1)
                            ++forbidden;
                    }
                    checked.percent = ApprovePercent(allowed, forbidden);
                    checked.overrides = ApprovalCheck::overrideLines(locked, decision.reason);
                    // The checks and the print share this one timestamp; the stamp takes its own
                    // current time inside stampAndRecord.
                    const QDateTime when = QDateTime::currentDateTime();
                    stampAndRecord(plantPrefix, payData, plantComboText, checked.percent);
                    CashCheckStore::insertChecks(m_connection, locked, m_session.UserName, when, decision.reason);
                    ApprovalPrint::store(m_connection, locked, m_session.UserName, when);
                    // Each override line is logged with the branch text and the day. It is filed
                    // under the payments' day, while stampAndRecord's record is filed under today.
                    for (const QString &line : checked.overrides)
                        m_log.WriteWorkLog(line + QStringLiteral(" (") + plantComboText + QStringLiteral(", ")
                                               + ShowDate(payData) + QLatin1Char(')'),
                                           WorkLog::kindEdit(), payData, 1, plantPrefix);
                    done = checked;
                }
            });
        } catch (const SqlError &e) {
            ErrorDisplay::show(e);
            if (m_reload)
                m_reload();
            m_lastResult = Result::Failed;
            return std::nullopt;
        }
        // done is set only when the locked rows matched and the transaction committed.
        if (done) {
            m_lastResult = Result::Approved;
            return done;
        }
        // Told only after the locks are given back.
        Messages().warning(ApprovalCheck::changedWhileAskedMessage(), ApprovalCheck::caption());
    }
    // Three rounds of changed questions end as Declined, not Failed.
    m_lastResult = Result::Declined;
    return std::nullopt;
}

QStringList DayApproval::changesSinceApproval(const CashProjection &now)
{
    // Without an earlier stored print there is nothing to compare, so no changes are listed.
    const std::optional<QString> approved = ApprovalPrint::latest(m_connection, now.plantPrefix, now.day);
    return approved ? ApprovalPrint::differences(*approved, ApprovalPrint::of(now)) : QStringList();
}
