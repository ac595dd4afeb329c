#pragma once

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>

class DayData;
struct DayViewState;
struct Session;

// Choosing the day and the branch on show: the day selection (after its dialog), the branch
// choice and the forbidden switch of the payment page, and the day reloads they cause.
class DaySelection
{
public:
    // The views a day selection refreshes, in the order it refreshes them.
    enum class Refresh { MoneyMove, Budget, SalesMode, LogView, StartMoneyPivot, BankViews, CashReport };

    DaySelection(Session &session, DayData &dayData, DayViewState &views);

    // Counts the sales days of an interval; while unset, SalesDayCount stays the calendar count.
    std::function<int(const QDate &start, const QDate &stop)> CountSalesDays;

    // A day chosen in the date dialog: sets CurrentDay and CurrentDayIsToday, loads the day for
    // CurrentPlantPrefix and moves the other views' state to it; the views themselves refresh
    // afterwards (DayRefreshRegistry::runPlan). Database errors go to the caller; the views'
    // state stays as it was then.
    void select(const QDate &day, const QDate &today);

    // The views refreshed after a day selection with the session's rights.
    static QVector<Refresh> refreshPlan(const Session &session);
    // Step of the day selection that moves the other views to `day`.
    static void resetViews(DayViewState &views, const QDate &day);
    // "на " and the day, for LabelCurDateStart, LabelCurDateDay and LabelCurrentDay.
    static QString dayCaption(const QDate &day);

    // The branch at `index` of the branch combo becomes CurrentPlantPrefix; false (nothing changes)
    // when the index is outside PlantPrefixList.
    bool choosePlant(int index);
    // "Включая запрещенные".
    void setShowForbidden(bool on);
    // Branch and switch changes reload only once a day after 1 January 2000 has been chosen.
    bool reloadAllowed() const;
    // Loads CurrentDay for CurrentPlantPrefix; errors go to the caller.
    void reloadDay();
    // The same with the error swallowed (branch change, switch, requested reload); false on error.
    bool reloadQuietly();

private:
    Session &m_session;
    DayData &m_dayData;
    DayViewState &m_views;
};
