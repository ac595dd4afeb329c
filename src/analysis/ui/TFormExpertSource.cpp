/*
 * Dialog that turns a choice of counterparties into a filter string and a description for its
 * caller. The radio buttons pick all counterparties, ticked branches or one typed code.
 * UpdateSourceControls enables only the controls of the picked case and, while the branch list is
 * empty, fills it from the database. ButSetClick has ExpertSource build the choice. On an error it
 * reports it and stays open; otherwise it stores the filter and description and accepts.
 */
#include "TFormExpertSource.h"

#include "analysis/ExpertSource.h"
#include "data/Connection.h"
#include "shell/ErrorDisplay.h"
#include "shell/MessageService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

// Until a choice is accepted, the results describe all counterparties, so reading them after a
// cancel still gives a defined filter.
TFormExpertSource::TFormExpertSource(Connection &connection, const QString &mainOkpo, QWidget *parent)
    : QDialog(parent), m_connection(connection), m_mainOkpo(mainOkpo),
      m_sourceFilter(ExpertSource::allCounterpartiesFilter(mainOkpo)),
      m_sourceDescription(QStringLiteral("все контрагенты"))
{
    setObjectName(QStringLiteral("FormExpertSource"));
    setWindowTitle(QStringLiteral("Выберите источник данных"));
    m_all = new QRadioButton(QStringLiteral("Все контрагенты"), this);
    m_all->setObjectName(QStringLiteral("RadioButtonAll"));
    m_all->setChecked(true);
    m_oao = new QRadioButton(QStringLiteral("Филиалы ОАО \"КОЛОБРА\""), this);
    m_oao->setObjectName(QStringLiteral("RadioButtonOAO"));
    m_one = new QRadioButton(QStringLiteral("Другой контрагент (по коду ОКПО):"), this);
    m_one->setObjectName(QStringLiteral("RadioButtonOneOKPO"));
    m_plants = new QListWidget(this);
    m_plants->setObjectName(QStringLiteral("CheckListBoxPlants"));
    m_selectAll = new QPushButton(QStringLiteral("Выбрать всех"), this);
    m_selectAll->setObjectName(QStringLiteral("ButSelectAll"));
    m_clear = new QPushButton(QStringLiteral("Сброс"), this);
    m_clear->setObjectName(QStringLiteral("ButClear"));
    m_okpo = new QLineEdit(this);
    m_okpo->setObjectName(QStringLiteral("EditOKPO"));
    m_okpo->setMaxLength(10);
    auto *set = new QPushButton(QStringLiteral("Продолжить"), this);
    set->setObjectName(QStringLiteral("ButSet"));
    set->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отменить"), this);
    cancel->setObjectName(QStringLiteral("ButCancel"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_all, 0, 0, 1, 2);
    grid->addWidget(m_oao, 1, 0, 1, 2);
    // The branch list spans rows 2 to 4 beside the two tick buttons, which puts the single-code
    // row at 5 and the buttons at 6.
    grid->addWidget(m_plants, 2, 0, 3, 1);
    grid->addWidget(m_selectAll, 2, 1);
    grid->addWidget(m_clear, 3, 1);
    grid->addWidget(m_one, 5, 0);
    grid->addWidget(m_okpo, 5, 1);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(set);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 6, 0, 1, 2);

    for (QRadioButton *radio : {m_all, m_oao, m_one})
        connect(radio, &QRadioButton::clicked, this, [this] { ErrorDisplay::guard([this] { UpdateSourceControls(); }); });
    // The two button lambdas hold copies of this lambda, which itself captures only this.
    const auto tickAll = [this](bool on) {
        for (int i = 0; i < m_plants->count(); ++i)
            m_plants->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(m_selectAll, &QPushButton::clicked, this, [tickAll] { tickAll(true); });
    connect(m_clear, &QPushButton::clicked, this, [tickAll] { tickAll(false); });
    connect(set, &QPushButton::clicked, this, [this] { ErrorDisplay::guard([this] { ButSetClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 420);
}

void TFormExpertSource::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base showEvent on every showing, so the enabled state always matches the
    // checked button.
    ErrorDisplay::guard([this] { UpdateSourceControls(); });
}

void TFormExpertSource::UpdateSourceControls()
{
    const bool oao = m_oao->isChecked();
    m_plants->setEnabled(oao);
    m_selectAll->setEnabled(oao);
    m_clear->setEnabled(oao);
    m_okpo->setEnabled(m_one->isChecked());
    // The query runs only while the list is empty: loaded items and their ticks persist across
    // openings, and an empty result is queried again next time.
    if (m_plants->count() > 0)
        return;
    const Connection::Result result = m_connection.fetch(ExpertSource::plantItemsStatement());
    QStringList rows;
    for (const auto &row : result.rows)
        rows.append(row.value(0).toString());
    for (const QString &item : ExpertSource::plantItems(rows, m_mainOkpo)) {
        auto *entry = new QListWidgetItem(item, m_plants);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
}

void TFormExpertSource::ButSetClick()
{
    ExpertSource::Choice choice;
    // All three radio buttons share this parent and one starts checked, so exactly one is checked;
    // the final else is the all-counterparties case.
    if (m_oao->isChecked()) {
        QStringList ticked;
        for (int i = 0; i < m_plants->count(); ++i)
            if (m_plants->item(i)->checkState() == Qt::Checked)
                ticked.append(m_plants->item(i)->text());
        choice = ExpertSource::branches(m_mainOkpo, ticked);
    } else if (m_one->isChecked()) {
        choice = ExpertSource::oneCounterparty(m_mainOkpo, m_okpo->text());
    } else {
        choice = ExpertSource::allCounterparties(m_mainOkpo);
    }
    // On an error the filter, the description and the open dialog stay as they were, so the user
    // can correct the input and press again.
    if (!choice.error.isEmpty()) {
        Messages().error(choice.error);
        return;
    }
    m_sourceFilter = choice.filter;
    m_sourceDescription = choice.description;
    accept();
}
