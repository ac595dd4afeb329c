/*
 * Shows a CashReport as a tab and sends the user's actions back to it. The caption click, the
 * branch pick and the title click each change the report's state and call ReloadCashReport. The
 * report's changed signal then drives showReport, which copies the caption, column marks,
 * visibility and balances into the widgets. install builds the report and the tab, places the tab,
 * keeps the grid widths, registers the day refresh and declares the print. The report reads the
 * branch straight from this tab's combo.
 */
#include "CashReportTab.h"

#include "cash/CashReport.h"
#include "components/ui/DataGrid.h"
#include "data/DataSet.h"
#include "printing/ui/PrintDBGridEh.h"
#include "printing/ui/PrintableView.h"
#include "shell/DayViewState.h"
#include "shell/ErrorDisplay.h"
#include "shell/TDataModuleMySQL.h"
#include "shell/ui/GridColumnDefs.h"
#include "shell/ui/LinkLabel.h"
#include "shell/ui/ModalRunner.h"
#include "shell/ui/TFormBudgetInterval.h"
#include "shell/ui/TFormMain.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace {

const QColor Navy(0x00, 0x00, 0x80);
const QColor Blue(0x00, 0x00, 0xFF);

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Makes a right-aligned, bold, blue label for one balance, at least 160 px wide so large sums fit.
QLabel *sumText(const QString &name, QWidget *parent)
{
    auto *l = plainLabel(QString(), parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(160);
    QFont f = l->font();
    f.setPixelSize(16);
    f.setBold(true);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Blue);
    l->setPalette(pal);
    return l;
}

} // namespace

CashReportTab::CashReportTab(CashReport &report, QWidget *parent) : QWidget(parent), m_report(report)
{
    setObjectName(QStringLiteral("CashReportTabContent"));

    m_caption = new LinkLabel(QStringLiteral("LabelCashCaption"), this);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setAlignment(Qt::AlignCenter);
    QFont cf(QStringLiteral("Times New Roman"));
    cf.setStyleHint(QFont::Serif);
    cf.setPixelSize(19);
    cf.setUnderline(true);
    m_caption->setFont(cf);

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("ComboBoxCashTarget"));
    QFont comboFont(QStringLiteral("Courier New"));
    comboFont.setStyleHint(QFont::Monospace);
    comboFont.setPixelSize(19);
    comboFont.setBold(true);
    m_combo->setFont(comboFont);
    QPalette pal = m_combo->palette();
    pal.setColor(QPalette::Text, Navy);
    pal.setColor(QPalette::ButtonText, Navy);
    m_combo->setPalette(pal);
    m_combo->setMaxVisibleItems(17);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(40);

    m_startText = sumText(QStringLiteral("DBText1"), this);
    m_finishText = sumText(QStringLiteral("DBText2"), this);

    m_grid = new DataGrid(QStringLiteral("DBGridEhCashReport"), this);
    m_grid->setReadOnly(true);
    m_grid->setIndicatorVisible(true);
    m_grid->setFooterColors(QColor(Qt::yellow), Navy);
    // The grid shows the report's orders set directly, so each reopen refills it. Columns come
    // from CashReport::gridColumns; only their alignments are adjusted here.
    m_grid->setDataSet(report.SQLClientDataSetCashReport());
    GridColumnDefs::setColumns(*m_grid, CashReport::gridColumns());
    m_grid->updateColumn(QStringLiteral("DocNumber"), [](GridColumn &c) { c.alignment = Qt::AlignRight; });
    m_grid->updateColumn(QStringLiteral("AccountNum"), [](GridColumn &c) { c.alignment = Qt::AlignHCenter; });
    m_grid->updateColumn(QStringLiteral("PAY_DATE"), [](GridColumn &c) { c.alignment = Qt::AlignHCenter; });
    GridColumnDefs::hintFullText(*m_grid, {QStringLiteral("AgentName")});

    // The top strip: caption, then the branch combo and the start balance side by side.
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("PanelCashTop"));
    auto *topBox = new QVBoxLayout(top);
    topBox->setContentsMargins(4, 6, 4, 6);
    topBox->addWidget(m_caption);
    auto *row = new QHBoxLayout;
    row->addWidget(m_combo);
    row->addStretch(1);
    row->addWidget(plainLabel(QStringLiteral("Остаток на начало периода:"), top));
    row->addWidget(m_startText);
    topBox->addLayout(row);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(4, 4, 4, 4);
    bottom->addStretch(1);
    bottom->addWidget(plainLabel(QStringLiteral("Остаток на конец периода:"), this));
    bottom->addWidget(m_finishText);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(top);
    box->addWidget(m_grid, 1);
    box->addLayout(bottom);

    // The report reads the combo's current index on every call. Once the combo is gone, the
    // QPointer is null and the report falls back to 0, which means all branches.
    report.bindPlantIndex([combo = QPointer<QComboBox>(m_combo)] { return combo ? combo->currentIndex() : 0; });

    // activated fires only when the user picks an item, not when code refills the combo, so a
    // refill does not reload the report. Each handler runs inside ErrorDisplay::guard because the
    // handlers pass their errors to the caller.
    connect(m_combo, &QComboBox::activated, this, [this] { ErrorDisplay::guard([this] { ComboBoxCashTargetChange(); }); });
    connect(m_caption, &LinkLabel::clicked, this, [this] { ErrorDisplay::guard([this] { LabelCashCaptionClick(); }); });
    connect(m_grid, &DataGrid::titleClicked, this,
            [this](const QString &field) { ErrorDisplay::guard([this, field] { DBGridEhCashReportTitleClick(field); }); });
    // Every changed emission, two per reload, repaints the tab from the report.
    connect(&m_report, &CashReport::changed, this, &CashReportTab::showReport);
}

CashReportTab *CashReportTab::install(TFormMain &form)
{
    if (!form.dataModule())
        return nullptr;
    auto *report = new CashReport(&form.dataModule()->SQLConnection1(), form.session(), form.dayViews(), &form);
    auto *tab = new CashReportTab(*report);
    form.installTabContent(QStringLiteral("TabSheetCashReport"), tab);
    GridColumnDefs::keepWidths(form.gridLayouts(), tab->m_grid);
    // A new day selection reloads the report directly, outside ErrorDisplay::guard, so its errors
    // go to whatever runs the refresher.
    form.dayRefreshers().add(DaySelection::Refresh::CashReport, [report] { report->ReloadCashReport(); });
    tab->declarePrint(form);
    return tab;
}

void CashReportTab::declarePrint(TFormMain &form)
{
    using PrintableView::titleHtml;
    PrintDBGridEh *c = PrintableView::component(form, QStringLiteral("PrintDBGridEhCashReport"), m_grid, 2);
    c->options().fitToPageWidth = true;
    c->options().pageFooter = PrintableView::pageOfPages();
    // The empty third line leaves a gap between the branch line and the start balance.
    c->setTitleTemplate(titleHtml({{QStringLiteral("[TimeCaption]"), 16},
                                   {QStringLiteral("[PlantCaption]"), 16},
                                   {QString(), 16},
                                   {QStringLiteral("Остаток на начало периода: [StartSum]"), 14}}));
    c->setAfterGridTemplate(titleHtml({{QStringLiteral("Расчетный остаток на конец периода: [FinishSum]"), 14}}));
    PrintableView::onAction(form.action(QStringLiteral("ActionPrintCashReport")), form, [this, c] {
        // The macros are read from the widgets at print time, so the print matches what the tab
        // shows.
        const PrintMacroList macros{{QStringLiteral("[TimeCaption]"), m_caption->text()},
                                    {QStringLiteral("[StartSum]"), m_startText->text()},
                                    {QStringLiteral("[FinishSum]"), m_finishText->text()},
                                    {QStringLiteral("[PlantCaption]"), m_combo->currentText()}};
        // All branches side by side need the wide page.
        const bool allUnits = m_combo->currentIndex() == 0;
        return PrintableView::Print{c, macros, {}, allUnits ? QPageLayout::Landscape : QPageLayout::Portrait};
    });
}

void CashReportTab::showReport()
{
    m_caption->setText(m_report.caption());
    // Each column's mark and visibility are copied from the report. A marked column is shaded grey
    // and tagged 1; an unmarked one is white and tagged 0.
    for (const CashReport::Column &column : m_report.columns()) {
        const bool marked = column.marked;
        const bool visible = column.visible;
        m_grid->updateColumn(column.field, [marked, visible](GridColumn &c) {
            c.tag = marked ? 1 : 0;
            c.background = marked ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white);
            c.visible = visible;
        });
    }
    // On the first changed of a reload both balances come back empty, because the data sets are
    // closed.
    m_startText->setText(m_report.startSumText());
    m_finishText->setText(m_report.finishSumText());
    // Footers are recalculated because the orders set under the grid was just closed or reopened.
    m_grid->recalcFooters();
}

void CashReportTab::ComboBoxCashTargetChange()
{
    m_report.ReloadCashReport();
}

void CashReportTab::LabelCashCaptionClick()
{
    // An existing shared dialog is reused. Otherwise a temporary one is made over this window, and
    // the unique_ptr frees it on every return path.
    TFormBudgetInterval *dialog = TFormBudgetInterval::instance();
    std::unique_ptr<TFormBudgetInterval> own;
    if (!dialog) {
        own = std::make_unique<TFormBudgetInterval>(window());
        dialog = own.get();
    }
    dialog->setInterval(m_report.periodStart(), m_report.periodEnd());
    dialog->setWindowTitle(QStringLiteral("Интервал отчета по кассе"));
    // A cancelled dialog leaves the interval unchanged and skips the reload.
    if (ModalRunner::exec(*dialog) != QDialog::Accepted)
        return;
    // The interval is stored in the shared DayViewState before the reload, which builds every
    // statement from it.
    m_report.setInterval(dialog->startDate(), dialog->stopDate());
    m_report.ReloadCashReport();
}

void CashReportTab::DBGridEhCashReportTitleClick(const QString &field)
{
    // A click that reports no field is ignored, so neither toggleMark nor the reload runs for it.
    if (field.isEmpty())
        return;
    m_report.toggleMark(field);
    // The reload applies the new sort at once and, through changed, reshades the column.
    m_report.ReloadCashReport();
}
