/*
 * Shows the budget view as a top panel above two grids. The panel holds a caption, a clickable
 * interval label and a branch combo; the income and expense grids are bound to the BudgetView's
 * sets. The panel's children are placed by hand whenever it resizes. Choosing a branch or a new
 * interval reloads the view under a wait window, and SelectDay reloads it for the form's current
 * day. m_loading makes each of these return at once while a reload runs. A right-click menu shows
 * or hides either grid, and while both are shown the income grid keeps half the height below the
 * panel.
 */
#include "BudgetTab.h"

#include "budget/BudgetView.h"
#include "components/ui/DataGrid.h"
#include "data/ComputationGuard.h"
#include "data/DataSet.h"
#include "shell/ErrorDisplay.h"
#include "shell/ui/GridColumnDefs.h"
#include "shell/ui/LinkLabel.h"
#include "shell/ui/ModalRunner.h"
#include "shell/ui/TFormBudgetInterval.h"
#include "shell/ui/TFormMain.h"
#include "shell/ui/TFormWait.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <memory>

namespace {

const QColor Navy(0x00, 0x00, 0x80);

QFont makeFont(const QString &family, int pixels, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

} // namespace

BudgetTab::BudgetTab(TFormMain &form, QWidget *parent)
    : QWidget(parent), m_form(form),
      m_view(new BudgetView(&form.dataModule()->SQLConnection1(), form.session(), this))
{
    setObjectName(QStringLiteral("BudgetTabContent"));

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("PanelBudgetTop"));
    m_caption = new QLabel(QStringLiteral("Расшифровка доходов и расходов по статьям затрат"), m_panel);
    m_caption->setObjectName(QStringLiteral("LabelBudgetCaption"));
    m_caption->setFont(makeFont(QStringLiteral("Times New Roman"), 21, false));
    QPalette pal = m_caption->palette();
    pal.setColor(QPalette::WindowText, Navy);
    m_caption->setPalette(pal);
    // Sized now so its height can count in the panel height below.
    m_caption->adjustSize();

    m_interval = new LinkLabel(QStringLiteral("LabelBudgetInterval"), m_panel);
    m_interval->setTextFormat(Qt::PlainText);
    m_interval->setToolTip(QStringLiteral("Нажмите левой кнопкой мыши для выбора другого периода"));

    m_combo = new QComboBox(m_panel);
    m_combo->setObjectName(QStringLiteral("ComboBoxBudgetTarget"));
    m_combo->setFont(makeFont(QStringLiteral("Courier New"), 19, true));
    QPalette cpal = m_combo->palette();
    cpal.setColor(QPalette::Text, Navy);
    cpal.setColor(QPalette::ButtonText, Navy);
    m_combo->setPalette(cpal);
    m_combo->setMaxVisibleItems(17);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(40);
    // Resized to its size hint so its height is known before any layout runs.
    m_combo->resize(m_combo->sizeHint());
    const int rowHeight = qMax(m_caption->height(), m_interval->sizeHint().height());
    // Panel height is 6 above, the taller of caption and interval, 4 between, the combo, and 6
    // below, matching PanelBudgetTopResize. For example, a 24 px row and a 30 px combo give 70.
    m_panel->setFixedHeight(6 + rowHeight + 4 + m_combo->height() + 6);
    // The panel's resize events go through eventFilter to PanelBudgetTopResize, which places its
    // children by hand.
    m_panel->installEventFilter(this);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenuShowPlusMinus"));
    m_showPlus = m_popup->addAction(QStringLiteral("Показывать доходы"));
    m_showPlus->setObjectName(QStringLiteral("CmdShowPlus"));
    m_showMinus = m_popup->addAction(QStringLiteral("Показать расходы"));
    m_showMinus->setObjectName(QStringLiteral("CmdShowMinus"));
    for (QAction *a : {m_showPlus, m_showMinus}) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    // Both actions run the same handler, which reads both check states rather than the triggered
    // item.
    connect(m_popup, &QMenu::triggered, this, &BudgetTab::OnCmdShowPlusMinus);

    m_income = makeGrid(QStringLiteral("DBGridEhBudgetPlus"), true);
    m_expense = makeGrid(QStringLiteral("DBGridEhBudget"), false);
    // Red rows stay red when selected; other rows take the grid's navy, and white when selected.
    m_expense->setTextColor(Navy);
    m_expense->setFontColorHandler([this](int row, const QString &) {
        return BudgetView::factAbovePlan(*m_view->SQLClientDataSetBudget(), row) ? QColor(Qt::red) : QColor();
    });

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_panel);
    box->addWidget(m_income);
    // Only the expense grid stretches; the income grid gets its height from resizeEvent or from
    // the menu handler.
    box->addWidget(m_expense, 1);

    connect(m_combo, &QComboBox::activated, this, [this] { ErrorDisplay::guard([this] { ComboBoxBudgetTargetChange(); }); });
    connect(m_interval, &LinkLabel::clicked, this, [this] { ErrorDisplay::guard([this] { LabelBudgetIntervalClick(); }); });
}

DataGrid *BudgetTab::makeGrid(const QString &name, bool income)
{
    auto *grid = new DataGrid(name, this);
    for (const GridColumnDef &def : BudgetView::gridColumns(income)) {
        GridColumn column = GridColumnDefs::toColumn(def);
        // Only the code column gets its own colour and font.
        if (def.field == QLatin1String("KindCode")) {
            column.textColor = Navy;
            column.font = makeFont(QStringLiteral("Courier New"), 13, true);
        }
        grid->addColumn(column);
    }
    // Both grids are read-only and share the one popup menu.
    grid->setReadOnly(true);
    grid->setFooterColors(QColor(Qt::yellow), Navy);
    grid->setHint(QStringLiteral("Показать / скрыть - правая кнопка мыши"));
    grid->setPopupMenu(m_popup);
    grid->setDataSet(income ? m_view->SQLClientDataSetBudgetPlus() : m_view->SQLClientDataSetBudget());
    return grid;
}

void BudgetTab::PanelBudgetTopResize()
{
    m_caption->adjustSize();
    m_interval->adjustSize();
    const int w = m_panel->width();
    // Half the width left over after the caption and interval goes on each side. For example, an
    // 800 px panel with a 500 px caption and a 200 px interval puts the caption at x 50 and the
    // interval 20 px past its end, at x 570.
    const int free = (w - m_caption->width() - m_interval->width()) / 2;
    m_caption->move(free, 6);
    // The interval is centred vertically on the caption.
    m_interval->move(free + m_caption->width() + 20, 6 + (m_caption->height() - m_interval->height()) / 2);
    m_combo->move((w - m_combo->width()) / 2, 6 + qMax(m_caption->height(), m_interval->height()) + 4);
}

void BudgetTab::TabSheetBudgetResize()
{
    // Acts only when both grids are shown, giving the income grid half the height below the panel.
    if (m_income->isVisible() && m_expense->isVisible() && !m_income->isHidden() && !m_expense->isHidden())
        m_income->setFixedHeight((height() - m_panel->height()) / 2);
}

void BudgetTab::OnCmdShowPlusMinus(QAction *item)
{
    Q_UNUSED(item);
    const bool plus = m_showPlus->isChecked();
    const bool minus = m_showMinus->isChecked();
    if (!plus && !minus)
        return; // the grids stay as they were
    m_income->setVisible(plus);
    m_expense->setVisible(minus);
    // With both shown, the income grid gets a fixed half again. With only income, its height
    // limits are lifted and it takes the stretch. With only expenses, the income grid is hidden
    // and the expense grid keeps its stretch.
    if (plus && minus) {
        m_income->setFixedHeight((height() - m_panel->height()) / 2);
    } else if (plus) {
        m_income->setMinimumHeight(0);
        m_income->setMaximumHeight(QWIDGETSIZE_MAX);
        static_cast<QVBoxLayout *>(layout())->setStretchFactor(m_income, 1);
    }
}

void BudgetTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the half split on every resize; with one grid shown, the layout sizes it.
    if (m_showPlus->isChecked() && m_showMinus->isChecked())
        m_income->setFixedHeight((height() - m_panel->height()) / 2);
}

bool BudgetTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && event->type() == QEvent::Resize)
        PanelBudgetTopResize();
    return QWidget::eventFilter(watched, event);
}

void BudgetTab::ReloadBudget()
{
    PanelBudgetTopResize();
    m_interval->setText(m_view->intervalText());
    // Runs again because the interval label's width changed with its new text.
    PanelBudgetTopResize();
    // The combo index is the branch index; BudgetView treats 0 or below as all branches.
    m_view->ReloadBudget(m_combo->currentIndex());
}

void BudgetTab::SelectDay()
{
    if (m_loading)
        return; // a day chosen through the pump of a reload: the reload on show keeps its interval
    const QDate day = m_form.session().CurrentDay;
    // The interval becomes the single current day, in both the view and the form's day views.
    m_view->BudgetPeriodStart = m_view->BudgetPeriodEnd = day;
    m_form.dayViews().BudgetPeriodStart = m_form.dayViews().BudgetPeriodEnd = day;
    // Set after the check, so while this reload runs the combo, the label and a nested SelectDay
    // all return at once.
    ComputationGuard guard(m_loading);
    ReloadBudget();
}

void BudgetTab::reloadWithWait()
{
    ComputationGuard guard(m_loading);
    // The reload pumps events: the branch combo and the interval label take no click meanwhile.
    m_combo->setEnabled(false);
    m_interval->setEnabled(false);
    // Also runs when the reload throws. It runs after the wait window closes, since locals are
    // destroyed in reverse order.
    const auto enable = qScopeGuard([this] {
        m_combo->setEnabled(true);
        m_interval->setEnabled(true);
    });
    TFormWait::Scope wait;
    ReloadBudget();
}

void BudgetTab::ComboBoxBudgetTargetChange()
{
    if (m_loading)
        return;
    reloadWithWait();
}

void BudgetTab::LabelBudgetIntervalClick()
{
    if (m_loading)
        return; // the interval of the reload on show stays as it is
    TFormBudgetInterval *dialog = TFormBudgetInterval::instance();
    // An existing dialog is reused; otherwise a dialog created and owned here lives until the
    // function returns.
    std::unique_ptr<TFormBudgetInterval> own;
    if (!dialog) {
        own = std::make_unique<TFormBudgetInterval>(window());
        dialog = own.get();
    }
    dialog->setInterval(m_view->BudgetPeriodStart, m_view->BudgetPeriodEnd);
    dialog->setWindowTitle(QStringLiteral("Интервал просмотра данных по бюджету"));
    // A cancelled dialog keeps the interval and skips the reload.
    if (ModalRunner::exec(*dialog) != QDialog::Accepted)
        return;
    m_view->BudgetPeriodStart = dialog->startDate();
    m_view->BudgetPeriodEnd = dialog->stopDate();
    // The form's day views take the same interval, as in SelectDay.
    m_form.dayViews().BudgetPeriodStart = m_view->BudgetPeriodStart;
    m_form.dayViews().BudgetPeriodEnd = m_view->BudgetPeriodEnd;
    reloadWithWait();
}
