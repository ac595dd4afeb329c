/*
 * Builds the balance change tab: a top panel with the day caption, a hidden holder caption and the
 * holder combo, above a grid bound to the view's data set. The view's captionsChanged signal
 * refreshes both captions. A user choice in the combo reaches the view as an index, run inside
 * ErrorDisplay::guard.
 */
#include "BalansChangeTab.h"

#include "bank/BalansChangeView.h"
#include "components/ui/DataGrid.h"
#include "shell/ErrorDisplay.h"
#include "shell/ui/GridColumnDefs.h"

#include "components/ui/ShownText.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QColor Navy(0x00, 0x00, 0x80);

// Bold 19-pixel font of the given family, used by the captions and the combo; the style hint picks
// a similar font when the family is missing.
QFont panelFont(const QString &family, QFont::StyleHint hint)
{
    QFont f(family);
    f.setStyleHint(hint);
    f.setPixelSize(19);
    f.setBold(true);
    return f;
}

// The label goes through ShownText::plain first, then gets its name, centring, serif font and a
// navy WindowText colour.
QLabel *captionLabel(const QString &name, QWidget *parent)
{
    auto *l = ShownText::plain(new QLabel(parent));
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(panelFont(QStringLiteral("Times New Roman"), QFont::Serif));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Navy);
    l->setPalette(pal);
    return l;
}

} // namespace

BalansChangeTab::BalansChangeTab(BalansChangeView &view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("BalansChangeTabContent"));

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("PanelBalansTop"));
    m_day = captionLabel(QStringLiteral("LabelBankBalansDay"), m_panel);
    // The holder line is printed above the grid, not shown: the combo shows the holder.
    m_holder = captionLabel(QStringLiteral("LabelBankBalansHolder"), m_panel);
    m_holder->hide();

    m_combo = new QComboBox(m_panel);
    m_combo->setObjectName(QStringLiteral("ComboBoxBankBalansHolder"));
    m_combo->setFont(panelFont(QStringLiteral("Courier New"), QFont::Monospace));
    QPalette pal = m_combo->palette();
    pal.setColor(QPalette::Text, Navy);
    pal.setColor(QPalette::ButtonText, Navy);
    m_combo->setPalette(pal);
    m_combo->setMaxVisibleItems(17);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(40);
    // The combo is sized once from its hint, with room for 40 characters; it is not in any layout,
    // so nothing resizes it afterwards.
    m_combo->resize(m_combo->sizeHint());

    // The day caption is laid out; the combo below it is placed by PanelBalansTopResize, which
    // only moves it sideways.
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 6, 0, 6);
    panelLayout->setSpacing(4);
    // The day label's height is fixed to one text line plus 4 pixels, so the combo's top below can
    // be computed before the layout runs.
    m_day->setFixedHeight(QFontMetrics(m_day->font()).height() + 4);
    panelLayout->addWidget(m_day);
    // Reserves the combo's height in the layout, because the combo itself is positioned by hand.
    panelLayout->addSpacing(m_combo->height());
    // Top margin 6 + day height + spacing 4: with a 26-pixel day label the combo's top is 36.
    const int comboTop = 6 + m_day->height() + 4;
    m_combo->move(0, comboTop);
    // Panel height is comboTop + combo height + bottom margin 6, for example 36 + 30 + 6 = 72.
    m_panel->setFixedHeight(comboTop + m_combo->height() + 6);

    const BankGridLayout layout = BalansChangeView::gridLayout();
    m_grid = new DataGrid(QStringLiteral("DBGridEhBalansChange"), this);
    m_grid->setRowLines(layout.rowLines);
    m_grid->setReadOnly(layout.readOnly);
    m_grid->setIndicatorVisible(true);
    // The grid shares the view's data set, so every reload of the view shows here without further
    // calls.
    m_grid->setDataSet(view.dataSet());
    GridColumnDefs::setColumns(*m_grid, layout.columns);
    GridColumnDefs::hintFullText(*m_grid, {QStringLiteral("AccountHolder"), QStringLiteral("AccountNum")});

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_panel);
    box->addWidget(m_grid, 1);

    // Filling the combo at login sends no signal; only the user's choice does.
    connect(m_combo, &QComboBox::activated, this,
            [this] { ErrorDisplay::guard([this] { ComboBoxBankBalansHolderChange(); }); });
    // Captions change only on this signal, so the labels stay empty until the view first emits it.
    connect(&m_view, &BalansChangeView::captionsChanged, this, &BalansChangeTab::showCaptions);
}

void BalansChangeTab::showCaptions()
{
    m_day->setText(m_view.dayCaption());
    m_holder->setText(m_view.holderCaption());
}

void BalansChangeTab::ComboBoxBankBalansHolderChange()
{
    // The view receives only the row index of the chosen item, not its text.
    m_view.ComboBoxBankBalansHolderChange(m_combo->currentIndex());
}
