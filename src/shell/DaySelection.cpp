/*
 * Applies a chosen day or branch to the session and the day data, resets the other views' periods
 * and sort orders to that day, and derives from the session's rights which views refresh
 * afterwards.
 */
#include "DaySelection.h"

#include "DayViewState.h"
#include "Session.h"
#include "data/DayData.h"
#include "data/SqlError.h"
#include "data/SqlText.h"

DaySelection::DaySelection(Session &session, DayData &dayData, DayViewState &views)
    : m_session(session), m_dayData(dayData), m_views(views)
{
}

void DaySelection::select(const QDate &day, const QDate &today)
{
    // Set when the day is chosen, and not re-evaluated later; autoRefreshDue reads this flag.
    m_session.CurrentDayIsToday = day == today;
    m_session.CurrentDay = day;
    // If LoadDay throws, resetViews is skipped, so the views keep their old periods while
    // CurrentDay already holds the new day.
    reloadDay();
    resetViews(m_views, day);
    if (CountSalesDays)
        m_views.SalesDayCount = CountSalesDays(m_views.SalesIntervalStart, m_views.SalesIntervalStop);
}

QVector<DaySelection::Refresh> DaySelection::refreshPlan(const Session &session)
{
    QVector<Refresh> plan;
    if (session.rights.MoneyMoveTab)
        plan.append(Refresh::MoneyMove);
    if (session.rights.BudgetTab)
        plan.append(Refresh::Budget);
    if (session.rights.SalesReportTab)
        plan.append(Refresh::SalesMode);
    // Where the server enforces the rights, a hidden view is not read: the server would refuse it.
    if (!session.ServerRules || session.rights.LogTab)
        plan.append(Refresh::LogView);
    plan.append(Refresh::StartMoneyPivot);
    // Bank views need an access level above 0 in every case.
    if (session.AccessLevel > 0
        && (!session.ServerRules || session.rights.BankDataTab || session.rights.BankBalansTab))
        plan.append(Refresh::BankViews);
    if (session.rights.CashReportTab)
        plan.append(Refresh::CashReport);
    return plan;
}

void DaySelection::resetViews(DayViewState &views, const QDate &day)
{
    views.BudgetPeriodStart = day;
    views.BudgetPeriodEnd = day;
    views.SalesIntervalStart = QDate(day.year(), day.month(), 1);
    views.SalesIntervalStop = day;
    views.PlantSortField = QStringLiteral("ShipCount");
    views.SvodSortField = QStringLiteral("PLANT_NAME");
    views.SalesSortOrder = QStringLiteral("DESC");
    // Example: 14 March gives an interval from 1 March to 14 March and a count of 14.
    // CountSalesDays, when it is set, then replaces this count.
    views.SalesDayCount = int(views.SalesIntervalStart.daysTo(views.SalesIntervalStop)) + 1;
    views.CashPeriodStart = day;
    views.CashPeriodEnd = day;
}

QString DaySelection::dayCaption(const QDate &day)
{
    return QStringLiteral("на ") + ShowDate(day);
}

bool DaySelection::choosePlant(int index)
{
    // Rejects indexes outside PlantPrefixList, such as the -1 of an empty combo.
    if (index < 0 || index >= m_session.PlantPrefixList.size())
        return false;
    m_session.CurrentPlantPrefix = m_session.PlantPrefixList.at(index);
    return true;
}

void DaySelection::setShowForbidden(bool on)
{
    m_session.ShowForbidden = on;
}

bool DaySelection::reloadAllowed() const
{
    // Strictly after 1 January 2000, so that day itself does not allow a reload.
    return m_session.CurrentDay.isValid() && m_session.CurrentDay > QDate(2000, 1, 1);
}

void DaySelection::reloadDay()
{
    m_dayData.setShowForbidden(m_session.ShowForbidden);
    m_dayData.LoadDay(m_session.CurrentDay, m_session.CurrentPlantPrefix);
}

bool DaySelection::reloadQuietly()
{
    // Only SqlError is swallowed; any other exception still reaches the caller.
    try {
        reloadDay();
        return true;
    } catch (const SqlError &) {
        return false;
    }
}
