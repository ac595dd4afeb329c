/*
 * Builds the event-log tab: a raised top panel holds the caption, the interval link, the branch
 * combo and the category combo, and below it a read-only grid shows the LogView's data set. Clicks
 * and combo choices go through ErrorDisplay::guard, change the view's state, and then call reload.
 * reload reopens the data set and updates the interval text and the category column. install makes
 * the tab only when the form has a data module, and registers SelectDay with the form's day
 * refreshers. Two flags keep reload from running inside itself: a reload asked for meanwhile is
 * run after the current one.
 */
#include "LogTab.h"

#include "GridColumnDefs.h"
#include "LinkLabel.h"
#include "ModalRunner.h"
#include "TFormBudgetInterval.h"
#include "TFormMain.h"
#include "TFormWait.h"
#include "components/ui/DataGrid.h"
#include "shell/ErrorDisplay.h"
#include "shell/LogView.h"

#include "components/ui/ShownText.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <memory>
#include <optional>

namespace {

QLabel *label(const QString &text, QWidget *parent, const QString &name = QString())
{
    auto *l = ShownText::plain(new QLabel(text, parent));
    l->setObjectName(name);
    return l;
}

} // namespace

LogTab::LogTab(TFormMain &form, QWidget *parent)
    : QWidget(parent), m_form(form),
      m_view(new LogView(&form.dataModule()->SQLConnection1(), this))
{
    setObjectName(QStringLiteral("LogTabContent"));

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("PanelLogTop"));
    top->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *caption = label(QStringLiteral("Журнал событий"), top, QStringLiteral("LabelLogCaption"));
    QFont big = caption->font();
    // The caption's font is three points larger than the one it inherits, e.g. 9 pt becomes 12 pt.
    big.setPointSize(big.pointSize() + 3);
    caption->setFont(big);

    m_interval = new LinkLabel(QStringLiteral("LabelLogInterval"), top);
    m_interval->setToolTip(QStringLiteral("Нажмите левой кнопкой мыши для выбора другого периода"));

    m_plant = new QComboBox(top);
    m_plant->setObjectName(QStringLiteral("ComboBoxLogPlant"));
    // With AdjustToMinimumContentsLengthWithIcon, the combo's width follows this 28-character
    // minimum rather than its longest branch name.
    m_plant->setMinimumContentsLength(28);
    m_plant->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_plant->setMaxVisibleItems(17);

    m_kindLabel = label(QStringLiteral("Категория:"), top, QStringLiteral("LabelLogKindLabel"));
    m_kind = new QComboBox(top);
    m_kind->setObjectName(QStringLiteral("ComboBoxLogKind"));
    m_kind->addItems(LogView::kindItems());
    m_kind->setCurrentIndex(0);
    // Shown only with ServiceFlag (the rights of the login).
    m_kindLabel->hide();
    m_kind->hide();

    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    row->addWidget(caption);
    row->addSpacing(12);
    row->addWidget(m_interval);
    row->addStretch(1);
    row->addWidget(label(QStringLiteral("Филиал:"), top));
    row->addWidget(m_plant);
    row->addSpacing(12);
    row->addWidget(m_kindLabel);
    row->addWidget(m_kind);

    m_grid = new DataGrid(QStringLiteral("DBGridEhLog"), this);
    m_grid->setRowLines(2);
    m_grid->setReadOnly(true);
    // The grid is bound to the view's data set before the columns are set from the view's column
    // list.
    m_grid->setDataSet(m_view->SQLClientDataSetLogRead());
    GridColumnDefs::setColumns(*m_grid, m_view->columns());
    GridColumnDefs::hintFullText(*m_grid, {QStringLiteral("Message")});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(m_grid, 1);

    // Each handler runs inside ErrorDisplay::guard; that guard is the caller that the handlers'
    // errors go to.
    connect(m_interval, &LinkLabel::clicked, this, [this] { ErrorDisplay::guard([this] { LabelLogIntervalClick(); }); });
    // Filling the combos at login sends no signal; only the user's choice does.
    connect(m_plant, &QComboBox::activated, this, [this] { ErrorDisplay::guard([this] { ComboBoxLogPlantChange(); }); });
    connect(m_kind, &QComboBox::activated, this, [this] { ErrorDisplay::guard([this] { ComboBoxLogKindChange(); }); });
}

LogTab *LogTab::install(TFormMain &form)
{
    // Without a data module there is no connection for LogView, so no tab is made and null is
    // returned.
    if (!form.dataModule())
        return nullptr;
    auto *tab = new LogTab(form);
    form.installTabContent(QStringLiteral("TabSheetLog"), tab);
    // The refresher captures the tab's raw pointer and is registered under the LogView refresh
    // kind.
    form.dayRefreshers().add(DaySelection::Refresh::LogView, [tab] { tab->SelectDay(); });
    return tab;
}

void LogTab::showViewState()
{
    m_interval->setText(m_view->intervalLabel());
    m_grid->setColumnVisible(QStringLiteral("MessKind"), m_view->categoryColumnVisible());
}

void LogTab::RefreshLogView()
{
    // The scope guard updates the interval label and the category column even when RefreshLogView
    // throws.
    auto show = qScopeGuard([this] { showViewState(); });
    m_view->RefreshLogView();
}

void LogTab::reload(bool withWait)
{
    // A call made while a reload runs only marks one more pass, which the outer call then runs.
    if (m_loading) {
        m_reloadAgain = true;
        return;
    }
    m_loading = true;
    // The guard clears both flags on every exit, including a throw. A failed reload therefore
    // leaves no pending pass, and the next call starts afresh.
    auto done = qScopeGuard([this] {
        m_loading = false;
        m_reloadAgain = false;
    });
    // The wait scope is made only when asked for; it spans every pass and is destroyed when reload
    // returns.
    std::optional<TFormWait::Scope> wait;
    if (withWait)
        wait.emplace();
    // Each pass clears the flag first, so any requests that arrive during RefreshLogView cause
    // exactly one more pass. Several requests during one pass collapse into that single pass.
    do {
        m_reloadAgain = false;
        RefreshLogView();
    } while (m_reloadAgain);
}

void LogTab::SelectDay()
{
    m_view->state().resetToDay(m_form.session().CurrentDay);
    reload(false);
}

void LogTab::LabelLogIntervalClick()
{
    // The dialog made at start-up is reused. When none exists, a temporary one is parented to this
    // window and deleted on return through the unique_ptr.
    TFormBudgetInterval *dialog = TFormBudgetInterval::instance();
    std::unique_ptr<TFormBudgetInterval> own;
    if (!dialog) {
        own = std::make_unique<TFormBudgetInterval>(window());
        dialog = own.get();
    }
    const LogViewState &state = m_view->state();
    // The dialog is loaded from this view's state each time, because other views share it and may
    // have left their own days in it.
    dialog->setInterval(state.LogIntervalStart, state.LogIntervalStop);
    dialog->setWindowTitle(LogView::intervalDialogCaption());
    // Cancelling leaves both the view's interval and the grid as they were.
    if (ModalRunner::exec(*dialog) != QDialog::Accepted)
        return;
    // The view takes both calendars' dates and then reloads without the wait window.
    m_view->setInterval(dialog->startDate(), dialog->stopDate());
    reload(false);
}

void LogTab::ComboBoxLogPlantChange()
{
    // The combo index is resolved through the session's prefix list; a false return ends the
    // handler with no reload.
    if (!m_view->setPlantFromIndex(m_plant->currentIndex(), m_form.session().PlantPrefixList))
        return;
    const QDate day = m_form.session().CurrentDay;
    // Example: if CurrentDay is invalid or exactly 2000-01-01, the handler returns here, and the
    // branch stays stored only in the view.
    if (!m_form.dataModule() || !day.isValid() || day <= QDate(2000, 1, 1))
        return;
    try {
        reload(true);
    } catch (const std::exception &) {
        // The branch filter's reload fails quietly; the grid shows what it has.
    }
}

void LogTab::ComboBoxLogKindChange()
{
    // The category is passed by the combo's text, not by its index.
    m_view->setKindFromCombo(m_kind->currentText());
    // Before the first day there is no interval to show.
    if (!m_view->state().LogIntervalStart.isValid())
        return;
    reload(true);
}
