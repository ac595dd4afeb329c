#include "GrantMap.h"

#include "data/SqlText.h"

namespace {

// The bank line columns the budget, the payment calendar, the balance change and the cash-flow
// analysis add up over all lines; the texts (purpose, names) stay behind the bank lines view.
const QStringList BankAmounts{"PayDate", "BankName", "AccountOKPO", "AccountNum", "AgentOKPO",
                              "AgentAccount", "PlusSum", "MinusSum", "DocNum"};

GrantRule rule(const char *right, const char *privilege, const char *object, QStringList columns = {})
{
    return GrantRule{QString::fromLatin1(right), QString::fromLatin1(privilege), QString::fromLatin1(object),
                     std::move(columns)};
}

// The login name of the session: USER() is "name@host", and a name may itself hold '@'.
const char *InvokerName = "SUBSTRING(USER(), 1, CHAR_LENGTH(USER()) - LOCATE('@', REVERSE(USER())))";

} // namespace

const QVector<GrantRule> &GrantMap::rules()
{
    static const QVector<GrantRule> table{
        // The login, the day selection and the views every login gets.
        rule("", "SELECT", "plantlist"),
        rule("", "SELECT", "banklist"),
        rule("", "SELECT", "KindList"),
        rule("", "SELECT", "AccountList"),
        rule("", "SELECT", "LevelList"),
        rule("", "SELECT", "daydata"),
        rule("", "SELECT", "startmoney"),
        rule("", "SELECT", "constlog"),
        rule("", "INSERT", "WorkLog"),
        rule("", "SELECT", InboxView),
        rule("", "DELETE", InboxView),
        // The limits of the bank balances, read by every projection of a day.
        rule("", "SELECT", "cash_limits"),
        // Bank statements, the message to another user and the cash-flow analysis.
        rule("BankDataTab", "SELECT", BankLinesView),
        rule("BankDataTab", "SELECT", "BankPayReg", BankAmounts),
        rule("BankDataTab", "CREATE TEMPORARY TABLES", ""),
        rule("BankDataTab", "INSERT", "Messages"),
        // The balance change.
        rule("BankBalansTab", "SELECT", BankLinesView),
        rule("BankBalansTab", "SELECT", "BankBalans"),
        rule("BankBalansTab", "SELECT", "BankPayReg", BankAmounts),
        // The budget and the payment calendar with its work tables.
        rule("BudgetTab", "SELECT", "BudCalendar"),
        rule("BudgetTab", "SELECT", "BankPayReg", BankAmounts),
        rule("BudgetTab", "SELECT", "bud_month"),
        rule("BudgetTab", "INSERT", "bud_month"),
        rule("BudgetTab", "UPDATE", "bud_month"),
        rule("BudgetTab", "DELETE", "bud_month"),
        // The month's lock row of the payment calendar (where the database has it).
        rule("BudgetTab", "SELECT", "month_lock"),
        rule("BudgetTab", "INSERT", "month_lock"),
        rule("BudgetTab", "UPDATE", "month_lock"),
        rule("BudgetTab", "SELECT", "bankpay_calc"),
        rule("BudgetTab", "INSERT", "bankpay_calc"),
        rule("BudgetTab", "DELETE", "bankpay_calc"),
        // The event log: read with its tab, written by everyone, changed by no one.
        rule("LogTab", "SELECT", "WorkLog"),
        // The balance dynamics and its work table.
        rule("GraphQuery", "SELECT", "calctemp"),
        rule("GraphQuery", "INSERT", "calctemp"),
        rule("GraphQuery", "UPDATE", "calctemp"),
        rule("GraphQuery", "DELETE", "calctemp"),
        // The payment search.
        rule("LocatePay", "SELECT", "subjectlist"),
        // Allowing and forbidding payments, and deleting a day.
        rule("EditPayData", "UPDATE", "daydata",
             {"Flags", "PostMoment", "Level1", "Level2", "Level3", "Level4", "Level5", "LastWriter"}),
        rule("EditPayData", "DELETE", "daydata"),
        rule("EditPayData", "DELETE", "startmoney"),
        rule("EditPayData", "DELETE", "constlog"),
        // Allowing a forbidden payment records its cash check and compares with the last approval.
        rule("EditPayData", "SELECT", "cash_checks"),
        rule("EditPayData", "INSERT", "cash_checks"),
        rule("EditPayData", "SELECT", "approval_prints"),
        // The approval's stamp, its cash checks and what it approved (append only: no one changes
        // or deletes them), and the month plans of the budget check.
        rule("ApproveRight", "UPDATE", "daydata", {"ApproveTime", "LastWriter"}),
        rule("ApproveRight", "SELECT", "cash_checks"),
        rule("ApproveRight", "INSERT", "cash_checks"),
        rule("ApproveRight", "SELECT", "approval_prints"),
        rule("ApproveRight", "INSERT", "approval_prints"),
        rule("ApproveRight", "SELECT", "BudCalendar"),
        // The day views mark a day changed after its approval.
        rule("PayDataTab", "SELECT", "approval_prints"),
        rule("MoneyMoveTab", "SELECT", "approval_prints"),
        // Editing the limits.
        rule("LimitsRight", "INSERT", "cash_limits"),
        rule("LimitsRight", "UPDATE", "cash_limits"),
        rule("LimitsRight", "DELETE", "cash_limits"),
        // The cash report.
        rule("CashReportTab", "SELECT", "cashorderlist"),
        rule("CashReportTab", "SELECT", "cashstartsum"),
        // Sales and their work table.
        rule("SalesReportTab", "SELECT", "sales"),
        rule("SalesReportTab", "SELECT", "sales_saldo"),
        rule("SalesReportTab", "SELECT", "sales_report"),
        rule("SalesReportTab", "INSERT", "sales_report"),
        rule("SalesReportTab", "UPDATE", "sales_report"),
        rule("SalesReportTab", "DELETE", "sales_report"),
        // Statement matching (tables of an upgrade): the lines through the view of the row rule,
        // and the records of matches and rejected pairs, appended only.
        rule("MatchRight", "SELECT", BankLinesView),
        rule("MatchRight", "SELECT", "BankPayReg", {"LineId"}),
        rule("MatchRight", "SELECT", "PayRequisites"),
        rule("MatchRight", "SELECT", "StatementMatch"),
        rule("MatchRight", "INSERT", "StatementMatch"),
        rule("MatchRight", "SELECT", "StatementReject"),
        rule("MatchRight", "INSERT", "StatementReject"),
    };
    return table;
}

QStringList GrantMap::views()
{
    return {QString::fromLatin1(InboxView), QString::fromLatin1(BankLinesView)};
}

QString GrantMap::viewStatement(const QString &view, const QString &database)
{
    const QString db = SqlIdent(database) + QLatin1Char('.');
    const QString invoker = QString::fromLatin1(InvokerName);
    if (view == QLatin1String(InboxView))
        return QStringLiteral("CREATE OR REPLACE SQL SECURITY DEFINER VIEW ") + db + view
               + QStringLiteral(" AS SELECT FromVal, ToVal, WriteTime, Message, FromFIO FROM ") + db
               + QStringLiteral("Messages WHERE BINARY ToVal = BINARY ") + invoker;
    if (view == QLatin1String(BankLinesView))
        return QStringLiteral("CREATE OR REPLACE SQL SECURITY DEFINER VIEW ") + db + view
               + QStringLiteral(" AS SELECT * FROM ") + db + QStringLiteral("BankPayReg WHERE AccessLevel <= ")
               + QStringLiteral("(SELECT AccessLevel FROM ") + db
               + QStringLiteral("LevelList WHERE BINARY UserName = BINARY ") + invoker + QLatin1Char(')');
    return QString();
}

QStringList GrantMap::triggers()
{
    return {QStringLiteral("worklog_writer"), QStringLiteral("messages_sender")};
}

QString GrantMap::triggerStatement(const QString &trigger, const QString &database)
{
    const QString db = SqlIdent(database) + QLatin1Char('.');
    const QString invoker = QString::fromLatin1(InvokerName);
    // Administrators and tools without an access record are not held to it.
    const QString login = QStringLiteral("(SELECT IFNULL(%2, 0) FROM %1LevelList WHERE BINARY UserName = BINARY %3 LIMIT 1)");
    if (trigger == QLatin1String("worklog_writer"))
        return QStringLiteral("CREATE OR REPLACE TRIGGER %1worklog_writer BEFORE INSERT ON %1WorkLog FOR EACH ROW\n"
                              "BEGIN\n"
                              "  DECLARE approver INT DEFAULT %2;\n"
                              "  IF approver IS NOT NULL THEN\n"
                              "    IF NOT (BINARY IFNULL(NEW.UserName, '') = BINARY %3) THEN\n"
                              "      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Запись журнала пишется только от своего имени.';\n"
                              "    END IF;\n"
                              "    IF approver = 0 AND NEW.MessKind = 'Редактирование' AND NEW.RedLine = 1 THEN\n"
                              "      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Утверждение записывает только пользователь с правом утверждения.';\n"
                              "    END IF;\n"
                              "  END IF;\n"
                              "END")
            .arg(db, login.arg(db, QStringLiteral("ApproveRight"), invoker), invoker);
    if (trigger == QLatin1String("messages_sender"))
        return QStringLiteral("CREATE OR REPLACE TRIGGER %1messages_sender BEFORE INSERT ON %1Messages FOR EACH ROW\n"
                              "BEGIN\n"
                              "  IF %2 IS NOT NULL AND NOT (BINARY IFNULL(NEW.FromVal, '') = BINARY %3) THEN\n"
                              "    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Сообщение отправляется только от своего имени.';\n"
                              "  END IF;\n"
                              "END")
            .arg(db, login.arg(db, QStringLiteral("1"), invoker), invoker);
    return QString();
}
