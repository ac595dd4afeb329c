/*
 * Lays out the month budget tab: a row of choice controls above a DataGrid bound to BudMonthView's
 * data set. The branch, month, year, depth, income and expense controls, the reload button and the
 * form's ActionReloadBudMonth all go through guarded, which shows errors, to
 * ActionReloadBudMonthExecute. The recalc button goes the same way to BudBudMonthRecalcClick. Both
 * run inside whileRunning, which uses m_running to refuse a second start and keeps the tab
 * disabled while the view loads or BudMonthCalc computes. A load that returns no rows goes on to
 * ask for a computation of the month.
 */
#include "BudMonthTab.h"

#include "budget/BudMonthCalc.h"
#include "budget/BudMonthView.h"
#include "components/ui/DataGrid.h"
#include "data/ComputationGuard.h"
#include "data/DataSet.h"
#include "data/PumpMessages.h"
#include "data/SqlError.h"
#include "shell/ErrorDisplay.h"
#include "shell/MessageService.h"
#include "shell/ui/GridColumnDefs.h"
#include "shell/ui/TFormMain.h"
#include "shell/ui/TFormWait.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

const QColor Navy(0x00, 0x00, 0x80);

// Bold font at a pixel size; the monospace style hint lets Qt pick another fixed-pitch family when
// Courier New is missing.
QFont courier(int pixels)
{
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

} // namespace

BudMonthTab::BudMonthTab(TFormMain &form, QMenu *popup, QWidget *parent)
    : QWidget(parent), m_form(form), m_view(new BudMonthView(&form.dataModule()->SQLConnection1(), this))
{
    setObjectName(QStringLiteral("BudMonthTabContent"));
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel10"));
    auto *row = new QHBoxLayout(panel);

    m_plant = new QComboBox(panel);
    m_plant->setObjectName(QStringLiteral("ComboBoxBudMonth"));
    m_plant->setFont(courier(16));
    QPalette pal = m_plant->palette();
    pal.setColor(QPalette::Text, Navy);
    pal.setColor(QPalette::ButtonText, Navy);
    m_plant->setPalette(pal);
    m_plant->setMaxVisibleItems(17);
    m_plant->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_plant->setMinimumContentsLength(30);
    row->addWidget(m_plant);

    row->addWidget(new QLabel(QStringLiteral("Месяц:"), panel));
    m_month = new QComboBox(panel);
    m_month->setObjectName(QStringLiteral("ComboBoxBudMonthM"));
    m_month->addItems(BudMonthView::monthNames());
    const QDate today = QDate::currentDate();
    // Starts on the current month; the month list index is the month number minus one.
    m_month->setCurrentIndex(today.month() - 1);
    row->addWidget(m_month);

    row->addWidget(new QLabel(QStringLiteral("Год:"), panel));
    m_year = new QComboBox(panel);
    m_year->setObjectName(QStringLiteral("ComboBoxBudMonthY"));
    m_year->setEditable(true);
    m_year->addItems(BudMonthView::yearItems(today.year()));
    // The year list is indexed from 2005, so this selects the current year's item. The box is
    // editable, and choice() checks whatever text is typed.
    m_year->setCurrentIndex(today.year() - 2005);
    row->addWidget(m_year);

    m_reload = new QPushButton(QStringLiteral("Загрузить бюджет за месяц"), panel);
    m_reload->setObjectName(QStringLiteral("ButReloadBudMonth"));
    m_reload->setDefault(true);
    row->addWidget(m_reload);
    m_recalc = new QPushButton(QStringLiteral("Пересчитать"), panel);
    m_recalc->setObjectName(QStringLiteral("BudBudMonthRecalc"));
    row->addWidget(m_recalc);
    m_decadOnly = new QCheckBox(QStringLiteral("Только декады"), panel);
    m_decadOnly->setObjectName(QStringLiteral("CheckBoxDecadOnly"));
    row->addWidget(m_decadOnly);

    row->addWidget(new QLabel(QStringLiteral("Уровень детализации:"), panel));
    // The depth radios carry tags 1 to 5 and, being siblings in the panel, are mutually exclusive.
    // Clicking one reloads at the new depth.
    for (int tag = 1; tag <= 5; ++tag) {
        auto *radio = new QRadioButton(QString::number(tag), panel);
        radio->setObjectName(QStringLiteral("RadioButtonDet%1").arg(tag));
        radio->setProperty("tag", tag);
        m_depth[tag - 1] = radio;
        row->addWidget(radio);
        connect(radio, &QRadioButton::clicked, this, [this] { guarded(&BudMonthTab::ActionReloadBudMonthExecute); });
    }
    m_depth[4]->setChecked(true);
    m_income = new QCheckBox(QStringLiteral("Доходы"), panel);
    m_income->setObjectName(QStringLiteral("CheckBoxBudMonthIncome"));
    m_expense = new QCheckBox(QStringLiteral("Расходы"), panel);
    m_expense->setObjectName(QStringLiteral("CheckBoxBudMonthExpense"));
    for (QCheckBox *box : {m_income, m_expense}) {
        box->setChecked(true);
        row->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this] { guarded(&BudMonthTab::ActionReloadBudMonthExecute); });
    }
    row->addStretch(1);

    buildGrid();
    m_grid->setPopupMenu(popup);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(panel);
    box->addWidget(m_grid, 1);

    // activated fires only on a user's choice, so setting an index in code does not reload.
    for (QComboBox *combo : {m_plant, m_month})
        connect(combo, &QComboBox::activated, this, [this] { guarded(&BudMonthTab::ActionReloadBudMonthExecute); });
    connect(m_year, &QComboBox::activated, this, [this] { guarded(&BudMonthTab::ActionReloadBudMonthExecute); });
    connect(m_reload, &QPushButton::clicked, this, [this] { guarded(&BudMonthTab::ActionReloadBudMonthExecute); });
    connect(m_recalc, &QPushButton::clicked, this, [this] { guarded(&BudMonthTab::BudBudMonthRecalcClick); });
    // The decade box only shows or hides columns, so it runs outside guarded and whileRunning.
    connect(m_decadOnly, &QCheckBox::clicked, this, &BudMonthTab::CheckBoxDecadOnlyClick);
    // The form may have no such action; then only the button and the controls reload.
    if (QAction *action = form.action(QStringLiteral("ActionReloadBudMonth")))
        connect(action, &QAction::triggered, this, [this] { guarded(&BudMonthTab::ActionReloadBudMonthExecute); });
}

BudMonthTab::~BudMonthTab() = default;

void BudMonthTab::buildGrid()
{
    m_grid = new DataGrid(QStringLiteral("DBGridEhBudMonth"), this);
    m_grid->setFont(courier(13));
    m_grid->setTextColor(Navy);
    m_grid->setHint(QStringLiteral("Показать / скрыть - правая кнопка мыши"));
    for (const GridColumnDef &def : BudMonthView::gridColumns())
        m_grid->addColumn(GridColumnDefs::toColumn(def));
    // The first two columns stay in place when scrolling; CheckBoxDecadOnlyClick starts after
    // them.
    m_grid->setFrozenCols(2);
    m_grid->setFooterVisible(false);
    m_grid->setDataSet(m_view->dataSet());
    // Red rows stay red when selected; other rows take the grid's navy, and white when selected.
    m_grid->setFontColorHandler([this](int row, const QString &) {
        return BudMonthView::factAbovePlan(*m_view->dataSet(), row) ? QColor(Qt::red) : QColor();
    });
    // An edit reaches bud_month before the grid takes it; a refused write keeps the old value.
    m_grid->setBeforePost([this](int row, const QString &field, const QVariant &value) {
        // Only fields the view allows can be edited; a null value is written as 0.
        if (!BudMonthView::isEditable(field))
            return false;
        try {
            m_view->writeValue(row, field, value.isNull() ? 0.0 : value.toDouble());
        } catch (const SqlError &e) {
            ErrorDisplay::show(e);
            return false;
        }
        return true;
    });
}

void BudMonthTab::guarded(void (BudMonthTab::*handler)())
{
    // Calls the member handler inside ErrorDisplay::guard, so anything the handler throws is shown
    // by ErrorDisplay instead of escaping the slot.
    ErrorDisplay::guard([this, handler] { (this->*handler)(); });
}

void BudMonthTab::whileRunning(const std::function<void()> &work)
{
    // The pumps of a computation let timers and queued calls in: a second start returns at once,
    // and the tab's controls and grid stay disabled until the first one ends.
    ComputationGuard guard(m_running);
    setEnabled(false);
    // This guard also runs when work throws, so the tab is enabled again before the error reaches
    // guarded.
    const auto enable = qScopeGuard([this] {
        // The computation's pumps hold clicks back: they reach the still disabled tab here and
        // are dropped, instead of starting the next run once it is enabled.
        QCoreApplication::processEvents();
        setEnabled(true);
    });
    work();
}

int BudMonthTab::depth() const
{
    // Returns the first checked tag from 1 to 4; when none of them is checked the depth is 5.
    for (int tag = 1; tag <= 4; ++tag)
        if (m_depth[tag - 1]->isChecked())
            return tag;
    return 5;
}

BudMonthCalc::Choice BudMonthTab::choice()
{
    const auto choice = BudMonthCalc::ReadBudMonthChoice(m_form.session().PlantPrefixList, m_plant->currentIndex(),
                                                         m_month->currentIndex(), m_year->currentText());
    if (!choice.yearOk) {
        // Fails like a load: the grid empties and the error is shown; nothing is computed.
        m_view->dataSet()->close();
        throw SqlError(BudMonthView::badYearText(m_year->currentText()));
    }
    return choice;
}

void BudMonthTab::LoadBudMonthView()
{
    const auto chosen = choice();
    m_view->LoadBudMonthView(chosen.P, chosen.Y, chosen.M, depth(), m_income->isChecked(), m_expense->isChecked());
}

void BudMonthTab::ActionReloadBudMonthExecute()
{
    if (m_running)
        return;
    whileRunning([this] {
        LoadBudMonthView();
        // An empty month goes straight on to the computation question within the same run. So the
        // tab stays disabled, and m_running stays set, until the reload after the computation
        // ends.
        if (m_view->dataSet()->isEmpty())
            recalc();
    });
}

void BudMonthTab::BudBudMonthRecalcClick()
{
    if (m_running)
        return;
    whileRunning([this] { recalc(); });
}

void BudMonthTab::recalc()
{
    // Checks the year before asking, so a bad year fails without the question. Answering no leaves
    // the grid as it was loaded.
    const auto chosen = choice();
    if (!Messages().question(QStringLiteral("Произвести расчет платежного календаря?"),
                             QStringLiteral("Платежный календарь")))
        return;
    const Session &session = m_form.session();
    {
        // The wait window lives only in this block, so it closes before the reload below. The
        // computation pumps events other than user input, and each lock wait shows the holder and
        // the waited time as a note.
        TFormWait::Scope wait;
        try {
            BudMonthCalc calc(m_form.dataModule()->SQLConnection1(), session.UserName,
                              session.settings.MainOKPO.toLongLong());
            calc.setPump([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
            calc.setLockWaitHook([](const QString &holder, int waited) {
                if (TFormWait *w = TFormWait::instance())
                    w->showNote(BudMonthView::lockWaitText(holder, waited));
            });
            calc.CalcBudMonth(chosen.P, chosen.Y, chosen.M);
        } catch (const std::exception &) {
            Messages().error(QStringLiteral("Ошибка загрузки данных"), QStringLiteral("Платежный каледарь"));
        }
        // The note is cleared while the wait window is still up, whether the computation succeeded
        // or failed.
        if (TFormWait *w = TFormWait::instance())
            w->showNote(QString());
    }
    LoadBudMonthView();
}

void BudMonthTab::CheckBoxDecadOnlyClick()
{
    const bool hide = m_decadOnly->isChecked();
    // Starts after the two frozen columns and toggles every column whose field name has exactly
    // three characters; all other columns keep their visibility.
    for (int i = 2; i < m_grid->columnCount(); ++i) {
        const QString field = m_grid->columnAt(i).field;
        if (field.size() == 3)
            m_grid->setColumnVisible(field, !hide);
    }
}
