/*
 * Implements the bank line selector dialog: a period of two date pickers, three editable combos
 * for the own unit, and one for the counterparty OKPO. runFor drives it: BankLineSelectorLists
 * fills the combos, the view's state is loaded as a BankLineSelection, and on accept the edited
 * selection is written back to the state and the view reloads. Cancelling leaves the state
 * unchanged. The dialog centres itself on its screen whenever it is shown.
 */
#include "TFormBankLineSelector.h"

#include "bank/BankLineSelectorLists.h"
#include "bank/BankLinesView.h"
#include "data/DataSet.h"
#include "shell/ui/ModalRunner.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QDateEdit *datePicker(const QString &name, QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    // Day, month and a four-digit year separated by dots.
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

QComboBox *editableCombo(const QString &name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert); // typed values are filters, not new items
    combo->setMaxVisibleItems(17);
    combo->setMinimumWidth(320);
    // With no minimum contents length set, long items do not widen the combo; the 320-pixel
    // minimum width is the floor.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

void fill(QComboBox *combo, const QStringList &items)
{
    // Clearing first makes a refill replace the items instead of appending to them.
    combo->clear();
    combo->addItems(items);
}

} // namespace

TFormBankLineSelector::TFormBankLineSelector(Connection *connection, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_lists(new BankLineSelectorLists(connection, this))
{
    setObjectName(QStringLiteral("FormBankLineSelector"));
    setWindowTitle(QStringLiteral("Выбор банковских выписок:"));

    auto *period = new QGroupBox(QStringLiteral("Период:"), this);
    m_start = datePicker(QStringLiteral("DateTimePicker1"), period);
    m_end = datePicker(QStringLiteral("DateTimePicker2"), period);
    auto *periodLayout = new QHBoxLayout(period);
    periodLayout->addWidget(new QLabel(QStringLiteral("с:"), period));
    periodLayout->addWidget(m_start);
    periodLayout->addSpacing(16);
    periodLayout->addWidget(new QLabel(QStringLiteral("по:"), period));
    periodLayout->addWidget(m_end);
    periodLayout->addStretch();

    auto *unit = new QGroupBox(QStringLiteral("Подразделение (филиал):"), this);
    m_holder = editableCombo(QStringLiteral("ComboBoxAccountHolder"), unit);
    m_okpo = editableCombo(QStringLiteral("ComboBoxAccountOKPO"), unit);
    m_account = editableCombo(QStringLiteral("ComboBoxAccountNumber"), unit);
    auto *unitLayout = new QFormLayout(unit);
    unitLayout->addRow(QStringLiteral("Наименование:"), m_holder);
    unitLayout->addRow(QStringLiteral("ОКПО:"), m_okpo);
    unitLayout->addRow(QStringLiteral("№ счета:"), m_account);

    m_agentOkpo = editableCombo(QStringLiteral("ComboBoxAgentOKPO"), this);
    auto *agentLayout = new QFormLayout;
    agentLayout->addRow(QStringLiteral("ОКПО контрагента:"), m_agentOkpo);

    m_ok = new QPushButton(QStringLiteral("Установить"), this);
    m_ok->setObjectName(QStringLiteral("ButtonOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отменить"), this);
    m_cancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(period);
    layout->addWidget(unit);
    layout->addLayout(agentLayout);
    layout->addLayout(buttons);
    // The dialog is fixed at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormBankLineSelector::FillComboLists()
{
    m_lists->FillComboLists();
    fill(m_holder, m_lists->holderItems);
    fill(m_okpo, m_lists->okpoItems);
    fill(m_account, m_lists->accountItems);
    fill(m_agentOkpo, m_lists->agentOkpoItems);
}

void TFormBankLineSelector::loadSelection(const BankLineSelection &selection)
{
    m_start->setDate(selection.start);
    m_end->setDate(selection.end);
    m_holder->setEditText(selection.holderText);
    m_okpo->setEditText(selection.okpoText);
    m_account->setEditText(selection.accountText);
    m_agentOkpo->setEditText(selection.agentOkpoText);
}

BankLineSelection TFormBankLineSelector::selection() const
{
    BankLineSelection selection;
    selection.start = m_start->date();
    selection.end = m_end->date();
    // currentText of an editable combo is its edit text, so typed filters that are not list items
    // are kept.
    selection.holderText = m_holder->currentText();
    selection.okpoText = m_okpo->currentText();
    selection.accountText = m_account->currentText();
    selection.agentOkpoText = m_agentOkpo->currentText();
    return selection;
}

bool TFormBankLineSelector::runFor(BankLinesView &view, QWidget *parent)
{
    // The dialog uses the connection of the view's data set, so its lists come from the same
    // database as the statement.
    TFormBankLineSelector dialog(view.dataSet()->connection(), parent);
    dialog.FillComboLists();
    // Must follow FillComboLists: adding items to an empty combo makes the first item current and
    // puts its text in the edit field, which would replace the loaded values.
    dialog.loadSelection(BankLineSelection::fromState(view.state()));
    // Any result other than Accepted, such as Cancel or Escape, returns before the state is
    // touched.
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return false;
    dialog.selection().applyTo(view.state());
    // The state is already updated when this runs, so a reload error reaches the caller with the
    // new choice stored.
    view.ButBankReloadClick();
    return true;
}

void TFormBankLineSelector::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // screen() can be null; otherwise the frame, including the title bar, is centred on the
    // screen's available area.
    if (const QScreen *s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}
