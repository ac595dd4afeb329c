/*
 * Builds the header above the payment details as two panels side by side. The left panel holds the
 * caption, branch and day labels, a navigator on the expense grid, a hand-placed branch combo and
 * the show-forbidden check box. The right panel holds a read-only grid of start sums per bank with
 * a footer total, the expected income and a hidden approve button. All controls are public members
 * for the page to fill and connect. The bank grid is kept as wide as its two columns and refitted
 * when shown and on font changes.
 */
#include "PayDataHeader.h"

#include "GridNavigator.h"
#include "components/ui/DataGrid.h"

#include "components/ui/ShownText.h"

#include <QCheckBox>
#include <QEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a plain-text label with the given object name; an empty name is allowed.
QLabel *label(const QString &text, QWidget *parent, const QString &name = QString())
{
    auto *l = ShownText::plain(new QLabel(text, parent));
    l->setObjectName(name);
    return l;
}

} // namespace

PayDataHeader::PayDataHeader(DataGrid *expenses, DataSet *ostatok, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelPayDataTop"));
    // Created before buildLeft, which places it in the left column.
    DBNavigator1 = new GridNavigator(QStringLiteral("DBNavigator1"), expenses, this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(16);
    // Stretch 0 keeps the left panel at its natural width; the right panel takes the remaining
    // room.
    layout->addWidget(buildLeft(), 0);
    layout->addWidget(buildRight(ostatok), 1);
}

QWidget *PayDataHeader::buildLeft()
{
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("PanelPayDataLeft"));
    auto *caption = label(QStringLiteral("Реестр текущих платежей"), left, QStringLiteral("LabelPayDataCaption"));
    QFont big = caption->font();
    big.setPointSize(big.pointSize() + 4);
    caption->setFont(big);
    LabelPlantName = label(QString(), left, QStringLiteral("LabelPlantName"));
    LabelCurrentDay = label(QStringLiteral("выберите текущую дату"), left, QStringLiteral("LabelCurrentDay"));
    QFont dayFont = LabelCurrentDay->font();
    dayFont.setPointSize(dayFont.pointSize() + 2);
    LabelCurrentDay->setFont(dayFont);

    // The combo lies in its panel by hand: 20 pixels narrower than the panel, 10 from the left.
    PanelComboBox = new QWidget(left);
    PanelComboBox->setObjectName(QStringLiteral("PanelComboBox"));
    ComboBoxPlantName = new QComboBox(PanelComboBox);
    ComboBoxPlantName->setObjectName(QStringLiteral("ComboBoxPlantName"));
    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setStyleHint(QFont::Serif);
    serif.setBold(true);
    ComboBoxPlantName->setFont(serif);
    QPalette pal = ComboBoxPlantName->palette();
    for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        pal.setColor(role, QColor(0, 0, 255));
    ComboBoxPlantName->setPalette(pal);
    ComboBoxPlantName->setMaxVisibleItems(17);
    ComboBoxPlantName->adjustSize();
    ComboBoxPlantName->move(10, 2);
    // Worked out: the panel is at least 380 wide, so the combo at x = 10 is 360 wide; the panel is
    // 4 pixels taller than the combo's size hint, 2 above and 2 below it.
    PanelComboBox->setMinimumSize(380, ComboBoxPlantName->sizeHint().height() + 4);
    // Sized only after the panel's minimum is set, since its width is derived from it.
    ComboBoxPlantName->resize(PanelComboBox->minimumWidth() - 20, ComboBoxPlantName->sizeHint().height());

    CheckBoxShowDisabledSum = new QCheckBox(QStringLiteral("Включая запрещенные"), left);
    CheckBoxShowDisabledSum->setObjectName(QStringLiteral("CheckBoxShowDisabledSum"));

    auto *v = new QVBoxLayout(left);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    v->addWidget(caption);
    v->addWidget(LabelPlantName);
    v->addWidget(LabelCurrentDay);
    v->addWidget(DBNavigator1);
    v->addWidget(PanelComboBox);
    v->addWidget(CheckBoxShowDisabledSum);
    v->addStretch(1);
    return left;
}

// Width is the two column widths plus both frame sides and 2 pixels; e.g. widths 110 and 95 with a
// frame of 1 give 209.
void PayDataHeader::fitOstatokGrid()
{
    // The columns' widths follow the font the grid gets in the window.
    DBGridEh2->setFixedWidth(DBGridEh2->columnWidth(QStringLiteral("BANK_NAME"))
                             + DBGridEh2->columnWidth(QStringLiteral("START_SUM")) + 2 * DBGridEh2->frameWidth() + 2);
}

void PayDataHeader::showEvent(QShowEvent *event)
{
    // Fitted on every show and on each font change below, the moments at which the column widths
    // can follow a new font.
    fitOstatokGrid();
    QWidget::showEvent(event);
}

void PayDataHeader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        fitOstatokGrid();
    QWidget::changeEvent(event);
}

QWidget *PayDataHeader::buildRight(DataSet *ostatok)
{
    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("PanelPayDataRight"));
    DBGridEh2 = new DataGrid(QStringLiteral("DBGridEh2"), right);
    // Read-only, with no indicator column and no selection: the grid only shows sums.
    DBGridEh2->setReadOnly(true);
    DBGridEh2->setIndicatorVisible(false);
    DBGridEh2->setDataSet(ostatok);
    DBGridEh2->addColumn({.field = QStringLiteral("BANK_NAME"),
                          .title = QStringLiteral("Банк"),
                          .width = 110,
                          .footer = FooterKind::Text,
                          .footerText = QStringLiteral("Итого:")});
    DBGridEh2->addColumn({.field = QStringLiteral("START_SUM"),
                          .title = QStringLiteral("Сумма"),
                          .width = 95,
                          .displayFormat = QStringLiteral("### ### ##0.00"),
                          .footer = FooterKind::Sum});
    DBGridEh2->setSelectionEnabled(false);
    // The grid is 170 pixels high and spans layout rows 0 to 2, so the labels and the approve
    // button sit beside it.
    DBGridEh2->setFixedHeight(170);

    LabelIncomeSum = label(QStringLiteral("0.00"), right, QStringLiteral("LabelIncomeSum"));
    QFont sumFont = LabelIncomeSum->font();
    sumFont.setPointSize(sumFont.pointSize() + 2);
    LabelIncomeSum->setFont(sumFont);
    ButApprove = new QPushButton(QStringLiteral("Утвердить"), right);
    ButApprove->setObjectName(QStringLiteral("ButApprove"));
    ButApprove->setMinimumWidth(120);
    // Starts hidden; nothing in this class shows it.
    ButApprove->hide();

    auto *grid = new QGridLayout(right);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->addWidget(label(QStringLiteral("остаток на начало дня:"), right), 0, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(DBGridEh2, 0, 1, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(label(QStringLiteral("Предполагаемые поступления:"), right), 0, 2, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(LabelIncomeSum, 0, 3, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(ButApprove, 2, 2, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    // An empty stretching fifth column keeps columns 0 to 3 packed to the left.
    grid->setColumnStretch(4, 1);
    return right;
}
