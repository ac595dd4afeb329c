#include "AccessRecord.h"

#include "Session.h"
#include "UserFio.h"
#include "data/DataSet.h"
#include "data/SqlText.h"

namespace {
struct RightColumn {
    const char *column;
    bool Rights::*flag;
};

// In the order the record is read; PlusDataTab comes after the name columns.
const RightColumn rightsBeforeName[] = {
    {"StartMoneyTab", &Rights::StartMoneyTab}, {"MoneyMoveTab", &Rights::MoneyMoveTab},
    {"PayDataTab", &Rights::PayDataTab},       {"BankDataTab", &Rights::BankDataTab},
    {"BankBalansTab", &Rights::BankBalansTab}, {"BudgetTab", &Rights::BudgetTab},
    {"LogTab", &Rights::LogTab},               {"GraphQuery", &Rights::GraphQuery},
    {"LocatePay", &Rights::LocatePay},         {"EditPayData", &Rights::EditPayData},
    {"VisaFlag", &Rights::VisaFlag},           {"ServiceFlag", &Rights::ServiceFlag},
    {"CashReportTab", &Rights::CashReportTab}, {"SalesReportTab", &Rights::SalesReportTab},
    {"ApproveRight", &Rights::ApproveRight},
};

// A column read as an integer; NULL reads as 0.
bool readInteger(const DataSet &ds, const QString &column, int &value)
{
    if (!ds.hasField(column))
        return false;
    const QVariant v = ds.value(0, column);
    if (v.isNull()) {
        value = 0;
        return true;
    }
    bool ok = false;
    value = v.toString().trimmed().toInt(&ok);
    return ok;
}
} // namespace

QString AccessRecord::statement(const QString &userName)
{
    // Account names are case-sensitive: the column's collation would give QA_CASE the row of qa_case.
    return QStringLiteral("select * from LevelList where UserName=BINARY ") + SqlQuote(userName);
}

QStringList AccessRecord::readOrder()
{
    QStringList order{QStringLiteral("AccessLevel")};
    for (const auto &c : rightsBeforeName)
        order.append(QString::fromLatin1(c.column));
    order << QStringLiteral("RussFam") << QStringLiteral("RussName") << QStringLiteral("RussOtch")
          << QStringLiteral("PlusDataTab");
    return order;
}

bool AccessRecord::read(const DataSet &levelList, Session &session)
{
    session.AccessLevel = 0;
    session.rights = Rights();
    session.UserFIO.clear();
    if (levelList.rowCount() == 0)
        return true;
    // Only the row of exactly this name counts (no case folding, no trailing blank ignored).
    if (levelList.hasField(QStringLiteral("UserName"))
        && levelList.value(0, QStringLiteral("UserName")).toString() != session.UserName)
        return true;
    int value = 0;
    if (!readInteger(levelList, QStringLiteral("AccessLevel"), value))
        return false;
    session.AccessLevel = value;
    for (const auto &c : rightsBeforeName) {
        if (!readInteger(levelList, QString::fromLatin1(c.column), value))
            return false;
        session.rights.*(c.flag) = value != 0;
    }
    const QStringList nameColumns{QStringLiteral("RussFam"), QStringLiteral("RussName"), QStringLiteral("RussOtch")};
    for (const QString &column : nameColumns)
        if (!levelList.hasField(column))
            return false;
    QStringList parts;
    for (const QString &column : nameColumns) {
        const QVariant v = levelList.value(0, column);
        parts.append(v.isNull() ? QString() : v.toString());
    }
    session.UserFIO = UserFio::build(parts[0], parts[1], parts[2]);
    if (!readInteger(levelList, QStringLiteral("PlusDataTab"), value))
        return false;
    session.rights.PlusDataTab = value != 0;
    // The cash checks' rights exist only where their columns were added; absent means not granted.
    if (readInteger(levelList, QStringLiteral("LimitsRight"), value))
        session.rights.LimitsRight = value != 0;
    if (readInteger(levelList, QStringLiteral("OverrideRight"), value))
        session.rights.OverrideRight = value != 0;
    // Added by an upgrade: a record without the column has no such right.
    if (levelList.hasField(QStringLiteral("MatchRight"))) {
        if (!readInteger(levelList, QStringLiteral("MatchRight"), value))
            return false;
        session.rights.MatchRight = value != 0;
    }
    return true;
}
