#include "TFormPreview.h"

#include "PrintDBGridEh.h"

namespace {

const QString PageOfPages = QStringLiteral("Страница &[Page] из &[Pages]");

// A centred title in Times New Roman: small empty lines around it, the lines with their sizes.
struct TitleLine {
    QString text;
    int points;
};

QString titleHtml(const QList<TitleLine> &lines, int emptyBefore = 1)
{
    QString html = QStringLiteral("<div align=\"center\" style=\"font-family:'Times New Roman'\">");
    auto small = [] { return QStringLiteral("<p style=\"font-size:6pt; margin:0\">&nbsp;</p>"); };
    for (int i = 0; i < emptyBefore; ++i)
        html += small();
    for (const TitleLine &l : lines)
        html += QStringLiteral("<p style=\"font-size:%1pt; margin:0\">%2</p>")
                    .arg(l.points)
                    .arg(l.text.isEmpty() ? QStringLiteral("&nbsp;") : l.text.toHtmlEscaped());
    html += small();
    html += QStringLiteral("</div>");
    return html;
}

PrintDBGridEh *component(const char *name, const char *grid, QObject *owner, qreal marginMm)
{
    auto *c = new PrintDBGridEh(QString::fromLatin1(name), QString::fromLatin1(grid), owner);
    c->options().marginsMm = QMarginsF(marginMm, marginMm, marginMm, marginMm);
    return c;
}

} // namespace

TFormPreview::TFormPreview(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("FormPreview"));

    PrintDBGridEhStartSum = component("PrintDBGridEhStartSum", "DBGridEhStartMoney", this, 2);
    PrintDBGridEhStartSum->setTitleTemplate(
        titleHtml({{QStringLiteral("Остатки средств на расчетных счетах ОАО \"Колобра\""), 22},
                   {QStringLiteral("на %[DataDate] года"), 22}},
                  3));

    PrintDBGridEhMoneyMove = component("PrintDBGridEhMoneyMove", "DBGridEhMoneyMove", this, 2);
    PrintDBGridEhMoneyMove->options().fitToPageWidth = true;
    PrintDBGridEhMoneyMove->setTitleTemplate(titleHtml(
        {{QStringLiteral("Реестр платежей ОАО \"Колобра\""), 22}, {QStringLiteral("на %[DataDate] года"), 22}}, 3));

    PrintDBGridEhBankLines = component("PrintDBGridEhBankLines", "DBGridEhBankPayRep", this, 2);
    PrintDBGridEhBankLines->options().pageHeader = QStringLiteral("Банковские выписки");
    PrintDBGridEhBankLines->options().pageHeaderFont = QFont(QStringLiteral("Times New Roman"), 16);

    PrintDBGridEhBalansChange = component("PrintDBGridEhBalansChange", "DBGridEhBalansChange", this, 2);

    for (PrintDBGridEh **c : {&PrintDBGridEhBudget, &PrintDBGridEhBudgetPlus}) {
        const bool plus = c == &PrintDBGridEhBudgetPlus;
        *c = component(plus ? "PrintDBGridEhBudgetPlus" : "PrintDBGridEhBudget",
                       plus ? "DBGridEhBudgetPlus" : "DBGridEhBudget", this, 2);
        GridPrintOptions &o = (*c)->options();
        o.fitToPageWidth = true;
        o.optimalColumnWidths = true;
        o.fontFamily = QStringLiteral("Arial");
        o.pageFooter = PageOfPages;
    }

    PrintDBGridEhCashReport = component("PrintDBGridEhCashReport", "DBGridEhCashReport", this, 2);
    PrintDBGridEhCashReport->options().fitToPageWidth = true;
    PrintDBGridEhCashReport->options().pageFooter = PageOfPages;
    PrintDBGridEhCashReport->setTitleTemplate(titleHtml({{QStringLiteral("[TimeCaption]"), 16},
                                                         {QStringLiteral("[PlantCaption]"), 16},
                                                         {QString(), 16},
                                                         {QStringLiteral("Остаток на начало периода: [StartSum]"), 14}}));
    PrintDBGridEhCashReport->setAfterGridTemplate(
        titleHtml({{QStringLiteral("Расчетный остаток на конец периода: [FinishSum]"), 14}}));

    PrintDBGridEhSalesSvod = component("PrintDBGridEhSalesSvod", "DBGridEhSalesSvod", this, 1);
    PrintDBGridEhSalesSvod->setTitleTemplate(titleHtml(
        {{QStringLiteral("Сводный отчет по продажам ОАО \"КОЛОБРА\""), 18}, {QStringLiteral("[DateInterval]"), 18}}));
    PrintDBGridEhSalesPlant = component("PrintDBGridEhSalesPlant", "DBGridEhSalesPlant", this, 1);
    PrintDBGridEhSalesPlant->setTitleTemplate(titleHtml(
        {{QStringLiteral("Отчет по клиентам филиала [PlantName]"), 18}, {QStringLiteral("[DateInterval]"), 18}}));
    PrintDBGridEhSalesMonth = component("PrintDBGridEhSalesMonth", "DBGridEh3", this, 1);
    PrintDBGridEhSalesMonth->setTitleTemplate(titleHtml(
        {{QStringLiteral("Очет по продажам за каждый день"), 18}, {QStringLiteral("[DateInterval]"), 18}}));
    for (PrintDBGridEh *c : {PrintDBGridEhSalesSvod, PrintDBGridEhSalesPlant, PrintDBGridEhSalesMonth})
        c->options().fitToPageWidth = true;
}

PrintDBGridEh *TFormPreview::createBudMonthComponent(QObject *mainWindow)
{
    // Keeps the print component's default margins.
    PrintDBGridEh *c = component("PrintDBGridEhBudMonth", "DBGridEhBudMonth", mainWindow, 10);
    c->setTitleTemplate(titleHtml({{QStringLiteral("Платежный календарь за [Month] [Year] года"), 16},
                                   {QStringLiteral("по подразделению [PlantName]"), 16}}));
    return c;
}
