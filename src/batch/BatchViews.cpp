/*
 * Maps each exported view id to a loader that builds the view's own logic object on the session's
 * connection, feeds it the period and branch from Params, reloads it and appends one or more Grid
 * entries holding the data set, the column definitions and the titles. The entries() table is the
 * single source of views: all() copies its Info parts once, find() looks one up by id, allowed()
 * reads the right through the member pointer, and load() runs the matching loader. Every object a
 * loader creates passes through own(), so the returned Loaded keeps it alive while its grids are
 * read.
 */
#include "BatchViews.h"

#include "BatchError.h"
#include "BatchSession.h"
#include "bank/BalansChangeView.h"
#include "bank/BankLinesView.h"
#include "budget/BudMonthCalc.h"
#include "budget/BudMonthView.h"
#include "budget/BudgetView.h"
#include "cash/CashReport.h"
#include "data/DataSet.h"
#include "data/DayData.h"
#include "data/FormatFloat.h"
#include "register/CostItemCode.h"
#include "register/MoneyMove.h"
#include "register/PayRowDisplay.h"
#include "register/StartMoneyPivot.h"
#include "sales/SalesReport.h"
#include "sales/SalesViews.h"
#include "shell/DayViewState.h"
#include "shell/LogView.h"
#include "shell/MainTabs.h"

namespace {

// The pivot's bank columns are not narrowed: a file has no screen.
constexpr int WideScreen = 1280;

// Title suffix used by the day views: the word before the date, then the date with a two-digit
// day, a two-digit month and a four-digit year, dot-separated.
QString dayText(const QDate &day)
{
    return QStringLiteral("за ") + day.toString(QStringLiteral("dd.MM.yyyy"));
}

// The OKPO of the chosen branch; a branch without one cannot narrow a view by OKPO.
QString branchOkpo(const BatchSession &s, const BatchViews::Params &p)
{
    // value() gives an empty string for an index outside the list, so such an index ends in the
    // same error as a branch with a blank OKPO.
    const QString okpo = s.session().PlantOkpoList.value(p.branchIndex).trimmed();
    if (okpo.isEmpty())
        throw BatchError(BatchError::Usage, QStringLiteral("У филиала %1 не указан код ОКПО.").arg(p.branch));
    return okpo;
}

// Hands the object to loaded.owners and returns the same pointer, so the loader can keep using it.
// T must convert to QObject*, since owners holds unique_ptr<QObject>; the object is destroyed with
// the Loaded value.
template <typename T>
T *own(BatchViews::Loaded &loaded, T *object)
{
    loaded.owners.emplace_back(object);
    return object;
}

void startBalances(BatchViews::Loaded &out, BatchSession &s, const BatchViews::Params &p)
{
    auto *pivot = own(out, new StartMoneyPivot(&s.connection()));
    // Text is measured as seven units per character, so a ten-character caption counts as 70
    // against the width of 1280.
    pivot->BuildStartMoneyPivot(p.day, WideScreen, [](const QString &text) { return int(text.size()) * 7; },
                                s.session().settings.StdPlantName);
    // The tab's plain caption serves both as the title's prefix and as the grid's caption field.
    const QString caption = MainTabs::plainCaption(QStringLiteral("TabSheetStartMoney"));
    out.grids.append({QStringLiteral("DBGridEhStartMoney"), pivot->SQLClientDataSetStartMoney(),
                      pivot->layout().columns, caption + QLatin1Char(' ') + dayText(p.day), caption});
}

void dayMovement(BatchViews::Loaded &out, BatchSession &s, const BatchViews::Params &p)
{
    auto *move = own(out, new MoneyMove(&s.connection()));
    move->RefreshMoneyMove(p.day);
    const QString caption = MainTabs::plainCaption(QStringLiteral("TabSheetMoneyMove"));
    out.grids.append({QStringLiteral("DBGridEhMoneyMove"), move->SQLClientDataSetPayIncome(),
                      MoneyMove::columns(s.session().settings.StdPlantName), caption + QLatin1Char(' ') + dayText(p.day),
                      caption});
}

void dayDetails(BatchViews::Loaded &out, BatchSession &s, const BatchViews::Params &p)
{
    auto *day = own(out, new DayData(s.connection()));
    CostItemCode::attachKindCode(*day);
    day->LoadDay(p.day, p.branch);
    // With no branch the title is just the day text; with branch K1 it is "K1 " followed by the
    // day text.
    const QString what = (p.branch.isEmpty() ? QString() : p.branch + QLatin1Char(' ')) + dayText(p.day);
    out.grids.append({QStringLiteral("DBGridEh1"), day->ClientDataSetDayData(), PayRowDisplay::gridColumns(true),
                      QStringLiteral("Расходы ") + what});
    // The income grid is exported only under the PlusDataTab right, so without it the view yields
    // a single grid.
    if (s.session().rights.PlusDataTab)
        out.grids.append({QStringLiteral("DBGridEhDayIncome"), day->ClientDataSetDayIncome(),
                          PayRowDisplay::gridColumns(false), QStringLiteral("Поступления ") + what});
}

void bankLines(BatchViews::Loaded &out, BatchSession &s, const BatchViews::Params &p)
{
    auto *view = own(out, new BankLinesView(&s.connection()));
    view->state().BankPeriodStart = p.from;
    view->state().BankPeriodEnd = p.to;
    // The selector's branch filter is the branch's OKPO.
    if (p.branchIndex > 0)
        view->state().BankOkpoFilter = branchOkpo(s, p);
    view->ButBankReloadClick();
    out.grids.append({QStringLiteral("DBGridEhBankPayRep"), view->dataSet(), BankLinesView::gridLayout().columns,
                      view->caption()});
}

void balanceChange(BatchViews::Loaded &out, BatchSession &s, const BatchViews::Params &p)
{
    auto *view = own(out, new BalansChangeView(&s.connection(), s.session()));
    view->BalansDate = p.day;
    view->OrderByAccount = true;
    // The holder combo lists the holders by OKPO; the branch is the holder of its OKPO.
    if (p.branchIndex > 0) {
        // indexOf gives -1 when the OKPO is missing from the holder list. Index 0 is refused as
        // well, so only a holder at position 1 or later narrows the view.
        const int holder = s.session().BalansHolderOkpoList.indexOf(branchOkpo(s, p));
        if (holder <= 0)
            throw BatchError(BatchError::Usage,
                             QStringLiteral("У филиала %1 нет счетов в списке владельцев счетов.").arg(p.branch));
        view->ComboBoxBankBalansHolderChange(holder);
    }
    view->ReloadBalansChange();
    out.grids.append({QStringLiteral("DBGridEhBalansChange"), view->dataSet(), BalansChangeView::gridLayout().columns,
                      view->printTitle()});
}

void budget(BatchViews::Loaded &out, BatchSession &s, const BatchViews::Params &p)
{
    auto *view = own(out, new BudgetView(&s.connection(), s.session()));
    view->BudgetPeriodStart = p.from;
    view->BudgetPeriodEnd = p.to;
    // The budget takes the branch index itself, 0 included, and fills both data sets in one
    // reload.
    view->ReloadBudget(p.branchIndex);
    const QString title = QStringLiteral("Расшифровка доходов и расходов по статьям затрат ") + view->intervalText();
    // Two grids under one title: the Plus data set with gridColumns(true) first, then the other
    // with gridColumns(false).
    out.grids.append({QStringLiteral("DBGridEhBudgetPlus"), view->SQLClientDataSetBudgetPlus(),
                      BudgetView::gridColumns(true), title});
    out.grids.append({QStringLiteral("DBGridEhBudget"), view->SQLClientDataSetBudget(), BudgetView::gridColumns(false),
                      title});
}

void cashReport(BatchViews::Loaded &out, BatchSession &s, const BatchViews::Params &p)
{
    auto state = std::make_shared<DayViewState>();
    // Loaded declares state before owners, so members are destroyed in reverse and the state
    // outlives the report that holds a reference to it.
    out.state = state;
    auto *report = own(out, new CashReport(&s.connection(), s.session(), *state));
    report->setPlantIndex(p.branchIndex);
    report->setInterval(p.from, p.to);
    report->ReloadCashReport();
    // Start from the class's default columns and copy visibility from the report's own columns,
    // matched by field. A field the report does not know (columnIndex below zero) keeps its
    // default visibility.
    QVector<GridColumnDef> columns = CashReport::gridColumns();
    for (GridColumnDef &c : columns) {
        const int i = report->columnIndex(c.field);
        if (i >= 0)
            c.visible = report->columns().at(i).visible;
    }
    out.grids.append({QStringLiteral("DBGridEhCashReport"), report->SQLClientDataSetCashReport(), columns,
                      report->caption()});
}

void paymentCalendar(BatchViews::Loaded &out, BatchSession &s, const BatchViews::Params &p)
{
    auto *view = own(out, new BudMonthView(&s.connection()));
    // The choice takes a zero-based month and the year as text: a day in March passes 2 and the
    // year's digits.
    const auto choice = BudMonthCalc::ReadBudMonthChoice(s.session().PlantPrefixList, p.branchIndex,
                                                         p.day.month() - 1, QString::number(p.day.year()));
    view->LoadBudMonthView(choice.P, choice.Y, choice.M, 5, true, true);
    out.grids.append({QStringLiteral("DBGridEhBudMonth"), view->dataSet(), BudMonthView::gridColumns(),
                      QStringLiteral("Платежный календарь за ") + p.day.toString(QStringLiteral("MM.yyyy"))});
}

// Shared by the three sales views. The interval, mode and branch prefix are set before
// recompute(), which is what fills the data sets. The fresh DayViewState replaces any earlier one
// in out.state, which is sound only because each loader calls this once.
SalesViews *salesViews(BatchViews::Loaded &out, BatchSession &s, const BatchViews::Params &p, int mode)
{
    auto state = std::make_shared<DayViewState>();
    out.state = state;
    auto *views = own(out, new SalesViews(&s.connection(), s.session(), *state));
    views->setInterval(p.from, p.to);
    views->SalesViewMode = mode;
    views->SalesPlantPrefix = p.branch;
    views->recompute();
    return views;
}

void salesSummary(BatchViews::Loaded &out, BatchSession &s, const BatchViews::Params &p)
{
    SalesViews *views = salesViews(out, s, p, SalesViews::Svod);
    out.grids.append({QStringLiteral("DBGridEhSalesSvod"), views->SQLClientDataSetSalesSvod(), SalesViews::svodColumns(),
                      QStringLiteral("Продажи ") + views->intervalLabel()});
}

void salesCustomers(BatchViews::Loaded &out, BatchSession &s, const BatchViews::Params &p)
{
    SalesViews *views = salesViews(out, s, p, SalesViews::Plant);
    // The view requires a branch, so p.branch is never empty here and the title reads "Продажи",
    // the branch, then the interval label.
    out.grids.append({QStringLiteral("DBGridEhSalesPlant"), views->ClientDataSetSalesPlant(),
                      SalesViews::plantColumns(), QStringLiteral("Продажи ") + p.branch + QLatin1Char(' ') + views->intervalLabel()});
}

void salesPerDay(BatchViews::Loaded &out, BatchSession &s, const BatchViews::Params &p)
{
    SalesViews *views = salesViews(out, s, p, SalesViews::Month);
    out.grids.append({QStringLiteral("DBGridEh3"), views->report().SQLClientDataSetSalesMonth(),
                      SalesViews::monthColumns(), views->report().salesTargetCaption()});
}

void eventLog(BatchViews::Loaded &out, BatchSession &s, const BatchViews::Params &p)
{
    auto *view = own(out, new LogView(&s.connection()));
    // The state is reset to the first day before the interval is set. Without this order the reset
    // would overwrite the interval.
    view->state().resetToDay(p.from);
    view->setInterval(p.from, p.to);
    // Without the service right the log shows the edits only, as the tab does.
    if (s.session().rights.ServiceFlag)
        view->setKindFromCombo(QStringLiteral("Все"));
    // The plant is chosen by the branch index through the session's prefix list, index 0 included.
    view->setPlantFromIndex(p.branchIndex, s.session().PlantPrefixList);
    view->RefreshLogView();
    out.grids.append({QStringLiteral("DBGridEhLog"), view->SQLClientDataSetLogRead(), view->columns(),
                      QStringLiteral("Журнал работы ") + view->intervalLabel()});
}

using Loader = void (*)(BatchViews::Loaded &, BatchSession &, const BatchViews::Params &);

struct Entry {
    BatchViews::Info info;
    Loader loader;
};

// Built once on first use. Its order is the order of all() and therefore of every listing. Ids
// must be unique, because load() runs every entry whose id matches. Both budget and
// payment-calendar require the BudgetTab right.
const QVector<Entry> &entries()
{
    using P = BatchViews::Period;
    using B = BatchViews::Branch;
    static const QVector<Entry> list{
        {{QStringLiteral("start-balances"), QStringLiteral("остатки на начало дня"), P::Day, &Rights::StartMoneyTab, B::None}, startBalances},
        {{QStringLiteral("day-movement"), QStringLiteral("движение за день"), P::Day, &Rights::MoneyMoveTab, B::None}, dayMovement},
        {{QStringLiteral("day-details"), QStringLiteral("подробности дня (расходы, поступления)"), P::Day, &Rights::PayDataTab, B::Optional}, dayDetails},
        {{QStringLiteral("bank-lines"), QStringLiteral("банковские выписки"), P::Interval, &Rights::BankDataTab, B::Optional}, bankLines},
        {{QStringLiteral("balance-change"), QStringLiteral("изменения баланса"), P::Day, &Rights::BankBalansTab, B::Optional}, balanceChange},
        {{QStringLiteral("budget"), QStringLiteral("бюджет по статьям затрат"), P::Interval, &Rights::BudgetTab, B::Optional}, budget},
        {{QStringLiteral("cash-report"), QStringLiteral("отчет по кассе"), P::Interval, &Rights::CashReportTab, B::Optional}, cashReport},
        {{QStringLiteral("payment-calendar"), QStringLiteral("платежный календарь месяца дня"), P::Day, &Rights::BudgetTab, B::Optional}, paymentCalendar},
        {{QStringLiteral("sales-summary"), QStringLiteral("продажи: свод по филиалам"), P::Interval, &Rights::SalesReportTab, B::None}, salesSummary},
        {{QStringLiteral("sales-customers"), QStringLiteral("продажи: покупатели филиала"), P::Interval, &Rights::SalesReportTab, B::Required}, salesCustomers},
        {{QStringLiteral("sales-per-day"), QStringLiteral("продажи по дням"), P::Interval, &Rights::SalesReportTab, B::None}, salesPerDay},
        {{QStringLiteral("event-log"), QStringLiteral("журнал работы"), P::Interval, &Rights::LogTab, B::Optional}, eventLog},
    };
    return list;
}

} // namespace

// The copy is static, so the references returned here and the pointers from find() stay valid for
// the rest of the program.
const QVector<BatchViews::Info> &BatchViews::all()
{
    static const QVector<Info> list = [] {
        QVector<Info> out;
        for (const Entry &e : entries())
            out.append(e.info);
        return out;
    }();
    return list;
}

// Linear search by exact, case-sensitive id; an unknown id gives nullptr.
const BatchViews::Info *BatchViews::find(const QString &id)
{
    for (const Info &info : all())
        if (info.id == id)
            return &info;
    return nullptr;
}

bool BatchViews::allowed(const Info &info, const Session &session)
{
    // Reads the bool member of Rights that the entry points to, the same member the view's tab
    // checks.
    return session.rights.*(info.right);
}

// Matches by id rather than by address, so a copied Info works too. An id with no entry returns a
// Loaded with no grids and no owners, and nothing is thrown.
BatchViews::Loaded BatchViews::load(const Info &info, BatchSession &session, const Params &params)
{
    Loaded loaded;
    for (const Entry &e : entries())
        if (e.info.id == info.id)
            e.loader(loaded, session, params);
    return loaded;
}
