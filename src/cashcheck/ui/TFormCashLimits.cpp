/*
 * A dialog listing every cash_limits row, with edit fields below and buttons that add, change or
 * delete through CashLimitEdits. It also holds the main window's action that opens it. The dialog
 * needs load after construction to fill the branch and bank lists and the grid. Selecting a grid
 * row copies it into the fields. The buttons read the fields through edited, report refusals, and
 * reload the grid after success. Button handlers run inside ErrorDisplay::guard, so SQL errors are
 * displayed instead of escaping the slot.
 */
#include "TFormCashLimits.h"

#include "cashcheck/CashCheckStore.h"
#include "data/Connection.h"
#include "data/SqlError.h"
#include "shell/ErrorDisplay.h"
#include "shell/MessageService.h"
#include "shell/Session.h"
#include "shell/ui/ModalRunner.h"
#include "shell/ui/TFormMain.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column order matches the items set in reloadRows.
const QStringList Titles{QStringLiteral("Филиал"), QStringLiteral("Банк"), QStringLiteral("Минимум"),
                         QStringLiteral("Запас"), QStringLiteral("Уровень"), QStringLiteral("Действует с"),
                         QStringLiteral("Изменил")};

// Plain two decimals without group separators, unlike the panel's money.
QString money(double v)
{
    return QString::number(v, 'f', 2);
}

// Selectable but not editable, so the grid cannot be changed in place.
QTableWidgetItem *cell(const QString &text, bool number = false)
{
    // Item views draw their text as it is: no markup is read from it.
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

TFormCashLimits::TFormCashLimits(Connection &connection, const Session &session, QWidget *parent)
    : QDialog(parent), m_edits(connection, session), m_grid(new QTableWidget(this)), m_branch(new QComboBox(this)),
      m_bank(new QComboBox(this)), m_minimum(new QDoubleSpinBox(this)), m_margin(new QDoubleSpinBox(this)),
      m_level(new QComboBox(this)), m_validFrom(new QDateEdit(this)),
      m_add(new QPushButton(QStringLiteral("Добавить"), this)),
      m_change(new QPushButton(QStringLiteral("Изменить"), this)),
      m_delete(new QPushButton(QStringLiteral("Удалить"), this))
{
    setObjectName(QStringLiteral("FormCashLimits"));
    setWindowTitle(caption());
    m_grid->setObjectName(QStringLiteral("GridLimits"));
    m_grid->setColumnCount(int(Titles.size()));
    m_grid->setHorizontalHeaderLabels(Titles);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_branch->setObjectName(QStringLiteral("ComboBranch"));
    m_bank->setObjectName(QStringLiteral("ComboBank"));
    // Typed bank names are not added to the list. The 50-character limit matches problem.
    m_bank->setEditable(true);
    m_bank->setInsertPolicy(QComboBox::NoInsert);
    m_bank->lineEdit()->setMaxLength(50);
    m_minimum->setObjectName(QStringLiteral("EditMinBalance"));
    m_margin->setObjectName(QStringLiteral("EditWarnMargin"));
    // Both fields share the maximum. Only the minimum may go negative, and the margin's floor of 0
    // matches problem's rule.
    for (QDoubleSpinBox *box : {m_minimum, m_margin}) {
        box->setDecimals(2);
        box->setMaximum(1e12);
        box->setGroupSeparatorShown(true);
    }
    m_minimum->setMinimum(-1e12); // an overdraft line
    m_margin->setMinimum(0);
    m_level->setObjectName(QStringLiteral("ComboLevel"));
    // Each item's data is the LimitLevel as an int, which edited casts back. Index 1 is Warn, the
    // same default as CashLimit.
    for (LimitLevel level : {LimitLevel::Ignore, LimitLevel::Warn, LimitLevel::Stop})
        m_level->addItem(CashLimits::levelCode(level), int(level));
    m_level->setCurrentIndex(1);
    m_validFrom->setObjectName(QStringLiteral("EditValidFrom"));
    m_validFrom->setCalendarPopup(true);
    m_validFrom->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_validFrom->setDate(QDate::currentDate());
    m_add->setObjectName(QStringLiteral("ButAdd"));
    m_change->setObjectName(QStringLiteral("ButChange"));
    m_delete->setObjectName(QStringLiteral("ButDelete"));

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Филиал"), m_branch);
    fields->addRow(QStringLiteral("Банк"), m_bank);
    fields->addRow(QStringLiteral("Минимальный остаток"), m_minimum);
    fields->addRow(QStringLiteral("Запас до минимума"), m_margin);
    fields->addRow(QStringLiteral("Уровень"), m_level);
    fields->addRow(QStringLiteral("Действует с"), m_validFrom);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_change);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(760, 520);

    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The first argument of currentCellChanged is the new current row, or −1.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) { showRow(row); });
    // Each handler is wrapped so a database error is shown instead of leaving the slot.
    connect(m_add, &QPushButton::clicked, this, [this] { ErrorDisplay::guard([this] { ButAddClick(); }); });
    connect(m_change, &QPushButton::clicked, this, [this] { ErrorDisplay::guard([this] { ButChangeClick(); }); });
    connect(m_delete, &QPushButton::clicked, this, [this] { ErrorDisplay::guard([this] { ButDeleteClick(); }); });
}

// The first branch item carries an empty prefix, meaning every branch. Codes are trimmed so they
// match the stored prefixes.
void TFormCashLimits::load()
{
    Connection &c = m_edits.connection();
    m_branch->clear();
    m_branch->addItem(allBranchesText(), QString());
    for (const auto &row : c.fetch(QStringLiteral("select SENDPREFIX, PLANT_NAME from plantlist order by SENDPREFIX")).rows) {
        const QString code = row.value(0).toString().trimmed();
        m_branch->addItem(code + QStringLiteral(" — ") + row.value(1).toString().trimmed(), code);
    }
    m_bank->clear();
    for (const auto &row : c.fetch(QStringLiteral("select BankName from banklist order by npp, BankName")).rows)
        m_bank->addItem(row.value(0).toString().trimmed());
    // The bank field starts empty rather than showing the first listed bank.
    m_bank->setEditText(QString());
    reloadRows(0);
}

// Selects the row whose id is keepId, otherwise the first row, or nothing when there are no rows.
// showRow is called directly as well, because setCurrentCell emits nothing when the current cell
// stays the same, and is not called at all for an empty list.
void TFormCashLimits::reloadRows(int keepId)
{
    m_rows = m_edits.rows();
    m_grid->setRowCount(int(m_rows.size()));
    int current = m_rows.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        const CashLimitEdits::Row &row = m_rows.at(r);
        m_grid->setItem(r, 0, cell(CashLimitEdits::branchText(row.limit.plantPrefix)));
        m_grid->setItem(r, 1, cell(row.limit.bank));
        m_grid->setItem(r, 2, cell(money(row.limit.minBalance), true));
        m_grid->setItem(r, 3, cell(money(row.limit.warnMargin), true));
        m_grid->setItem(r, 4, cell(CashLimits::levelCode(row.limit.level)));
        m_grid->setItem(r, 5, cell(row.limit.validFrom.toString(QStringLiteral("dd.MM.yyyy"))));
        m_grid->setItem(r, 6, cell(row.changedBy));
        if (row.id == keepId)
            current = r;
    }
    if (current >= 0)
        m_grid->setCurrentCell(current, 0);
    showRow(current);
}

void TFormCashLimits::showRow(int row)
{
    // Without a valid row, change and delete are disabled and the fields keep their values.
    const bool chosen = row >= 0 && row < m_rows.size();
    m_change->setEnabled(chosen);
    m_delete->setEnabled(chosen);
    if (!chosen)
        return;
    const CashLimit &l = m_rows.at(row).limit;
    // A prefix missing from the list is appended once. Later lookups find it through findData.
    const int branch = m_branch->findData(l.plantPrefix);
    if (branch < 0)
        m_branch->addItem(l.plantPrefix, l.plantPrefix); // a branch no longer listed
    m_branch->setCurrentIndex(branch >= 0 ? branch : m_branch->count() - 1);
    m_bank->setEditText(l.bank);
    m_minimum->setValue(l.minBalance);
    m_margin->setValue(l.warnMargin);
    m_level->setCurrentIndex(m_level->findData(int(l.level)));
    m_validFrom->setDate(l.validFrom);
}

// stored is left false. The bank is trimmed as add and change would trim it.
CashLimit TFormCashLimits::edited() const
{
    CashLimit l;
    l.plantPrefix = m_branch->currentData().toString();
    l.bank = m_bank->currentText().trimmed();
    l.minBalance = m_minimum->value();
    l.warnMargin = m_margin->value();
    l.level = LimitLevel(m_level->currentData().toInt());
    l.validFrom = m_validFrom->date();
    return l;
}

// For Invalid, the message is derived again from problem on the same limit. The final false covers
// a value outside the enum.
bool TFormCashLimits::report(CashLimitEdits::Result result, const CashLimit &limit)
{
    switch (result) {
    case CashLimitEdits::Result::Done:
        return true;
    case CashLimitEdits::Result::Duplicate:
        Messages().error(CashLimitEdits::duplicateText(limit), caption());
        return false;
    case CashLimitEdits::Result::Invalid:
        Messages().error(CashLimitEdits::problem(limit), caption());
        return false;
    }
    return false;
}

// The new row's id is not known, so after reloading, the row is found by the unique branch, bank
// and day.
void TFormCashLimits::ButAddClick()
{
    const CashLimit l = edited();
    if (!report(m_edits.add(l), l))
        return;
    reloadRows(0);
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows.at(r).limit.plantPrefix == l.plantPrefix && m_rows.at(r).limit.bank == l.bank
            && m_rows.at(r).limit.validFrom == l.validFrom)
            m_grid->setCurrentCell(r, 0);
}

// The row is copied because reloadRows replaces m_rows. After success the same id stays selected.
void TFormCashLimits::ButChangeClick()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    const CashLimitEdits::Row old = m_rows.at(row);
    const CashLimit l = edited();
    if (report(m_edits.change(old, l), l))
        reloadRows(old.id);
}

// The question defaults to No. remove reports nothing, so only SQL errors can interrupt it.
void TFormCashLimits::ButDeleteClick()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    const CashLimitEdits::Row old = m_rows.at(row);
    if (!Messages().question(QStringLiteral("Удалить лимит: филиал ") + CashLimitEdits::branchText(old.limit.plantPrefix)
                                 + QStringLiteral(", банк ") + old.limit.bank + QStringLiteral(", с ")
                                 + old.limit.validFrom.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("?"),
                             caption(), MessageService::Button::No))
        return;
    m_edits.remove(old);
    reloadRows(0);
}

namespace CashLimitsAction {

// Refuses users without the limits right. Without a data module nothing opens.
void ActionCashLimitsExecute(TFormMain &form)
{
    if (!form.session().rights.LimitsRight) {
        Messages().error(QStringLiteral("Доступ к этой информации для Вашей учетной записи запрещен."));
        return;
    }
    TDataModuleMySQL *module = form.dataModule();
    if (!module)
        return;
    // load must run before the dialog is shown, so the lists and grid are filled.
    TFormCashLimits dialog(module->SQLConnection1(), form.session(), &form);
    dialog.load();
    ModalRunner::exec(dialog);
}

// On each login, session.CashChecks records whether the database keeps cash checks, and the
// actions are updated. The menu action is wired only if the form has it.
void install(TFormMain &form)
{
    QObject::connect(&form, &TFormMain::loggedIn, &form, [&form] {
        TDataModuleMySQL *module = form.dataModule();
        form.session().CashChecks = module && CashCheckStore::available(module->SQLConnection1());
        form.updateActions();
    });
    if (QAction *action = form.action(QStringLiteral("ActionCashLimits")))
        QObject::connect(action, &QAction::triggered, &form,
                         [&form] { ErrorDisplay::guard([&form] { ActionCashLimitsExecute(form); }); });
}

} // namespace CashLimitsAction
