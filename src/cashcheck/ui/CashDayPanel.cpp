/*
 * Shows, above one branch's payments, the expected balance of each bank for the day, and marks the
 * day when it differs from its latest approval. refresh loads the projection through
 * CashCheckStore and compares its ApprovalPrint with the latest approved one. It then fills the
 * grid and the per-payment balances and shows the panel. clear resets all of that and hides the
 * panel, and both emit refreshed. balanceAfter and belowLimit answer only while the panel is
 * active.
 */
#include "CashDayPanel.h"

#include "cashcheck/ApprovalPrint.h"
#include "cashcheck/CashCheckStore.h"
#include "components/ui/ShownText.h"
#include "data/FormatFloat.h"
#include "shell/MessageService.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString money(double v)
{
    return FormatFloat(QStringLiteral("### ### ##0.00"), v).trimmed();
}

// Red and any value outside the listed ones fall through to the red colour.
QColor statusColor(CashStatus status)
{
    switch (status) {
    case CashStatus::Green:
        return QColor(0xd8, 0xf0, 0xd0);
    case CashStatus::Amber:
        return QColor(0xff, 0xe0, 0x90);
    case CashStatus::Red:
        break;
    }
    return QColor(0xff, 0xb8, 0xb0);
}

// As in statusColor, Red and any unlisted value fall through to the last text.
QString statusText(CashStatus status)
{
    switch (status) {
    case CashStatus::Green:
        return QStringLiteral("в норме");
    case CashStatus::Amber:
        return QStringLiteral("близко к минимуму");
    case CashStatus::Red:
        break;
    }
    return QStringLiteral("ниже минимума");
}

} // namespace

// The order must match the cells built in fill, and the count sets the grid's column count.
QStringList CashDayPanel::columnTitles()
{
    return {QStringLiteral("Банк"),      QStringLiteral("На начало"),       QStringLiteral("+Поступления"),
            QStringLiteral("−Платежи"),  QStringLiteral("На конец"),        QStringLiteral("Без поступлений"),
            QStringLiteral("Минимум"),   QStringLiteral("Запас"),           QStringLiteral("Уровень"),
            QStringLiteral("Состояние"), QStringLiteral("Примечание")};
}

CashDayPanel::CashDayPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelCashProjection"));
    m_grid = new QTableWidget(0, int(columnTitles().size()), this);
    m_grid->setObjectName(QStringLiteral("GridCashProjection"));
    m_grid->setHorizontalHeaderLabels(columnTitles());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Holds the approval caption; fill decides whether it and the button are visible.
    m_changed = ShownText::plain(new QLabel(ApprovalPrint::changedCaption(), this));
    m_changed->setObjectName(QStringLiteral("LabelApprovalChanged"));
    QFont bold = m_changed->font();
    bold.setBold(true);
    m_changed->setFont(bold);
    m_changed->setStyleSheet(QStringLiteral("color: #b00000"));
    m_showChanges = new QToolButton(this);
    m_showChanges->setObjectName(QStringLiteral("ButApprovalChanges"));
    m_showChanges->setText(QStringLiteral("Что изменилось…"));
    connect(m_showChanges, &QToolButton::clicked, this, &CashDayPanel::showChanges);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new QLabel(QStringLiteral("Ожидаемый остаток по банкам:"), this));
    top->addSpacing(16);
    top->addWidget(m_changed);
    top->addWidget(m_showChanges);
    top->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(m_grid);
    // Starts hidden and inactive. refreshed is emitted here before anything can be connected to
    // it.
    clear();
}

void CashDayPanel::clear()
{
    m_active = false;
    m_balance.clear();
    m_below.clear();
    m_changes.clear();
    m_grid->setRowCount(0);
    hide();
    emit refreshed();
}

void CashDayPanel::refresh(Connection &connection, const QDate &day, const QString &plantPrefix)
{
    // An empty prefix means all branches at once, so the panel is hidden, as it is for an invalid
    // day or a database without cash checks.
    if (plantPrefix.isEmpty() || !day.isValid() || !CashCheckStore::available(connection)) {
        clear();
        return;
    }
    // On any failure the panel is cleared before the error goes on. No old figures or half-set
    // changes stay shown.
    try {
        const CashProjection projection = CashCheckStore::loadBranch(connection, day, plantPrefix);
        const std::optional<QString> approved = ApprovalPrint::latest(connection, plantPrefix, day);
        // With no approval on record there is nothing to compare, so no changes are shown.
        m_changes = approved ? ApprovalPrint::differences(*approved, ApprovalPrint::of(projection)) : QStringList();
        fill(projection);
    } catch (...) {
        clear();
        throw;
    }
    // Set only after a full load, so balanceAfter and belowLimit never answer from a failed one.
    m_active = true;
    show();
    emit refreshed();
}

void CashDayPanel::fill(const CashProjection &p)
{
    // Only allowed expenses have a balance. For each one, belowLimit compares it with its bank's
    // minimum in kopecks. For example, minimum 500.00 and balance 499.99 give 49999 < 50000, so
    // true.
    m_balance = p.balanceAfter();
    m_below.clear();
    for (const DayRow &r : p.rows) {
        const auto it = m_balance.constFind(r.npp);
        if (it == m_balance.constEnd())
            continue;
        const BankProjection *b = p.bank(r.bank);
        if (b)
            m_below.insert(r.npp, CashLimits::cents(*it) < CashLimits::cents(b->limit.minBalance));
    }
    m_grid->setRowCount(int(p.banks.size()));
    for (int i = 0; i < p.banks.size(); ++i) {
        const BankProjection &b = p.banks.at(i);
        // The level cell adds "(нет лимита)" where the defaults hold. The note cell joins the
        // bank's note and the forbidden sum with "; " only when both are present.
        const QStringList cells{b.bank.isEmpty() ? QStringLiteral("(банк не указан)") : b.bank,
                                money(b.start),
                                money(b.income),
                                money(b.allowed),
                                money(b.end()),
                                money(b.firmEnd()),
                                money(b.limit.minBalance),
                                money(b.limit.warnMargin),
                                CashLimits::levelCode(b.limit.level) + (b.limit.stored ? QString() : QStringLiteral(" (нет лимита)")),
                                statusText(b.status()),
                                b.note() + (b.forbiddenCount ? (b.note().isEmpty() ? QString() : QStringLiteral("; "))
                                                                   + QStringLiteral("запрещено ") + money(b.forbidden)
                                                             : QString())};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c)); // item texts are plain
            item->setBackground(statusColor(b.status()));
            // Columns 1 to 7, start through margin, hold sums and are right-aligned.
            if (c > 0 && c < 8)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(i, c, item);
        }
    }
    // The grid is sized for at most five bank rows; more scroll.
    const int rows = qMin(int(p.banks.size()), 5);
    m_grid->setFixedHeight(m_grid->horizontalHeader()->sizeHint().height() + 4
                           + rows * m_grid->verticalHeader()->defaultSectionSize());
    m_changed->setVisible(!m_changes.isEmpty());
    m_showChanges->setVisible(!m_changes.isEmpty());
}

// nullopt while inactive or for an NPP without a balance, such as income or a forbidden payment.
std::optional<double> CashDayPanel::balanceAfter(int npp) const
{
    const auto it = m_balance.constFind(npp);
    if (!m_active || it == m_balance.constEnd())
        return std::nullopt;
    return *it;
}

// Unknown NPPs read as not below.
bool CashDayPanel::belowLimit(int npp) const
{
    return m_active && m_below.value(npp, false);
}

void CashDayPanel::showChanges()
{
    Messages().information(m_changes.join(QLatin1Char('\n')), ApprovalPrint::changedCaption());
}
