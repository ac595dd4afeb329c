#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <functional>
#include <optional>

#include "cashcheck/CashProjection.h"

class Connection;
class CostItemCode;
class DataSet;
class WorkLog;
struct Session;

// Saving an edited payment row (cost item code and status) of either payment grid: the code is
// checked, the change is logged and written with one UPDATE, and the day is reloaded.
class PayRowSaver
{
public:
    // Asks the main window for a reload of the day (it sets ReloadRequestTime).
    using ReloadRequest = std::function<void()>;

    PayRowSaver(Connection &connection, const Session &session, WorkLog &log, ReloadRequest requestReload);

    // Items of ComboBoxPlantName, index for index beside Session::PlantPrefixList.
    void setPlantNames(const QStringList &names) { m_plantNames = names; }

    // ClientDataSetDayDataBeforePost for `row` of `dataSet` (the expense or the income client data
    // set; `provider` is the SQL data set it is fed from, or null for a data set with its own
    // statement). A malformed code shows "Статья затрат указана неверно." and changes nothing (the
    // typed values stay). Otherwise the data set is closed, the log record and the UPDATE are
    // committed together, the data set is reopened and a reload is requested. A database error goes
    // to the application's error display; then nothing is stored and the data set stays closed
    // until the next reload. True when saved.
    bool ClientDataSetDayDataBeforePost(DataSet &dataSet, int row, const DataSet *provider = nullptr);

    static QString invalidCodeMessage() { return QStringLiteral("Статья затрат указана неверно."); }

    // The UPDATE of one row.
    QString updateStatement(const QDateTime &now, int flags, const CostItemCode &code, const QString &plantPrefix,
                            const QDate &payData, int npp) const;
    // The log text: "Разрешен " or "Запрещен ", " платеж филиала ", branch name (or "???"), ...
    QString logMessage(int flags, const QString &plantPrefix, const QDate &payData, int npp) const;

private:
    // Allowing a forbidden payment where the database keeps cash checks: a red result for its bank
    // is asked about first, and a confirmed one recorded with the change.
    struct AllowCheck {
        CashProjection projection; // with the payment allowed
        QString bank;
        bool confirmed = false;
    };
    std::optional<AllowCheck> allowCheck(const QString &plantPrefix, const QDate &payData, int npp);

    QString branchName(const QString &plantPrefix) const;

    Connection &m_connection;
    const Session &m_session;
    WorkLog &m_log;
    ReloadRequest m_requestReload;
    QStringList m_plantNames;
};
