/*
 * Saves an edited payment row. The cost-item code is parsed first. When the row is being allowed,
 * a cash check may ask the user to confirm a bank balance below its minimum. The UPDATE and log
 * text are then built from the row, and the data set is closed. The log record, the UPDATE and any
 * confirmed check are committed in one retried transaction. Finally the data set is reopened, from
 * its provider when given, and a day reload is requested.
 */
#include "PayRowSaver.h"

#include "CostItemCode.h"
#include "cashcheck/CashCheckStore.h"
#include "data/FormatFloat.h"
#include "data/Connection.h"
#include "data/RetriedTransaction.h"
#include "data/DataSet.h"
#include "data/SqlError.h"
#include "data/SqlText.h"
#include "shell/ErrorDisplay.h"
#include "shell/MessageService.h"
#include "shell/Session.h"
#include "shell/WorkLog.h"

PayRowSaver::PayRowSaver(Connection &connection, const Session &session, WorkLog &log, ReloadRequest requestReload)
    : m_connection(connection), m_session(session), m_log(log), m_requestReload(std::move(requestReload))
{
}

QString PayRowSaver::branchName(const QString &plantPrefix) const
{
    const int index = m_session.PlantPrefixList.indexOf(plantPrefix);
    if (index > 0 && index < m_plantNames.size())
        return m_plantNames.at(index);
    return QStringLiteral("???");
}

QString PayRowSaver::updateStatement(const QDateTime &now, int flags, const CostItemCode &code,
                                     const QString &plantPrefix, const QDate &payData, int npp) const
{
    // Sets status, post moment, the five levels from the code and the writer. The row is keyed by
    // PlantPrefix, PAY_DATA and NPP.
    return QStringLiteral("UPDATE daydata SET Flags = ") + QString::number(flags) + QStringLiteral(", PostMoment=")
           + SqlQuote(PostMomentText(now)) + QStringLiteral(", ") + code.levelList() + QStringLiteral(", LastWriter=")
           + SqlQuote(m_session.UserFIO) + QStringLiteral(" WHERE PlantPrefix=") + SqlQuote(plantPrefix)
           + QStringLiteral(" AND PAY_DATA=") + SqlQuote(SqlDateText(payData)) + QStringLiteral(" AND NPP=")
           + QString::number(npp);
}

QString PayRowSaver::logMessage(int flags, const QString &plantPrefix, const QDate &payData, int npp) const
{
    return (flags == 0 ? QStringLiteral("Разрешен ") : QStringLiteral("Запрещен ")) + QStringLiteral(" платеж филиала ")
           + branchName(plantPrefix) + QStringLiteral(" от ") + ShowDate(payData) + QStringLiteral(" №")
           + QString::number(npp);
}

bool PayRowSaver::ClientDataSetDayDataBeforePost(DataSet &dataSet, int row, const DataSet *provider)
{
    const auto code = CostItemCode::parse(dataSet.value(row, QStringLiteral("KindCode")).toString());
    // Rejected before the data set is touched, so the typed values stay for correction.
    if (!code) {
        Messages().error(invalidCodeMessage());
        return false;
    }
    const int flags = dataSet.value(row, QStringLiteral("Flags")).toInt();
    const int npp = dataSet.value(row, QStringLiteral("NPP")).toInt();
    const QString plantPrefix = dataSet.value(row, QStringLiteral("PlantPrefix")).toString().trimmed();
    const QDate payData = dataSet.value(row, QStringLiteral("PAY_DATA")).toDate();

    std::optional<AllowCheck> check;
    // Only allowing (Flags 0) can trigger a cash check. Forbidding never asks.
    if (flags == 0) {
        try {
            check = allowCheck(plantPrefix, payData, npp);
        } catch (const SqlError &e) {
            ErrorDisplay::show(e);
            return false;
        }
        // A declined question stops here, before anything is written.
        if (check && !check->confirmed)
            return false;
    }

    // Built while the row's values are still readable; the close below drops them.
    const QString update = updateStatement(QDateTime::currentDateTime(), flags, *code, plantPrefix, payData, npp);
    const QString message = logMessage(flags, plantPrefix, payData, npp);
    // Closing drops the pending edit; the reopen shows the row as stored.
    dataSet.close();
    try {
        // The record and the change commit together: a failed UPDATE leaves no record of it.
        RetriedTransaction::run(m_connection, [&] {
            m_log.WriteWorkLog(message, WorkLog::kindEdit(), payData, 0, plantPrefix);
            m_connection.execute(update);
            // The confirmed check is written in the same transaction, so it is stored only
            // together with the UPDATE.
            if (check)
                CashCheckStore::insertCheck(m_connection, check->projection, *check->projection.bank(check->bank),
                                            m_session.UserName, QDateTime::currentDateTime(), QString(),
                                            QStringLiteral("confirmed"));
        });
    } catch (const SqlError &e) {
        ErrorDisplay::show(e);
        return false;
    }
    try {
        // Each path can fail after the commit.
        if (provider)
            dataSet.openFrom(*provider);
        else
            dataSet.open();
    } catch (const SqlError &e) {
        // Stored all the same; the requested reload brings the rows back.
        ErrorDisplay::show(e);
    }
    // The reload is requested even when the reopen failed.
    if (m_requestReload)
        m_requestReload();
    return true;
}

std::optional<PayRowSaver::AllowCheck> PayRowSaver::allowCheck(const QString &plantPrefix, const QDate &payData, int npp)
{
    // A database without cash-check storage skips the check.
    if (!CashCheckStore::available(m_connection))
        return std::nullopt;
    const auto stored = m_connection.fetch(QStringLiteral("select Flags, BANK, Level1 from daydata where PlantPrefix=")
                                           + SqlQuote(plantPrefix) + QStringLiteral(" AND PAY_DATA=")
                                           + SqlQuote(SqlDateText(payData)) + QStringLiteral(" AND NPP=")
                                           + QString::number(npp));
    // Only a forbidden expense that becomes allowed changes what leaves the bank.
    if (stored.rows.isEmpty() || stored.rows[0].value(0).toInt() == 0 || stored.rows[0].value(2).toInt() == 1)
        return std::nullopt;
    QString bank = stored.rows[0].value(1).toString();
    // Trailing blanks are removed before the bank is looked up in the projection.
    while (bank.endsWith(QLatin1Char(' ')))
        bank.chop(1);
    const CashProjection before = CashCheckStore::loadBranch(m_connection, payData, plantPrefix);
    AllowCheck check;
    // The branch's day is recomputed with this payment's flags set to 0, under the limits in force
    // on that day.
    check.projection = before.withFlags(npp, 0, CashCheckStore::limitsOn(m_connection, payData));
    check.bank = bank;
    const BankProjection *b = check.projection.bank(bank);
    // Only a red end balance for that bank, under a limit not set to Ignore, is asked about.
    if (!b || b->status() != CashStatus::Red || b->limit.level == LimitLevel::Ignore)
        return std::nullopt;
    const QString money = FormatFloat(QStringLiteral("### ### ##0.00"), b->end()).trimmed();
    const QString minimum = FormatFloat(QStringLiteral("### ### ##0.00"), b->limit.minBalance).trimmed();
    // The question defaults to No. The check is returned either way, and the caller aborts when it
    // is not confirmed.
    check.confirmed = Messages().question(
        QStringLiteral("После разрешения платежа №") + QString::number(npp) + QStringLiteral(" остаток банка ")
            + (bank.isEmpty() ? QStringLiteral("(банк не указан)") : bank) + QStringLiteral(" на конец дня составит ")
            + money + QStringLiteral(", ниже минимума ") + minimum + QStringLiteral(".\n\nРазрешить платеж?"),
        QStringLiteral("Проверка остатков"), MessageService::Button::No);
    return check;
}
