/*
 * Logs into a copy of the demo database, installs the tab views and GridPrintActions, then checks
 * what each print action previews. The dialog hook records each TPrintPreview into m_shown: the
 * count, title, printer orientation, page count and the text saved as PDF. It rejects every
 * dialog. trigger resets m_shown, fires an action and returns the record. The tests cover each
 * action's title, orientation and texts, and how the budget print follows the focused grid. They
 * also cover how the cash report's orientation follows the selected branch, and the margins and
 * macro escaping of the print components.
 */
#include "../shell/DemoLogin.h"
#include "PdfText.h"
#include "ScriptedMessages.h"
#include "bank/ui/BankTabs.h"
#include "budget/ui/BudgetTabs.h"
#include "cash/ui/CashReportTab.h"
#include "components/ui/DataGrid.h"
#include "components/ui/GridTableView.h"
#include "printing/ui/GridPrintActions.h"
#include "printing/ui/PrintDBGridEh.h"
#include "printing/ui/TFormPreview.h"
#include "printing/ui/TPrintPreview.h"
#include "register/ui/RegisterTabs.h"
#include "sales/ui/SalesTab.h"
#include "shell/LocalConfig.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QDate Day(2006, 6, 5);
const QString Tag = QStringLiteral("pa");

// What one preview showed.
struct Shown {
    // Number of previews opened; anything other than 1 means the action misbehaved.
    int count = 0;
    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int pages = 0;
    // When saving fails, this holds the error text instead.
    QString text; // of the preview saved as PDF
};
} // namespace

// The print actions of the main window's grid views, logged in on a copy of the demo database:
// each previews its grid with its titles, macros and orientation.
class TestPrintActions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void actionPreviewsItsGrid_data();
    void actionPreviewsItsGrid();
    void budgetFollowsTheFocusedGrid();
    void cashReportOrientationFollowsTheBranch();
    void componentsAndTemplates();

private:
    Shown trigger(const QString &action);
    void show(const QString &page);

    QString m_db = QStringLiteral("qt_printactions");
    QTemporaryDir m_dir;
    DemoLogin::Script m_script;
    std::unique_ptr<DemoLogin::Window> m_window;
    std::unique_ptr<ScriptedMessages> m_messages;
    Shown m_shown;
};

void TestPrintActions::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    DemoLogin::create(m_db, Tag);
    LoginFixture::writeLocalIni(LocalConfig::pathIn(m_dir.path()));
    m_script.other = [this](QDialog &dialog) {
        if (auto *preview = qobject_cast<TPrintPreview *>(&dialog)) {
            ++m_shown.count;
            m_shown.title = preview->windowTitle();
            // Read from the preview's printer, so it shows the orientation the action chose.
            m_shown.orientation = preview->printer().pageLayout().orientation();
            m_shown.pages = preview->pageCount();
            const QString file = m_dir.filePath(QStringLiteral("preview.pdf"));
            QString error;
            if (preview->saveAsPdf(file, &error))
                m_shown.text = squeezed(pdfText(file));
            else
                m_shown.text = QStringLiteral("<not saved: %1>").arg(error);
        }
        return int(QDialog::Rejected);
    };
    ModalRunner::setHook([this](QDialog &d) { return m_script.answer(d); });
    m_messages = std::make_unique<ScriptedMessages>();
    m_window = std::make_unique<DemoLogin::Window>(m_db, LocalConfig::pathIn(m_dir.path()));
    TFormMain &form = *m_window->form;
    RegisterTabs::install(form);
    BankTabs::install(form);
    BudgetTabs::install(form);
    CashReportTab::install(form);
    SalesTab::install(form);
    // Installed after the tabs and before login.
    GridPrintActions::install(form);
    m_script.user = DemoLogin::service(Tag);
    form.ActionLoginExecute();
    QCOMPARE(form.session().UserName, m_script.user);
    m_script.date = Day;
    form.action("ActionDaySelect")->trigger();
    QCOMPARE(form.session().CurrentDay, Day);
    form.resize(1280, 800);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

void TestPrintActions::cleanupTestCase()
{
    m_window.reset();
    ModalRunner::setHook({});
}

void TestPrintActions::show(const QString &page)
{
    TFormMain &form = *m_window->form;
    form.PageControl1()->setCurrentWidget(form.tabSheet(page));
    QCoreApplication::processEvents();
}

Shown TestPrintActions::trigger(const QString &action)
{
    // Reset so a missing or disabled action returns count 0 instead of the previous result.
    m_shown = Shown();
    QAction *a = m_window->form->action(action);
    if (!a || !a->isEnabled())
        return m_shown;
    a->trigger();
    return m_shown;
}

void TestPrintActions::actionPreviewsItsGrid_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("action");
    // -1 means the action must keep the printer's orientation.
    QTest::addColumn<int>("orientation"); // -1: the one the printer had
    QTest::addColumn<QStringList>("texts"); // "@Name": the text of the label Name
    // Formatted as the titles print the date, "05.06.2006".
    const QString day = Day.toString("dd.MM.yyyy");
    QTest::newRow("start balances") << "TabSheetStartMoney" << "ActionPrintOstatok" << int(QPageLayout::Landscape)
        << QStringList{"Остатки средств на расчетных счетах ОАО \"Колобра\"", "на " + day + " года"};
    // The day movement print keeps whatever orientation the printer had.
    QTest::newRow("day movement") << "TabSheetMoneyMove" << "ActionPrintMoneyMove" << -1
        << QStringList{"Реестр платежей ОАО \"Колобра\"", "на " + day + " года"};
    QTest::newRow("bank lines") << "TabSheetBankInfo" << "ActionPrintBankLines" << int(QPageLayout::Landscape)
        << QStringList{"Банковские выписки", "@LabelBankLinesCaption"};
    QTest::newRow("balance change") << "TabSheetBalansChange" << "ActionPrintBalans" << int(QPageLayout::Landscape)
        << QStringList{"@LabelBankBalansDay", "@LabelBankBalansHolder"};
    QTest::newRow("budget") << "TabSheetBudget" << "ActionPrintBudget" << int(QPageLayout::Portrait)
        << QStringList{"Расшифровка расходов по статьям затрат", "Страница 1 из"};
    QTest::newRow("payment calendar") << "TabSheetBudMonth" << "ActionPrintBudMonth" << int(QPageLayout::Landscape)
        << QStringList{"Платежный календарь за", "года", "по подразделению"};
    QTest::newRow("sales summary") << "TabSheetSales" << "ActionPrintSalesSvod" << int(QPageLayout::Landscape)
        << QStringList{"Сводный отчет по продажам ОАО \"КОЛОБРА\"", "@LabelSaleInterval"};
    QTest::newRow("sales customers") << "TabSheetSales" << "ActionPrintSalesPlant" << int(QPageLayout::Landscape)
        << QStringList{"Отчет по клиентам филиала", "@LabelSaleInterval"};
    QTest::newRow("sales per day") << "TabSheetSales" << "ActionPrintSalesMonth" << int(QPageLayout::Landscape)
        << QStringList{"Очет по продажам за каждый день", "@LabelSaleInterval"};
}

void TestPrintActions::actionPreviewsItsGrid()
{
    QFETCH(QString, page);
    QFETCH(QString, action);
    QFETCH(int, orientation);
    QFETCH(QStringList, texts);
    show(page);
    // Runs twice, with the shared printer set to portrait and then landscape; fixed-orientation
    // actions must override it, and -1 must leave it unchanged.
    for (QPageLayout::Orientation before : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        TPrintPreview::sharedPrinter().setPageOrientation(before);
        const Shown shown = trigger(action);
        QCOMPARE(shown.count, 1);
        QCOMPARE(shown.title, QStringLiteral("Предварительный просмотр и печать"));
        QCOMPARE(int(shown.orientation), orientation < 0 ? int(before) : orientation);
        QVERIFY(shown.pages >= 1);
        for (QString t : texts) {
            if (t.startsWith('@')) {
                // Controls keep their names in this test, so the label is found by name.
                const QLabel *label = m_window->form->findChild<QLabel *>(t.mid(1));
                QVERIFY2(label && !label->text().trimmed().isEmpty(), qPrintable(t));
                t = squeezed(label->text());
            }
            QVERIFY2(shown.text.contains(t), qPrintable(t + " not in: " + shown.text.left(400)));
        }
    }
}

void TestPrintActions::budgetFollowsTheFocusedGrid()
{
    TFormMain &form = *m_window->form;
    show("TabSheetBudget");
    const QString interval = form.findChild<QLabel *>("LabelBudgetInterval")->text();
    const QString target = form.findChild<QComboBox *>("ComboBoxBudgetTarget")->currentText();
    QVERIFY(!interval.isEmpty());
    form.activateWindow();
    // Focusing the income grid must switch the budget print to the income title; activateWindow
    // lets the focus take.
    form.findChild<DataGrid *>("DBGridEhBudgetPlus")->view()->setFocus();
    QCoreApplication::processEvents();
    Shown shown = trigger("ActionPrintBudget");
    // The income title is followed by the interval label and the selected target, each squeezed.
    QVERIFY2(shown.text.contains("Расшифровка доходов по статьям затрат " + squeezed(interval) + " " + squeezed(target)),
             qPrintable(shown.text.left(400)));
    QVERIFY(!shown.text.contains("Расшифровка расходов"));
    // Moving focus back to the expense grid must restore the expense title.
    form.findChild<DataGrid *>("DBGridEhBudget")->view()->setFocus();
    QCoreApplication::processEvents();
    shown = trigger("ActionPrintBudget");
    QVERIFY(shown.text.contains("Расшифровка расходов по статьям затрат"));
}

void TestPrintActions::cashReportOrientationFollowsTheBranch()
{
    TFormMain &form = *m_window->form;
    show("TabSheetCashReport");
    auto *combo = form.findChild<QComboBox *>("ComboBoxCashTarget");
    // At least two branches are needed to compare both orientations.
    QVERIFY(combo && combo->count() > 1);
    for (int index : {0, 1}) {
        combo->setCurrentIndex(index);
        QCoreApplication::processEvents();
        const Shown shown = trigger("ActionPrintCashReport");
        QCOMPARE(shown.count, 1);
        // The first branch prints landscape and the second portrait.
        QCOMPARE(shown.orientation, index == 0 ? QPageLayout::Landscape : QPageLayout::Portrait);
        const QString caption = squeezed(form.findChild<QLabel *>("LabelCashCaption")->text());
        QVERIFY2(shown.text.contains(caption), qPrintable(caption + " | " + shown.text.left(300)));
        QVERIFY(shown.text.contains(squeezed(combo->currentText())));
        // The opening and closing balances are printed after their captions, taken from the
        // DBText1 and DBText2 labels.
        QVERIFY(shown.text.contains("Остаток на начало периода: " + squeezed(form.findChild<QLabel *>("DBText1")->text())));
        QVERIFY(shown.text.contains("Расчетный остаток на конец периода: " + squeezed(form.findChild<QLabel *>("DBText2")->text())));
        QVERIFY(shown.text.contains("Страница 1 из"));
    }
}

void TestPrintActions::componentsAndTemplates()
{
    TFormMain &form = *m_window->form;
    TFormPreview *preview = GridPrintActions::FormPreview(form);
    QVERIFY(preview);
    QCOMPARE(preview->parent(), &form);
    PrintDBGridEh *budMonth = GridPrintActions::component(form, "PrintDBGridEhBudMonth");
    QVERIFY(budMonth);
    QCOMPARE(budMonth->parent(), &form);
    // Margins: 2 mm, the sales ones 1 mm.
    QCOMPARE(preview->component("PrintDBGridEhStartSum")->options().marginsMm, QMarginsF(2, 2, 2, 2));
    QCOMPARE(preview->component("PrintDBGridEhSalesPlant")->options().marginsMm, QMarginsF(1, 1, 1, 1));
    // A macro value is printed as written, never as markup.
    preview->component("PrintDBGridEhSalesPlant")->setMacros({{"[PlantName]", "<i>Филиал</i>"}, {"[DateInterval]", "за 05.06.2006"}});
    const GridPrintOptions o = preview->component("PrintDBGridEhSalesPlant")->resolvedOptions();
    QVERIFY(o.titleIsRich);
    // The tags of "<i>Филиал</i>" must appear as &lt; and &gt; entities, so they print as
    // characters rather than italics.
    QVERIFY(o.title.contains("Отчет по клиентам филиала &lt;i&gt;Филиал&lt;/i&gt;"));
}

QTEST_MAIN(TestPrintActions)
#include "tst_printactions.moc"
