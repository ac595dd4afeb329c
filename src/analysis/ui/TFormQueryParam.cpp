/*
 * A modal search dialog collects a date range, ticked branches, a supplier list, payment subjects
 * and a grouping choice across three tabs, then shows the resulting rows in a read-only grid on a
 * fourth tab. Each showing of the dialog (FormShow) refills the branch checklist from the shared
 * plant list and keeps m_plantCodes index-aligned with its items. The supplier and subject
 * pick-lists are fetched from the connection only when their tab first becomes current.
 * ButMakeQueryClick packs every choice into PaymentSearchParams, lets BuildPaymentSearch produce
 * the SQL, and opens m_rez with it. A grid title click then rewrites that stored SQL's ordering
 * and reopens the result.
 */
#include "TFormQueryParam.h"

#include "analysis/PaymentSearch.h"
#include "components/ui/DataGrid.h"
#include "data/ComputationGuard.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "shell/ErrorDisplay.h"
#include "shell/MessageService.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression; the names are what findChild looks up in the constructor.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QDateEdit *dateEdit(const char *name, QWidget *parent)
{
    auto *edit = named(new QDateEdit(parent), name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

// Replaces the list's contents with one entry per fetched row, taken from the column named field.
// If that column is missing from the result, every row still adds an item, but with empty text.
void fillList(QListWidget &list, Connection &connection, const QString &sql, const QString &field)
{
    const Connection::Result result = connection.fetch(sql);
    const int column = result.fields.indexOf(field);
    list.clear();
    for (const auto &row : result.rows)
        list.addItem(column >= 0 ? row.value(column).toString() : QString());
}
} // namespace

// m_rez is created in the initializer list because buildResultPage binds the grid to it. Pages
// must be built before the signal wiring below, which needs the child widgets and list pointers
// they create.
TFormQueryParam::TFormQueryParam(Connection &connection, DataSet &plantList, QWidget *parent)
    : QDialog(parent), m_connection(connection), m_plantList(plantList),
      m_rez(new DataSet(&connection, QStringLiteral("SQLClientDataSetRez"), this))
{
    setObjectName(QStringLiteral("FormQueryParam"));
    setWindowTitle(QStringLiteral("Поиск данных"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    m_pages = named(new QTabWidget(this), "PageControl1");
    m_pages->addTab(buildCommonPage(), QStringLiteral("&1 Общие"));
    m_pages->addTab(buildKomuPage(), QStringLiteral("&2 Поставщики"));
    m_pages->addTab(buildSubjectPage(), QStringLiteral("&3 Назначение платежа"));
    m_pages->addTab(buildResultPage(), QStringLiteral("&4 Результат"));

    m_make = named(new QPushButton(QStringLiteral("Произвести поиск данных"), this), "ButMakeQuery");
    m_make->setDefault(true);
    auto *close = named(new QPushButton(QStringLiteral("Закрыть"), this), "BitBtn2");
    auto *bottom = new QHBoxLayout();
    bottom->addStretch(1);
    bottom->addWidget(m_make);
    bottom->addWidget(close);
    auto *box = new QVBoxLayout(this);
    box->addWidget(m_pages, 1);
    box->addLayout(bottom);

    // Wraps a member handler so that it runs inside ErrorDisplay::guard. Every button and list
    // action below goes through this wrapper.
    const auto guarded = [this](void (TFormQueryParam::*handler)()) {
        return [this, handler] { ErrorDisplay::guard([&] { (this->*handler)(); }); };
    };
    connect(m_make, &QPushButton::clicked, this, guarded(&TFormQueryParam::ButMakeQueryClick));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Tab 1 is the supplier page and tab 2 the subject page; switching to either fetches its
    // pick-list on demand. The common and result tabs trigger nothing.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        ErrorDisplay::guard([&] {
            if (index == 1)
                TabSheet2Show();
            else if (index == 2)
                TabSheet3Show();
        });
    });
    // The buttons are found by the object names given in the build* methods. Renaming a button
    // there without changing it here would leave its click unconnected.
    const std::pair<const char *, void (TFormQueryParam::*)()> buttons[] = {
        {"ButAllPlant", &TFormQueryParam::ButAllPlantClick},
        {"ButClearPlantSelect", &TFormQueryParam::ButClearPlantSelectClick},
        {"ButInvertPlantSelect", &TFormQueryParam::ButInvertPlantSelectClick},
        {"ButSelectKOMU", &TFormQueryParam::ButSelectKOMUClick},
        {"ButClear", &TFormQueryParam::ButClearClick},
        {"ButSelectSubject", &TFormQueryParam::ButSelectSubjectClick},
        {"ButClearSubject", &TFormQueryParam::ButClearSubjectClick},
    };
    for (const auto &[name, handler] : buttons)
        connect(findChild<QPushButton *>(QString::fromLatin1(name)), &QPushButton::clicked, this, guarded(handler));
    // A double-click on a pick-list entry acts like the "<--" button for that list.
    connect(m_allKomuList, &QListWidget::itemDoubleClicked, this, guarded(&TFormQueryParam::ButSelectKOMUClick));
    connect(m_allSubjectList, &QListWidget::itemDoubleClicked, this,
            guarded(&TFormQueryParam::ButSelectSubjectClick));
    // A click on a result column title re-sorts by that column's field (see DBGridEh1TitleClick).
    connect(m_grid, &DataGrid::titleClicked, this,
            [this](const QString &field) { ErrorDisplay::guard([&] { DBGridEh1TitleClick(field); }); });
    resize(900, 600);
}

QWidget *TFormQueryParam::buildCommonPage()
{
    auto *page = named(new QWidget(), "TabSheet1");
    m_from = dateEdit("DateTimePicker1", page);
    m_to = dateEdit("DateTimePicker2", page);
    m_plants = named(new QListWidget(page), "CheckListBoxPlants");
    auto *all = named(new QPushButton(QStringLiteral("Выбрать все"), page), "ButAllPlant");
    auto *clear = named(new QPushButton(QStringLiteral("Очистить"), page), "ButClearPlantSelect");
    auto *invert = named(new QPushButton(QStringLiteral("Все кроме..."), page), "ButInvertPlantSelect");
    invert->setToolTip(QStringLiteral("Выбрать все кроме выбранных сейчас"));
    auto *group = new QGroupBox(QStringLiteral("Группировка сумм:"), page);
    m_noGroup = named(new QRadioButton(QStringLiteral("Отсутствует"), group), "RadioButtonNoGroup");
    m_komuGroup = named(new QRadioButton(QStringLiteral("По поставщику"), group), "RadioButtonKomuGroup");
    m_subjectGroup = named(new QRadioButton(QStringLiteral("По предмету оплаты"), group), "RadioButtonSubjectGroup");
    // "No grouping" is checked at construction; later showings do not reset the grouping choice.
    m_noGroup->setChecked(true);
    auto *groupBox = new QVBoxLayout(group);
    groupBox->addWidget(m_noGroup);
    groupBox->addWidget(m_komuGroup);
    groupBox->addWidget(m_subjectGroup);

    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Начальная дата:"), page), 0, 0);
    grid->addWidget(m_from, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Конечная дата:"), page), 1, 0);
    grid->addWidget(m_to, 1, 1);
    grid->addWidget(group, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Филиалы:"), page), 0, 2);
    // The branch checklist spans rows 1 to 3 of column 2; its three buttons sit in column 3 beside
    // it.
    grid->addWidget(m_plants, 1, 2, 3, 1);
    auto *buttons = new QVBoxLayout();
    buttons->addWidget(all);
    buttons->addWidget(clear);
    buttons->addWidget(invert);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 3, 3, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QWidget *TFormQueryParam::buildKomuPage()
{
    auto *page = named(new QWidget(), "TabSheet2");
    m_allKomu = named(new QRadioButton(QStringLiteral("Все поставщики"), page), "RadioButtonAllKOMU");
    m_selectedKomu = named(new QRadioButton(QStringLiteral("Только выбранные"), page), "RadioButtonSelectedKOMU");
    // "All suppliers" starts checked; picking or clearing suppliers switches between the two radio
    // buttons.
    m_allKomu->setChecked(true);
    // Holds one supplier per line, and ButMakeQueryClick splits it on newlines. Wrapping is off,
    // so a long name stays visibly on one line.
    m_komuMemo = named(new QPlainTextEdit(page), "MemoKomuList");
    m_komuMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_allKomuList = named(new QListWidget(page), "ListBoxAllKOMU");
    auto *select = named(new QPushButton(QStringLiteral("<--"), page), "ButSelectKOMU");
    auto *clear = named(new QPushButton(QStringLiteral("Очистить"), page), "ButClear");

    auto *grid = new QGridLayout(page);
    grid->addWidget(m_allKomu, 0, 0);
    grid->addWidget(m_selectedKomu, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Выбранные поставщики"), page), 2, 0);
    grid->addWidget(m_komuMemo, 3, 0);
    auto *buttons = new QVBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(select);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    grid->addLayout(buttons, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Все поставщики"), page), 2, 2);
    grid->addWidget(m_allKomuList, 3, 2);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget *TFormQueryParam::buildSubjectPage()
{
    auto *page = named(new QWidget(), "TabSheet3");
    m_allSubject = named(new QRadioButton(QStringLiteral("Все платежи"), page), "RadioButtonAllSubject");
    m_selectedSubject = named(new QRadioButton(QStringLiteral("Только выбранные"), page), "RadioButtonSelectedSubject");
    m_allSubject->setChecked(true);
    m_subjectMemo = named(new QPlainTextEdit(page), "MemoSubjectList");
    m_allSubjectList = named(new QListWidget(page), "ListBoxAllSubject");
    auto *select = named(new QPushButton(QStringLiteral("<--"), page), "ButSelectSubject");
    auto *clear = named(new QPushButton(QStringLiteral("Очистить"), page), "ButClearSubject");

    auto *grid = new QGridLayout(page);
    grid->addWidget(m_allSubject, 0, 0);
    grid->addWidget(m_selectedSubject, 1, 0);
    grid->addWidget(m_subjectMemo, 3, 0);
    auto *buttons = new QVBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(select);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    grid->addLayout(buttons, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Список видов платежей"), page), 2, 2);
    grid->addWidget(m_allSubjectList, 3, 2);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget *TFormQueryParam::buildResultPage()
{
    auto *page = named(new QWidget(), "TabSheet4");
    // The grid reads m_rez, which already exists at this point. Only its columns and footers are
    // set up here; data appears when ButMakeQueryClick opens the dataset.
    m_grid = new DataGrid(QStringLiteral("DBGridEh1"), page);
    m_grid->setDataSet(m_rez);
    m_grid->setReadOnly(true);
    // The first column's footer shows the label text, and the PaySum footer shows the column
    // total.
    m_grid->addColumn({.field = QStringLiteral("ShortName"), .title = QStringLiteral("ShortName"),
                       .footer = FooterKind::Text, .footerText = QStringLiteral("Итого:")});
    m_grid->addColumn({.field = QStringLiteral("KOMU"), .title = QStringLiteral("KOMU"), .width = 200});
    m_grid->addColumn({.field = QStringLiteral("SUBJECT"), .title = QStringLiteral("SUBJECT"), .width = 300});
    m_grid->addColumn({.field = QStringLiteral("PaySum"), .title = QStringLiteral("PaySum"), .width = 100,
                       .displayFormat = QStringLiteral("### ### ### ##0"), .footer = FooterKind::Sum});
    m_grid->addColumn({.field = QStringLiteral("PAY_DATA"), .title = QStringLiteral("Дата платежа"), .width = 80});
    m_grid->addColumn({.field = QStringLiteral("BANK"), .title = QStringLiteral("BANK"), .width = 120,
                       .alignment = Qt::AlignHCenter});
    // Keeps the first column (ShortName) in view while scrolling horizontally.
    m_grid->setFrozenCols(1);
    auto *box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_grid);
    return page;
}

void TFormQueryParam::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only an opening resets the choices, not a restore from the task bar.
    if (!event->spontaneous())
        ErrorDisplay::guard([this] { FormShow(); });
}

// Rebuilds the branch checklist with every branch ticked. m_plantCodes gets the SENDPREFIX of each
// row in the same order, so checklist item i maps to m_plantCodes[i].
void TFormQueryParam::FormShow()
{
    m_plants->clear();
    m_plantCodes.clear();
    for (int row = 0; row < m_plantList.rowCount(); ++row) {
        auto *item = new QListWidgetItem(m_plantList.value(row, QStringLiteral("PLANT_NAME")).toString(), m_plants);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        m_plantCodes.append(m_plantList.value(row, QStringLiteral("SENDPREFIX")).toString());
    }
    // The date range becomes the current month so far. For example, on the 17th it runs from the
    // 1st to the 17th.
    const QDate today = QDate::currentDate();
    m_from->setDate(QDate(today.year(), today.month(), 1));
    m_to->setDate(today);
}

// Runs when the supplier tab is shown and lists each distinct KOMU found in daydata.
void TFormQueryParam::TabSheet2Show()
{
    // The fetch is skipped once the list holds more than one entry. With zero or one entry, every
    // switch to this tab queries again.
    if (m_allKomuList->count() > 1)
        return;
    fillList(*m_allKomuList, m_connection, QStringLiteral("select KOMU from daydata group by KOMU"),
             QStringLiteral("KOMU"));
}

// Runs when the subject tab is shown, listing SUBJECT values in NPP order, with the same skip rule
// as the supplier list.
void TFormQueryParam::TabSheet3Show()
{
    if (m_allSubjectList->count() > 1)
        return;
    fillList(*m_allSubjectList, m_connection, QStringLiteral("select * from subjectlist order by NPP"),
             QStringLiteral("SUBJECT"));
}

// Copies the highlighted supplier into the memo as a new line and switches the search to "selected
// suppliers only". No duplicate check is made, so picking a name twice adds it twice.
void TFormQueryParam::ButSelectKOMUClick()
{
    QListWidgetItem *item = m_allKomuList->currentItem();
    // Requires an entry that is both current and selected; otherwise a warning is shown and
    // nothing changes.
    if (!item || !item->isSelected()) {
        Messages().show(QStringLiteral("Ошибка"), PaymentSearchText::NoLine, MessageService::Icon::Warning,
                        int(MessageService::Button::Ok), MessageService::Button::Ok);
        return;
    }
    m_komuMemo->appendPlainText(item->text());
    m_selectedKomu->setChecked(true);
}

// Adds the highlighted subject to the subject memo and switches to "selected subjects only", using
// the same current-and-selected check as the supplier pick.
void TFormQueryParam::ButSelectSubjectClick()
{
    QListWidgetItem *item = m_allSubjectList->currentItem();
    if (!item || !item->isSelected()) {
        Messages().show(QStringLiteral("Ошибка"), PaymentSearchText::NoLine, MessageService::Icon::Warning,
                        int(MessageService::Button::Ok), MessageService::Button::Ok);
        return;
    }
    // Subjects are joined on one line with a leading space. Picking "A" and then "B" into an empty
    // memo gives " A B".
    m_subjectMemo->setPlainText(m_subjectMemo->toPlainText() + QStringLiteral(" ") + item->text());
    m_selectedSubject->setChecked(true);
}

// Empties the supplier memo and returns the search to all suppliers.
void TFormQueryParam::ButClearClick()
{
    m_komuMemo->clear();
    m_allKomu->setChecked(true);
}

// Empties the subject memo and returns the search to all subjects.
void TFormQueryParam::ButClearSubjectClick()
{
    m_subjectMemo->clear();
    m_allSubject->setChecked(true);
}

// Mode 1 ticks every branch and mode 2 flips each tick; mode 0, or any other value, unticks all.
void TFormQueryParam::setAllTicks(int mode)
{
    for (int i = 0; i < m_plants->count(); ++i) {
        QListWidgetItem *item = m_plants->item(i);
        // For example, ticks on/off/on under mode 2 become off/on/off.
        const bool on = mode == 2 ? item->checkState() != Qt::Checked : mode == 1;
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void TFormQueryParam::ButAllPlantClick() { setAllTicks(1); }
void TFormQueryParam::ButClearPlantSelectClick() { setAllTicks(0); }
void TFormQueryParam::ButInvertPlantSelectClick() { setAllTicks(2); }

// Builds and runs the search from the current choices. Any refusal is shown as a warning, and
// success switches to the result tab.
void TFormQueryParam::ButMakeQueryClick()
{
    // A fetch lets events run (the wait window's progress); a click that comes in then is ignored.
    if (m_searching)
        return;
    // The guard holds m_searching for the whole call. Together with the early return above, this
    // keeps a second click from starting a nested search.
    const ComputationGuard guard(m_searching);
    m_make->setEnabled(false);
    // Re-enables the button on every exit path, including the error return and any exception that
    // ErrorDisplay::guard catches.
    const auto enable = qScopeGuard([this] { m_make->setEnabled(true); });
    // The previous result is closed first, so a search that fails to build leaves the grid empty
    // rather than showing stale rows.
    m_rez->close();
    PaymentSearchParams params;
    params.from = m_from->date();
    params.to = m_to->date();
    // Collects the codes of ticked branches by index through m_plantCodes. A single unticked
    // branch clears allBranches.
    for (int i = 0; i < m_plants->count(); ++i) {
        if (m_plants->item(i)->checkState() == Qt::Checked)
            params.branchCodes.append(m_plantCodes.value(i));
        else
            params.allBranches = false;
    }
    // The supplier grouping is tested first, then the subject grouping; with neither checked, no
    // grouping is used.
    params.group = m_komuGroup->isChecked()      ? PaymentSearchParams::Group::Komu
                   : m_subjectGroup->isChecked() ? PaymentSearchParams::Group::Subject
                                                 : PaymentSearchParams::Group::None;
    params.selectedKomu = m_selectedKomu->isChecked();
    // Splitting yields one line per memo line; for example "A\nB" gives ["A","B"].
    params.komuLines = m_komuMemo->toPlainText().split(QLatin1Char('\n'));
    // Splitting an empty text yields one empty line, so that result is emptied here to mean "no
    // suppliers".
    if (m_komuMemo->toPlainText().isEmpty())
        params.komuLines.clear();
    params.selectedSubject = m_selectedSubject->isChecked();
    params.subjectText = m_subjectMemo->toPlainText();

    const PaymentSearchQuery query = BuildPaymentSearch(params);
    if (!query.error.isEmpty()) {
        Messages().show(QStringLiteral("Ошибка"), query.error, MessageService::Icon::Warning,
                        int(MessageService::Button::Ok), MessageService::Button::Ok);
        return;
    }
    // The SQL is kept so that a title click can re-sort the same search later.
    m_searchQueryText = query.sql;
    m_rez->setCommandText(m_searchQueryText);
    m_rez->open();
    // Index 3 is the result tab.
    m_pages->setCurrentIndex(3);
}

// Re-sorts the shown result by the clicked column by rewriting the stored SQL and reopening m_rez.
void TFormQueryParam::DBGridEh1TitleClick(const QString &field)
{
    // Does nothing during a search, or before any search has stored SQL containing "ORDER BY ".
    if (m_searching || !m_searchQueryText.contains(QStringLiteral("ORDER BY ")))
        return;
    const ComputationGuard guard(m_searching);
    m_make->setEnabled(false);
    const auto enable = qScopeGuard([this] { m_make->setEnabled(true); });
    // The rewritten text replaces the stored query, so later title clicks build on the latest
    // ordering.
    m_searchQueryText = ResortPaymentSearch(m_searchQueryText, field);
    m_rez->reopen(m_searchQueryText);
}
