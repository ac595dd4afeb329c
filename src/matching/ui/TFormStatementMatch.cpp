/*
 * Runs the statement matching for a chosen range of days and branch and shows the result in four
 * read-only grids: approved payments, bank statement lines, candidates and totals per account.
 * "Сверить" reloads m_view with the scope and showAll refills every grid from the view's outcome.
 * Moving the current row in the line grid or the payment grid fills the candidate grid from that
 * side, and m_shownCandidates is kept index for index with the candidate rows. Each decision
 * button checks its selection, then goes through act, which shows a MatchRefused as an error and
 * otherwise redraws everything.
 */
#include "TFormStatementMatch.h"

#include "MatchRowsModel.h"
#include "components/ui/ShownText.h"
#include "data/DataSet.h"
#include "data/SqlText.h"
#include "matching/MatchStore.h"
#include "shell/ErrorDisplay.h"
#include "shell/MessageService.h"
#include "shell/Session.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Builds a grid over one model: whole-row, single selection, no editing, fixed row heights and no
// row header, so a current row always stands for one item of the model.
QTableView *grid(const QString &name, MatchRowsModel *model, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->hide();
    return view;
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

TFormStatementMatch::TFormStatementMatch(Connection &connection, const Session &session, const DataSet *plantList,
                                         QWidget *parent)
    : QWidget(parent, Qt::Window), m_session(session), m_plantList(plantList), m_view(connection, session)
{
    setObjectName(QStringLiteral("TFormStatementMatch"));
    setWindowTitle(QStringLiteral("Сверка с выписками"));
    resize(1200, 800);

    // Payments and lines take their titles and numeric-column flags from MatchView; the candidates
    // get an empty flag list.
    m_payments = new MatchRowsModel(MatchView::paymentTitles(), MatchView::paymentNumeric(), this);
    m_lines = new MatchRowsModel(MatchView::lineTitles(), MatchView::lineNumeric(), this);
    m_candidates = new MatchRowsModel(MatchView::candidateTitles(), {}, this);
    // Footer columns follow the fields of MatchView::AccountTotals in showAll; only the first, the
    // account number, is not numeric.
    m_footer = new MatchRowsModel({QStringLiteral("№ счета"), QStringLiteral("Выписка"), QStringLiteral("Сопоставлено"),
                                   QStringLiteral("Не сопоставлено"), QStringLiteral("Разница")},
                                  {false, true, true, true, true}, this);

    auto *top = new QHBoxLayout;
    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("DateEditMatchFrom"));
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("DateEditMatchTo"));
    // Both date edits share the popup calendar and the day.month.year format.
    for (QDateEdit *d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    m_branch = new QComboBox(this);
    m_branch->setObjectName(QStringLiteral("ComboBoxMatchPlant"));
    auto *run = button(QStringLiteral("ButMatchRun"), QStringLiteral("Сверить"), this);
    // The two date labels go through ShownText::plain like every other label the window adds.
    top->addWidget(ShownText::plain(new QLabel(QStringLiteral("с:"), this)));
    top->addWidget(m_from);
    top->addWidget(ShownText::plain(new QLabel(QStringLiteral("по:"), this)));
    top->addWidget(m_to);
    top->addWidget(m_branch, 1);
    top->addWidget(run);

    m_caption = ShownText::plain(new QLabel(this));
    m_caption->setObjectName(QStringLiteral("LabelMatchCaption"));

    m_paymentGrid = grid(QStringLiteral("GridMatchPayments"), m_payments, this);
    m_lineGrid = grid(QStringLiteral("GridMatchLines"), m_lines, this);
    m_candidateGrid = grid(QStringLiteral("GridMatchCandidates"), m_candidates, this);
    m_footerGrid = grid(QStringLiteral("GridMatchAccounts"), m_footer, this);
    m_footerGrid->setMaximumHeight(120);

    auto *actions = new QHBoxLayout;
    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("EditMatchReason"));
    m_reason->setPlaceholderText(QStringLiteral("Причина (для отклонения и отметки)"));
    auto *confirm = button(QStringLiteral("ButConfirm"), QStringLiteral("Подтвердить"), this);
    auto *reject = button(QStringLiteral("ButReject"), QStringLiteral("Отклонить"), this);
    auto *hand = button(QStringLiteral("ButHandMatch"), QStringLiteral("Сопоставить вручную"), this);
    auto *unmatch = button(QStringLiteral("ButUnmatch"), QStringLiteral("Отменить сопоставление"), this);
    auto *mark = button(QStringLiteral("ButMark"), QStringLiteral("Отметить"), this);
    // The order of this list is the order of the buttons from left to right, with the reason field
    // taking the remaining width.
    for (QWidget *w : std::initializer_list<QWidget *>{confirm, reject, hand, unmatch, mark})
        actions->addWidget(w);
    actions->addWidget(m_reason, 1);

    auto *grids = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(grids);
    auto *leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->addWidget(ShownText::plain(new QLabel(QStringLiteral("Утвержденные платежи"), left)));
    leftBox->addWidget(m_paymentGrid);
    auto *right = new QWidget(grids);
    auto *rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    rightBox->addWidget(ShownText::plain(new QLabel(QStringLiteral("Строки выписок (дебет)"), right)));
    rightBox->addWidget(m_lineGrid);
    rightBox->addWidget(m_footerGrid);
    auto *vertical = new QSplitter(Qt::Vertical, this);
    vertical->addWidget(grids);
    auto *bottom = new QWidget(vertical);
    auto *bottomBox = new QVBoxLayout(bottom);
    bottomBox->setContentsMargins(0, 0, 0, 0);
    bottomBox->addWidget(ShownText::plain(new QLabel(QStringLiteral("Кандидаты"), bottom)));
    bottomBox->addWidget(m_candidateGrid);
    bottomBox->addLayout(actions);

    auto *box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(m_caption);
    box->addWidget(vertical, 1);

    // Both ends start at today, so a first run covers one day unless setScope sets the range.
    const QDate today = QDate::currentDate();
    m_from->setDate(today);
    m_to->setDate(today);
    fillBranches();

    // Only the run button is wrapped in ErrorDisplay::guard here; each decision handler does its
    // own selection checks and then calls guard itself. setScope calls ButMatchRunClick without a
    // guard, so its errors reach the caller.
    connect(run, &QPushButton::clicked, this, [this] { ErrorDisplay::guard([this] { ButMatchRunClick(); }); });
    connect(confirm, &QPushButton::clicked, this, [this] { ButConfirmClick(); });
    connect(reject, &QPushButton::clicked, this, [this] { ButRejectClick(); });
    connect(hand, &QPushButton::clicked, this, [this] { ButHandMatchClick(); });
    connect(unmatch, &QPushButton::clicked, this, [this] { ButUnmatchClick(); });
    connect(mark, &QPushButton::clicked, this, [this] { ButMarkClick(); });
    // The candidate grid follows whichever grid last changed its current row: a line shows the
    // payments that could match it, a payment the lines.
    connect(m_lineGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCandidatesOfLine(); });
    connect(m_paymentGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCandidatesOfPayment(); });
}

// Rebuilds the branch list. The first item has empty data, which the matching scope reads as all
// branches.
void TFormStatementMatch::fillBranches()
{
    m_branch->clear();
    m_branch->addItem(m_session.AllUnitsCaption.isEmpty() ? QStringLiteral("Все подразделения") : m_session.AllUnitsCaption,
                      QString());
    // Starts at index 1, so the first entry of the session's prefix list never becomes an item of
    // its own.
    for (int i = 1; i < m_session.PlantPrefixList.size(); ++i) {
        const QString prefix = m_session.PlantPrefixList[i];
        QString name = prefix;
        // Without an open plant list the prefix itself is the caption. Otherwise every row is
        // scanned with no early exit, so the last row whose trimmed SENDPREFIX equals the prefix
        // gives the name.
        if (m_plantList && m_plantList->isOpen())
            for (int r = 0; r < m_plantList->rowCount(); ++r)
                if (m_plantList->value(r, QStringLiteral("SENDPREFIX")).toString().trimmed() == prefix)
                    name = m_plantList->value(r, QStringLiteral("PLANT_NAME")).toString();
        m_branch->addItem(name, prefix);
    }
}

// Selects the branch whose data equals plantPrefix. A non-empty prefix that is not in the list is
// appended with the prefix as its caption. An empty prefix that findData cannot locate leaves the
// current branch as it was.
void TFormStatementMatch::setScope(const QDate &from, const QDate &to, const QString &plantPrefix)
{
    m_from->setDate(from);
    m_to->setDate(to);
    const int index = m_branch->findData(plantPrefix);
    if (index >= 0)
        m_branch->setCurrentIndex(index);
    else if (!plantPrefix.isEmpty()) {
        m_branch->addItem(plantPrefix, plantPrefix);
        m_branch->setCurrentIndex(m_branch->count() - 1);
    }
    // Runs the matching at once, so the grids show the new scope when this returns.
    ButMatchRunClick();
}

void TFormStatementMatch::ButMatchRunClick()
{
    // Refills the branch list only when at most the "all" item is there and its size differs from
    // the prefix list's. For example, with three prefixes and one item it refills. A refill clears
    // the combo, so the first item becomes current.
    if (m_branch->count() != m_session.PlantPrefixList.size() && m_branch->count() <= 1)
        fillBranches();
    // The scope is read from the widgets at this moment; an empty branch string means all
    // branches.
    m_view.reload(MatchScope{m_from->date(), m_to->date(), m_branch->currentData().toString()});
    showAll();
}

// Every grid row r stands for payments()[r] or lines()[r], the outcome indexes in the view's
// order. currentLine and currentPayment rely on this order.
void TFormStatementMatch::showAll()
{
    const MatchRun::Outcome &o = m_view.outcome();
    QVector<QVector<QVariant>> rows;
    for (int i : m_view.payments())
        rows.append(m_view.paymentRow(i));
    m_payments->setRows(rows);
    rows.clear();
    QStringList tips;
    for (int i : m_view.lines()) {
        rows.append(m_view.lineRow(i));
        // Each line row's tooltip is the reason the input line carries.
        tips.append(o.input.lines[i].reason);
    }
    m_lines->setRows(rows, tips);
    rows.clear();
    for (const MatchView::AccountTotals &t : m_view.footer())
        rows.append({t.account, t.total, t.matched, t.open, t.difference});
    m_footer->setRows(rows);
    // The candidate grid and m_shownCandidates are emptied together, so no decision can be applied
    // to a candidate from an earlier outcome.
    m_candidates->setRows({});
    m_shownCandidates.clear();
    // The interval is taken from the outcome's scope, not from the date edits. The last number is
    // the outcome's count of automatic matches written.
    m_caption->setText(QStringLiteral("Сверка %1: платежей %2, строк выписок %3, сопоставлено автоматически %4")
                           .arg(IntervalText(o.scope.from, o.scope.to))
                           .arg(m_view.payments().size())
                           .arg(m_view.lines().size())
                           .arg(o.written));
}

// Maps the grid's current row to an outcome index. It gives -1 when there is no current row (row
// -1) or the row lies past the view's line list.
int TFormStatementMatch::currentLine() const
{
    const int row = m_lineGrid->currentIndex().row();
    return row >= 0 && row < m_view.lines().size() ? m_view.lines()[row] : -1;
}

int TFormStatementMatch::currentPayment() const
{
    const int row = m_paymentGrid->currentIndex().row();
    return row >= 0 && row < m_view.payments().size() ? m_view.payments()[row] : -1;
}

// Fills the candidate grid for the current line, one tooltip per candidate from the view's score
// breakdown, and does nothing without a current line.
void TFormStatementMatch::showCandidatesOfLine()
{
    const int line = currentLine();
    if (line < 0)
        return;
    m_candidatesOfLine = true;
    m_shownCandidates = m_view.candidatesOfLine(line);
    QVector<QVector<QVariant>> rows;
    QStringList tips;
    for (const auto &ref : std::as_const(m_shownCandidates)) {
        rows.append(m_view.candidateRow(ref, true));
        tips.append(m_view.breakdown(ref));
    }
    m_candidates->setRows(rows, tips);
    // The line's proposal is used as a row of the candidate grid. With no proposal (negative) the
    // first row becomes current. An empty list gives an invalid index and no current candidate.
    const int proposal = m_view.outcome().result.lines[line].proposal;
    m_candidateGrid->setCurrentIndex(m_candidates->index(proposal >= 0 ? proposal : 0, 0));
}

// Same filling as for a line, but from the payment's side (candidateRow with false), and the first
// candidate always becomes current.
void TFormStatementMatch::showCandidatesOfPayment()
{
    const int payment = currentPayment();
    if (payment < 0)
        return;
    m_candidatesOfLine = false;
    m_shownCandidates = m_view.candidatesOfPayment(payment);
    QVector<QVector<QVariant>> rows;
    QStringList tips;
    for (const auto &ref : std::as_const(m_shownCandidates)) {
        rows.append(m_view.candidateRow(ref, false));
        tips.append(m_view.breakdown(ref));
    }
    m_candidates->setRows(rows, tips);
    m_candidateGrid->setCurrentIndex(m_candidates->index(0, 0));
}

// Does nothing until the view has loaded an outcome. A MatchRefused is shown as an error and the
// grids stay as they were. Any other exception leaves to the caller's ErrorDisplay::guard. After
// success the whole window is redrawn from the new outcome.
template <typename Work> void TFormStatementMatch::act(Work work)
{
    if (!m_view.loaded())
        return;
    try {
        work();
    } catch (const MatchRefused &refused) {
        Messages().error(refused.text());
        return;
    }
    showAll();
}

void TFormStatementMatch::ButConfirmClick()
{
    // The candidate is found through the grid's current row in m_shownCandidates. The reference is
    // copied out before acting, because showAll empties that list.
    const int row = m_candidateGrid->currentIndex().row();
    if (row < 0 || row >= m_shownCandidates.size()) {
        Messages().error(QStringLiteral("Выберите кандидата."));
        return;
    }
    const auto ref = m_shownCandidates[row];
    ErrorDisplay::guard([&] { act([&] { m_view.confirm(ref); }); });
}

void TFormStatementMatch::ButRejectClick()
{
    const int row = m_candidateGrid->currentIndex().row();
    if (row < 0 || row >= m_shownCandidates.size()) {
        Messages().error(QStringLiteral("Выберите кандидата."));
        return;
    }
    const auto ref = m_shownCandidates[row];
    // The reason is trimmed before it reaches reject.
    ErrorDisplay::guard([&] { act([&] { m_view.reject(ref, m_reason->text().trimmed()); }); });
}

void TFormStatementMatch::ButHandMatchClick()
{
    // Matching by hand ignores the candidate grid; it pairs the current line with the current
    // payment, and both must exist.
    const int line = currentLine();
    const int payment = currentPayment();
    if (line < 0 || payment < 0) {
        Messages().error(QStringLiteral("Выберите строку выписки и платеж."));
        return;
    }
    ErrorDisplay::guard([&] { act([&] { m_view.matchByHand(line, payment); }); });
}

void TFormStatementMatch::ButUnmatchClick()
{
    const int line = currentLine();
    if (line < 0) {
        Messages().error(QStringLiteral("Выберите строку выписки."));
        return;
    }
    ErrorDisplay::guard([&] {
        act([&] {
            // One button undoes either decision: a marked line is unmarked, any other state is
            // unmatched.
            if (m_view.outcome().result.lines[line].state == LineState::Marked)
                m_view.unmark(line);
            else
                m_view.unmatch(line);
        });
    });
}

void TFormStatementMatch::ButMarkClick()
{
    const int line = currentLine();
    if (line < 0) {
        Messages().error(QStringLiteral("Выберите строку выписки."));
        return;
    }
    // The reason is passed as typed, without trimming, unlike the reject reason.
    ErrorDisplay::guard([&] { act([&] { m_view.mark(line, m_reason->text()); }); });
}
