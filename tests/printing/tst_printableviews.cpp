/*
 * Logs into a copy of the demo database, installs the tab views, then renames every named label,
 * combo box and grid on the page control. Each print action is then triggered, and the test checks
 * that its preview has the right title and contains the texts those renamed controls show. Every
 * modal dialog is routed to m_script. Its handler counts preview dialogs, records their title and
 * saves them as PDF for text extraction, then rejects each dialog so nothing waits for a user.
 * m_controls keeps the widgets under their old names, so the expectations can still name them.
 * initTestCase must finish before any test, and trigger resets the recorded preview each time.
 */
#include "../shell/DemoLogin.h"
#include "PdfText.h"
#include "ScriptedMessages.h"
#include "bank/ui/BankTabs.h"
#include "budget/ui/BudgetTabs.h"
#include "cash/ui/CashReportTab.h"
#include "components/ui/DataGrid.h"
#include "printing/ui/PrintDBGridEh.h"
#include "printing/ui/TFormPreview.h"
#include "printing/ui/TPrintPreview.h"
#include "register/ui/RegisterTabs.h"
#include "sales/ui/SalesTab.h"
#include "shell/LocalConfig.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The working day chosen after login; the expected dates read "05.06.2006".
const QDate Day(2006, 6, 5);
const QString Tag = QStringLiteral("pv");

// The text a label or combo box shows.
QString shownText(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->currentText();
    return QString();
}
} // namespace

// The views declare what they print and connect their print actions themselves: with only the
// tabs installed and every label, combo box and grid renamed, each print action still previews
// its grid with the texts its view shows.
class TestPrintableViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void componentsBelongToTheViewsGrids();
    void printDoesNotDependOnControlNames_data();
    void printDoesNotDependOnControlNames();

private:
    QString trigger(const QString &page, const QString &action, QString *title);

    // Name of this test's own copy of the demo database.
    QString m_db = QStringLiteral("qt_printableviews");
    QTemporaryDir m_dir;
    DemoLogin::Script m_script;
    std::unique_ptr<DemoLogin::Window> m_window;
    std::unique_ptr<ScriptedMessages> m_messages;
    // QPointer becomes null if a control is destroyed, which makes the lookup in the test fail
    // instead of using a dangling pointer.
    QHash<QString, QPointer<QWidget>> m_controls; // by their names before renaming
    // The fields below are written by the preview handler during trigger.
    int m_shown = 0;
    QString m_title;
    QString m_text;
};

void TestPrintableViews::initTestCase()
{
    // Qt's test mode points standard paths at test locations, so settings written during the run
    // stay out of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    DemoLogin::create(m_db, Tag);
    LoginFixture::writeLocalIni(LocalConfig::pathIn(m_dir.path()));
    // Reached for dialogs through m_script; only TPrintPreview dialogs are recorded.
    m_script.other = [this](QDialog &dialog) {
        if (auto *preview = qobject_cast<TPrintPreview *>(&dialog)) {
            ++m_shown;
            m_title = preview->windowTitle();
            const QString file = m_dir.filePath(QStringLiteral("preview.pdf"));
            // If saving fails, the text stays empty, so every expected text is then reported as
            // missing.
            m_text = preview->saveAsPdf(file) ? squeezed(pdfText(file)) : QString();
        }
        // Every dialog is rejected so its exec returns at once.
        return int(QDialog::Rejected);
    };
    // Sends all modal dialogs to the script; cleanupTestCase removes the hook.
    ModalRunner::setHook([this](QDialog &d) { return m_script.answer(d); });
    m_messages = std::make_unique<ScriptedMessages>();
    m_window = std::make_unique<DemoLogin::Window>(m_db, LocalConfig::pathIn(m_dir.path()));
    TFormMain &form = *m_window->form;
    QVERIFY(RegisterTabs::install(form));
    QVERIFY(BankTabs::install(form));
    QVERIFY(BudgetTabs::install(form));
    QVERIFY(CashReportTab::install(form));
    QVERIFY(SalesTab::install(form));
    // The script answers the login dialog with this user, and the check below confirms that the
    // session took it.
    m_script.user = DemoLogin::service(Tag);
    form.ActionLoginExecute();
    QCOMPARE(form.session().UserName, m_script.user);
    // Set before triggering ActionDaySelect so the day dialog is answered with Day.
    m_script.date = Day;
    form.action("ActionDaySelect")->trigger();
    QCOMPARE(form.session().CurrentDay, Day);
    form.resize(1280, 800);
    // The window is shown and exposed before any action runs.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Every control printing used to look up by name gets another name.
    for (QWidget *w : form.PageControl1()->findChildren<QWidget *>()) {
        if (!qobject_cast<QLabel *>(w) && !qobject_cast<QComboBox *>(w) && !DataGrid::fromWidget(w))
            continue;
        // Unnamed widgets have no name to record; tab sheets keep their names because trigger
        // looks pages up by them.
        if (w->objectName().isEmpty() || form.tabSheet(w->objectName()) == w)
            continue;
        m_controls.insert(w->objectName(), w);
        w->setObjectName(QStringLiteral("renamed_") + w->objectName());
    }
    // Checks that renaming reached at least a label and a grid.
    QVERIFY(m_controls.contains("LabelBankLinesCaption"));
    QVERIFY(m_controls.contains("DBGridEhCashReport"));
}

void TestPrintableViews::cleanupTestCase()
{
    // The window is destroyed while the hook is still set, and the hook is cleared afterwards.
    m_window.reset();
    ModalRunner::setHook({});
}

QString TestPrintableViews::trigger(const QString &page, const QString &action, QString *title)
{
    TFormMain &form = *m_window->form;
    form.PageControl1()->setCurrentWidget(form.tabSheet(page));
    // Lets the page switch take effect before the action runs.
    QCoreApplication::processEvents();
    m_shown = 0;
    m_title.clear();
    m_text.clear();
    QAction *a = form.action(action);
    // A missing or disabled action shows nothing, which is reported as "0 previews".
    if (a && a->isEnabled())
        a->trigger();
    *title = m_shown == 1 ? m_title : QString::number(m_shown) + " previews";
    return m_text;
}

void TestPrintableViews::componentsBelongToTheViewsGrids()
{
    TFormMain &form = *m_window->form;
    TFormPreview *components = TFormPreview::find(form);
    QVERIFY(components);
    // Pairs each print component with the original name of the grid it must print; the per-day
    // sales component belongs to DBGridEh3.
    const QList<QPair<PrintDBGridEh *, QString>> expected{
        {components->component("PrintDBGridEhStartSum"), "DBGridEhStartMoney"},
        {components->component("PrintDBGridEhMoneyMove"), "DBGridEhMoneyMove"},
        {components->component("PrintDBGridEhBankLines"), "DBGridEhBankPayRep"},
        {components->component("PrintDBGridEhBalansChange"), "DBGridEhBalansChange"},
        {components->component("PrintDBGridEhBudget"), "DBGridEhBudget"},
        {components->component("PrintDBGridEhBudgetPlus"), "DBGridEhBudgetPlus"},
        {components->component("PrintDBGridEhCashReport"), "DBGridEhCashReport"},
        {components->component("PrintDBGridEhBudMonth"), "DBGridEhBudMonth"},
        {components->component("PrintDBGridEhSalesSvod"), "DBGridEhSalesSvod"},
        {components->component("PrintDBGridEhSalesPlant"), "DBGridEhSalesPlant"},
        {components->component("PrintDBGridEhSalesMonth"), "DBGridEh3"},
    };
    for (const auto &[component, grid] : expected) {
        QVERIFY2(component, qPrintable(grid));
        // Matches by the DataGrid behind the renamed widget, so the binding cannot come from the
        // control's name.
        QVERIFY2(component->grid() && component->grid() == DataGrid::fromWidget(m_controls.value(grid)),
                 qPrintable(grid));
    }
    // The payment calendar component is owned by the form, the cash report one by the components
    // holder.
    QCOMPARE(components->component("PrintDBGridEhBudMonth")->parent(), &form);
    QCOMPARE(components->component("PrintDBGridEhCashReport")->parent(), components);
}

void TestPrintableViews::printDoesNotDependOnControlNames_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title"); // of the preview window
    QTest::addColumn<QStringList>("texts"); // "@Name": the text of the control once named Name
    // The preview title shared by every row except the day register.
    const QString grid = QStringLiteral("Предварительный просмотр и печать");
    QTest::newRow("start balances") << "TabSheetStartMoney" << "ActionPrintOstatok" << grid
                                    << QStringList{"на 05.06.2006 года"};
    // The day register has its own preview title with the day's date.
    QTest::newRow("day register") << "TabSheetPayData" << "ActionPrintAdvData" << "Отчет за 05.06.2006"
                                  << QStringList{"@ComboBoxPlantName", "@LabelIncomeSum", "@LabelDayOstatok"};
    QTest::newRow("bank lines") << "TabSheetBankInfo" << "ActionPrintBankLines" << grid
                                << QStringList{"@LabelBankLinesCaption"};
    QTest::newRow("balance change") << "TabSheetBalansChange" << "ActionPrintBalans" << grid
                                    << QStringList{"@LabelBankBalansDay", "@LabelBankBalansHolder"};
    QTest::newRow("budget") << "TabSheetBudget" << "ActionPrintBudget" << grid
                            << QStringList{"@LabelBudgetInterval", "@ComboBoxBudgetTarget"};
    QTest::newRow("payment calendar") << "TabSheetBudMonth" << "ActionPrintBudMonth" << grid
                                      << QStringList{"@ComboBoxBudMonthM", "@ComboBoxBudMonthY", "@ComboBoxBudMonth"};
    QTest::newRow("cash report") << "TabSheetCashReport" << "ActionPrintCashReport" << grid
                                 << QStringList{"@LabelCashCaption", "@ComboBoxCashTarget", "@DBText1", "@DBText2"};
    QTest::newRow("sales summary") << "TabSheetSales" << "ActionPrintSalesSvod" << grid
                                   << QStringList{"@LabelSaleInterval"};
    QTest::newRow("sales customers") << "TabSheetSales" << "ActionPrintSalesPlant" << grid
                                     << QStringList{"@LabelSaleInterval"};
}

void TestPrintableViews::printDoesNotDependOnControlNames()
{
    QFETCH(QString, page);
    QFETCH(QString, action);
    QFETCH(QString, title);
    QFETCH(QStringList, texts);
    QString shownTitle;
    const QString text = trigger(page, action, &shownTitle);
    QCOMPARE(shownTitle, title);
    // Taken by value so that "@Name" can be replaced by the control's text.
    for (QString t : texts) {
        if (t.startsWith('@')) {
            const QWidget *control = m_controls.value(t.mid(1));
            QVERIFY2(control, qPrintable(t));
            // The expected text is read from the control at run time, so it follows whatever data
            // the demo database holds.
            t = squeezed(shownText(control));
            QVERIFY2(!t.isEmpty(), qPrintable(t));
        }
        QVERIFY2(text.contains(t), qPrintable(t + " not in: " + text.left(400)));
    }
}

QTEST_MAIN(TestPrintableViews)
#include "tst_printableviews.moc"
