/*
 * Builds the statement lines tab: a raised top frame with the clickable caption and the select and
 * reload buttons, above a grid bound to the view's data set. Each user action runs inside
 * ErrorDisplay::guard and forwards to BankLinesView or opens the selector dialog. The caption
 * follows the view's captionChanged signal.
 */
#include "BankInfoTab.h"

#include "TFormBankLineSelector.h"
#include "bank/BankLinesView.h"
#include "components/ui/DataGrid.h"
#include "shell/ErrorDisplay.h"
#include "shell/ui/GridColumnDefs.h"
#include "shell/ui/LinkLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

BankInfoTab::BankInfoTab(BankLinesView &view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("BankInfoTabContent"));

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("PanelBankLinesTop"));
    top->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_caption = new LinkLabel(QStringLiteral("LabelBankLinesCaption"), top);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setWordWrap(true);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    // Expanding width with word wrap lets a long caption take the spare room and grow in height
    // instead of pushing the buttons out.
    m_caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_select = new QPushButton(QStringLiteral("Выбор данных"), top);
    m_select->setObjectName(QStringLiteral("ButSelectBankLines"));
    m_reload = new QPushButton(QStringLiteral("Обновить"), top);
    m_reload->setObjectName(QStringLiteral("ButBankReload"));
    m_reload->setDefault(true);

    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    // Stretch factor 1 gives the caption all spare width, while the buttons keep their own size.
    row->addWidget(m_caption, 1);
    row->addWidget(m_select);
    row->addWidget(m_reload);

    const BankGridLayout layout = BankLinesView::gridLayout();
    m_grid = new DataGrid(QStringLiteral("DBGridEhBankPayRep"), this);
    m_grid->setRowLines(layout.rowLines);
    m_grid->setReadOnly(layout.readOnly);
    m_grid->setDataSet(view.dataSet());
    GridColumnDefs::setColumns(*m_grid, layout.columns);
    m_grid->setFrozenCols(layout.frozenColumns);
    GridColumnDefs::hintFullText(*m_grid, {QStringLiteral("BankName"), QStringLiteral("AccountNum"),
                                           QStringLiteral("AccountHolder"), QStringLiteral("Reason"),
                                           QStringLiteral("AgentAccount"), QStringLiteral("AgentName")});

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(top);
    box->addWidget(m_grid, 1);

    // Turns a no-argument member handler into a slot that runs it inside ErrorDisplay::guard;
    // handler is captured by value because the returned lambda outlives this call.
    const auto guarded = [this](void (BankInfoTab::*handler)()) {
        return [this, handler] { ErrorDisplay::guard([&] { (this->*handler)(); }); };
    };
    connect(m_reload, &QPushButton::clicked, this, guarded(&BankInfoTab::ButBankReloadClick));
    connect(m_select, &QPushButton::clicked, this, guarded(&BankInfoTab::ButSelectBankLinesClick));
    connect(m_caption, &LinkLabel::clicked, this, guarded(&BankInfoTab::LabelBankLinesCaptionClick));
    // Title clicks carry a field name, so they need their own lambda rather than the no-argument
    // helper above.
    connect(m_grid, &DataGrid::titleClicked, this, [this](const QString &field) {
        ErrorDisplay::guard([&] { DBGridEhBankPayRepTitleClick(field); });
    });
    // "Обновить" is the default button of the tab: Enter anywhere in it reloads.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), this);
        // The shortcut fires only while focus is inside this tab, so Enter in other tabs does not
        // reload the statement.
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        // Calling click() sends the key through the button's clicked connection and therefore
        // through its guard.
        connect(enter, &QShortcut::activated, m_reload, &QPushButton::click);
    }
    connect(&m_view, &BankLinesView::captionChanged, m_caption, &QLabel::setText);
    // Sets the initial text, because the signal only reports later changes.
    m_caption->setText(m_view.caption());
}

void BankInfoTab::ButBankReloadClick()
{
    m_view.ButBankReloadClick();
}

void BankInfoTab::ButSelectBankLinesClick()
{
    // The dialog is parented to the tab's top-level window.
    TFormBankLineSelector::runFor(m_view, window());
}

void BankInfoTab::DBGridEhBankPayRepTitleClick(const QString &field)
{
    m_view.DBGridEhBankPayRepTitleClick(field);
}
