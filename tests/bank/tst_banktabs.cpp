/*
 * Tests BankTabs installed into the main form of a DemoLogin window on a copy of the demo
 * database. Logins and day choices go through scripted dialogs. The hook set in init passes
 * dialogs run through ModalRunner to m_script, so login, day and selector dialogs are answered
 * without a user. ScriptedMessages collects message boxes, and cleanup fails the test if any was
 * shown. Row counts and sums are checked against SQL run on a separate admin connection with
 * DayLines, the same conditions the statement tab uses. init builds a new window and tabs for each
 * test.
 */
#include "../shell/DemoLogin.h"
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "bank/BalansChangeView.h"
#include "bank/BankLinesView.h"
#include "bank/BankViews.h"
#include "bank/ui/BalansChangeTab.h"
#include "bank/ui/BankInfoTab.h"
#include "bank/ui/BankTabs.h"
#include "bank/ui/TFormBankLineSelector.h"
#include "components/ui/DataGrid.h"
#include "components/ui/GridTableView.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "shell/LocalConfig.h"
#include "shell/ui/LinkLabel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The demo day every test selects; the statement caption then shows it as both the start and the
// end of the period.
const QDate Day(2006, 6, 5);
// Passed to the DemoLogin helpers that create the database and pick user names.
const QString Tag = QStringLiteral("bt");
// The lines the statement tab shows for the day.
const QString DayLines = "FROM BankPayReg WHERE PayDate = '2006-06-05' AND AccessLevel <= 10 "
                         "AND CONCAT(AccountNum) LIKE '2600%'";

// Rounds to whole cents so that sums from the grid and from SQL compare without floating-point
// noise; for example, 1000.25 becomes 100025.
qint64 cents(const QVariant &value)
{
    return qRound64(value.toDouble() * 100.0);
}
} // namespace

// The bank statement and balance change tabs in the main window, logged in on a copy of the demo
// database.
class TestBankTabs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void daySelectionShowsTheDaysLines();
    void titleClickSorts_data();
    void titleClickSorts();
    void selectorFilters_data();
    void selectorFilters();
    void balansFooterIsStartPlusCreditsMinusDebits();
    void holderChoiceNarrowsTheBalans();
    void reloadRefreshesBothTabs();
    void levelZeroLeavesTheBankViews();
    void gridWidthsAreNotKept();

private:
    void login(const QString &user);
    void selectDay(const QDate &day);
    void show(const QString &page);
    QVariant scalar(const QString &sql);

    QString m_db = QStringLiteral("qt_banktabs");
    // Temporary folder for the local ini and the grid layout file, removed with the test object.
    QTemporaryDir m_dir;
    Connection m_admin;
    // Replaced in each init, so answers or an `other` handler from one test never reach the next.
    DemoLogin::Script m_script;
    std::unique_ptr<DemoLogin::Window> m_window;
    std::unique_ptr<ScriptedMessages> m_messages;
    // Set again by init for each new window.
    BankTabs *m_tabs = nullptr;
};

void TestBankTabs::initTestCase()
{
    // Test mode points standard paths at test locations instead of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    DemoLogin::create(m_db, Tag);
    TestDb::connect(m_admin, m_db);
    LoginFixture::writeLocalIni(LocalConfig::pathIn(m_dir.path()));
    // The demo day must have lines, or every count below would agree with nothing.
    QVERIFY(scalar("SELECT COUNT(*) " + DayLines).toInt() > 100);
}

void TestBankTabs::init()
{
    m_script = DemoLogin::Script();
    // The hook captures `this`, so cleanup clears it before the next window is built.
    ModalRunner::setHook([this](QDialog &d) { return m_script.answer(d); });
    m_messages = std::make_unique<ScriptedMessages>();
    m_window = std::make_unique<DemoLogin::Window>(m_db, LocalConfig::pathIn(m_dir.path()));
    m_tabs = BankTabs::install(*m_window->form);
    QVERIFY(m_tabs);
}

void TestBankTabs::cleanup()
{
    // Checked before the window is destroyed, listing the texts of any messages so a failure shows
    // what appeared.
    QVERIFY2(m_messages->shown.isEmpty(), qPrintable(m_messages->texts().join("; ")));
    // The window goes before the message collector and the hook, so nothing it does while closing
    // escapes them.
    m_window.reset();
    m_messages.reset();
    ModalRunner::setHook(nullptr);
    // Removes the extra line that reloadRefreshesBothTabs inserts, even if that test failed
    // halfway.
    m_admin.execute("DELETE FROM BankPayReg WHERE DocNum = 'qt-extra'");
}

void TestBankTabs::login(const QString &user)
{
    m_script.user = user;
    // The login dialog is answered by m_script, which uses the user set just above.
    m_window->form->ActionLoginExecute();
    QCOMPARE(m_window->form->session().UserName, user);
}

void TestBankTabs::selectDay(const QDate &day)
{
    m_script.date = day;
    // Triggers the day action; the scripted date answers its dialog.
    m_window->form->action("ActionDaySelect")->trigger();
    QCOMPARE(m_window->form->session().CurrentDay, day);
}

void TestBankTabs::show(const QString &page)
{
    TFormMain &form = *m_window->form;
    // A fixed, non-maximised size and an exposed window give real header geometry for the mouse
    // clicks and position checks.
    form.setWindowState(Qt::WindowNoState);
    form.resize(1280, 800);
    form.show();
    form.PageControl1()->setCurrentWidget(form.tabSheet(page));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

QVariant TestBankTabs::scalar(const QString &sql)
{
    // Returns an empty QVariant when the query gives no rows, instead of indexing out of range.
    return m_admin.fetch(sql).rows.value(0).value(0);
}

void TestBankTabs::daySelectionShowsTheDaysLines()
{
    login(DemoLogin::service(Tag));
    BankInfoTab *tab = m_tabs->infoTab();
    DataGrid *grid = tab->DBGridEhBankPayRep();
    selectDay(Day);
    // The grid shows exactly the lines DayLines selects, with one day as both the start and the
    // end of the period.
    QCOMPARE(grid->model()->rowCount(), scalar("SELECT COUNT(*) " + DayLines).toInt());
    QCOMPARE(tab->LabelBankLinesCaption()->text(), QString("Данные за период с 05.06.2006 по 05.06.2006"));
    QVERIFY(tab->LabelBankLinesCaption()->font().bold());
    QCOMPARE(cents(grid->footerValue("PlusSum")), cents(scalar("SELECT SUM(PlusSum) " + DayLines)));
    QCOMPARE(cents(grid->footerValue("MinusSum")), cents(scalar("SELECT SUM(MinusSum) " + DayLines)));
    // The footer of the date column holds a label instead of a sum.
    QCOMPARE(grid->footerText("PayDate"), QString("Итого:"));

    // The grid as laid out: a frozen date column, three text lines, four hidden code columns.
    QCOMPARE(grid->frozenCols(), 1);
    QCOMPARE(grid->rowLines(), 3);
    QVERIFY(grid->isFooterShown());
    QStringList hidden;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->view()->isColumnHidden(c))
            hidden << grid->columnAt(c).field;
    // The four code columns stay loaded but hidden, in this order.
    QCOMPARE(hidden, (QStringList{"AccountOKPO", "AccountMFO", "AgentOKPO", "AgentMFO"}));
    QCOMPARE(grid->columnAt(grid->columnIndex("AccountNum")).title, QString("Реквизиты нашего счета|№ счета"));
    // The width is compared after scaling, because the grid widens designed widths for the font.
    QCOMPARE(grid->columnWidth("Reason"), grid->scaledWidth(340)); // designed 340, widened for the font
    // Account numbers cut off by their column are readable in full as the cell's hint.
    const QString account = grid->dataSet()->value(0, "AccountNum").toString();
    // The first line's account is a long 2600 number, so the tooltip check below is meaningful.
    QVERIFY(account.startsWith("2600") && account.size() >= 14);
    QCOMPARE(grid->model()->index(0, grid->columnIndex("AccountNum")).data(Qt::ToolTipRole).toString(), account);
}

void TestBankTabs::titleClickSorts_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("Дебит") << "MinusSum";
    QTest::newRow("Кредит") << "PlusSum";
}

void TestBankTabs::titleClickSorts()
{
    QFETCH(QString, field);
    login(DemoLogin::service(Tag));
    selectDay(Day);
    show("TabSheetBankInfo");
    DataGrid *grid = m_tabs->infoTab()->DBGridEhBankPayRep();
    const int column = grid->columnIndex(field);
    QHeaderView *header = grid->view()->horizontalHeader();
    // Scrolls the column into view so its header section has a visible position to click.
    static_cast<QAbstractItemView *>(grid->view())->scrollTo(grid->model()->index(0, column));
    // Clicks the middle of the section, just above the header's lower edge.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() - 4));
    QCOMPARE(m_tabs->views()->lines()->state().BankOrderField, field);
    const DataSet *ds = grid->dataSet();
    QCOMPARE(ds->rowCount(), scalar("SELECT COUNT(*) " + DayLines).toInt());
    // The rows are ascending in the clicked field; on failure the message gives the row number.
    for (int row = 1; row < ds->rowCount(); ++row)
        QVERIFY2(ds->value(row - 1, field).toDouble() <= ds->value(row, field).toDouble(), qPrintable(QString::number(row)));
    // The caption stays the period's.
    QCOMPARE(m_tabs->infoTab()->LabelBankLinesCaption()->text(), QString("Данные за период с 05.06.2006 по 05.06.2006"));
}

void TestBankTabs::selectorFilters_data()
{
    QTest::addColumn<bool>("byCaption");
    QTest::newRow("button") << false;
    QTest::newRow("caption") << true;
}

void TestBankTabs::selectorFilters()
{
    QFETCH(bool, byCaption);
    login(DemoLogin::service(Tag));
    selectDay(Day);
    show("TabSheetBankInfo");
    // The counterparty with most lines that day.
    const QString okpo = scalar("SELECT AgentOKPO " + DayLines + " GROUP BY AgentOKPO ORDER BY COUNT(*) DESC, AgentOKPO LIMIT 1")
                             .toString();
    const int want = scalar("SELECT COUNT(*) " + DayLines + " AND AgentOKPO = " + okpo).toInt();
    QVERIFY(want > 0);
    QDate shownStart;
    // Answers the selector by choosing that agent. Any other dialog, or a missing item, is
    // rejected, so the filter check then fails.
    m_script.other = [&](QDialog &d) {
        auto *selector = qobject_cast<TFormBankLineSelector *>(&d);
        if (!selector)
            return int(QDialog::Rejected);
        // Records the start date the selector shows, to prove it opens on the selected day and not
        // on the whole month.
        shownStart = selector->findChild<QDateEdit *>("DateTimePicker1")->date();
        auto *agents = selector->findChild<QComboBox *>("ComboBoxAgentOKPO");
        // Items read "code -> name", so matching the code followed by the arrow finds exactly that
        // code.
        const int item = agents->findText(okpo + " -> ", Qt::MatchStartsWith);
        if (item < 0)
            return int(QDialog::Rejected);
        agents->setCurrentIndex(item);
        return int(QDialog::Accepted);
    };
    BankInfoTab *tab = m_tabs->infoTab();
    // The caption label and the button must both open the same selector.
    if (byCaption)
        QTest::mouseClick(tab->LabelBankLinesCaption(), Qt::LeftButton);
    else
        QTest::mouseClick(tab->ButSelectBankLines(), Qt::LeftButton);
    QCOMPARE(shownStart, Day);
    QCOMPARE(tab->LabelBankLinesCaption()->text(),
             "Данные за период с 05.06.2006 по 05.06.2006 по ОКПО контрагента \"" + okpo + "\"");
    const DataSet *ds = tab->DBGridEhBankPayRep()->dataSet();
    QCOMPARE(ds->rowCount(), want);
    for (int row = 0; row < ds->rowCount(); ++row)
        QCOMPARE(ds->value(row, "AgentOKPO").toString(), okpo);

    // The filter stays through a title click and a day selection.
    const int column = tab->DBGridEhBankPayRep()->columnIndex("MinusSum");
    // The header signal is emitted directly, so no click position is needed.
    emit tab->DBGridEhBankPayRep()->view()->horizontalHeader()->sectionClicked(column);
    QCOMPARE(ds->rowCount(), want);
    // Selecting the day again reloads the view but keeps the agent filter and the sort chosen
    // earlier.
    selectDay(Day);
    QCOMPARE(ds->rowCount(), want);
    QCOMPARE(m_tabs->views()->lines()->state().BankOrderField, QString("MinusSum"));
}

void TestBankTabs::balansFooterIsStartPlusCreditsMinusDebits()
{
    login(DemoLogin::service(Tag));
    selectDay(Day);
    BalansChangeTab *tab = m_tabs->balansTab();
    DataGrid *grid = tab->DBGridEhBalansChange();
    // Per own 2600 account with a start balance that day: start, the day's credits and debits.
    const QString perAccount =
        "(SELECT b.AccountNum, b.Balans, "
        "(SELECT SUM(PlusSum) FROM BankPayReg p WHERE p.PayDate = b.InfoDate AND p.AccountNum = b.AccountNum) plus, "
        "(SELECT SUM(MinusSum) FROM BankPayReg p WHERE p.PayDate = b.InfoDate AND p.AccountNum = b.AccountNum) minus "
        "FROM BankBalans b WHERE b.InfoDate = '2006-06-05' AND CONCAT(b.AccountNum) LIKE '2600%') t";
    const auto r = m_admin.fetch("SELECT COUNT(*), SUM(Balans), SUM(IFNULL(plus, 0)), SUM(IFNULL(minus, 0)), "
                                 "SUM(Balans + IFNULL(plus, 0) - IFNULL(minus, 0)) FROM " + perAccount);
    QVERIFY(r.rows[0][0].toInt() > 0);
    QCOMPARE(grid->model()->rowCount(), r.rows[0][0].toInt());
    QCOMPARE(cents(grid->footerValue("StartSum")), cents(r.rows[0][1]));
    QCOMPARE(cents(grid->footerValue("TotalPlus")), cents(r.rows[0][2]));
    QCOMPARE(cents(grid->footerValue("TotalMinus")), cents(r.rows[0][3]));
    // The end balance is start plus credits minus debits, summed across all accounts.
    QCOMPARE(cents(grid->footerValue("RezSum")), cents(r.rows[0][4]));
    QCOMPARE(grid->footerText("AccountHolder"), QString("ИТОГО:"));
    QCOMPARE(tab->LabelBankBalansDay()->text(), QString("Изменение баланса 05.06.2006"));
    QCOMPARE(tab->LabelBankBalansHolder()->text(), QString("по всем филиалам ОАО \"Колобра\""));
    // The text is set but the label is hidden while all branches are shown.
    QVERIFY(tab->LabelBankBalansHolder()->isHidden());
    QCOMPARE(grid->columnIndex("StopSum"), -1); // the end balance shown is the calculated one
}

void TestBankTabs::holderChoiceNarrowsTheBalans()
{
    login(DemoLogin::service(Tag));
    selectDay(Day);
    show("TabSheetBalansChange");
    BalansChangeTab *tab = m_tabs->balansTab();
    QComboBox *combo = tab->ComboBoxBankBalansHolder();
    // Kept centred in its panel.
    QCOMPARE(combo->x(), (tab->PanelBalansTop()->width() - combo->width()) / 2);

    const Session &s = m_window->form->session();
    QCOMPARE(combo->count(), s.AccountHolderList.size());
    // The code list runs parallel to the combo. Index 0 means all branches, so a real branch must
    // be above 0.
    const int head = s.BalansHolderOkpoList.indexOf("305012");
    QVERIFY(head > 0);
    combo->setCurrentIndex(head);
    // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user choice
    // would.
    emit combo->activated(head);
    const int want = scalar("SELECT COUNT(DISTINCT b.AccountNum) FROM BankBalans b JOIN AccountList a ON "
                            "a.AccountNum = b.AccountNum WHERE b.InfoDate = '2006-06-05' AND a.AccountOKPO = 305012 "
                            "AND CONCAT(b.AccountNum) LIKE '2600%'").toInt();
    QVERIFY(want > 0);
    const int all = scalar("SELECT COUNT(DISTINCT AccountNum) FROM BankBalans WHERE InfoDate = '2006-06-05' "
                           "AND CONCAT(AccountNum) LIKE '2600%'").toInt();
    // Fewer rows than the full day proves that the holder choice narrowed the grid.
    QVERIFY(want < all);
    QCOMPARE(tab->DBGridEhBalansChange()->model()->rowCount(), want);
    QCOMPARE(tab->LabelBankBalansHolder()->text(), "по \"" + combo->itemText(head) + "\"");

    // The holder stays through a day selection; item 0 lists every account again.
    selectDay(Day);
    QCOMPARE(tab->DBGridEhBalansChange()->model()->rowCount(), want);
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    QCOMPARE(tab->DBGridEhBalansChange()->model()->rowCount(), all);
    QCOMPARE(tab->LabelBankBalansHolder()->text(), "по \"" + s.AllUnitsCaption + "\"");

    m_window->form->resize(900, 700);
    // QTRY retries the check, because re-centring happens only after the resize events are
    // processed.
    QTRY_COMPARE(combo->x(), (tab->PanelBalansTop()->width() - combo->width()) / 2);
}

void TestBankTabs::reloadRefreshesBothTabs()
{
    login(DemoLogin::service(Tag));
    selectDay(Day);
    show("TabSheetBankInfo");
    DataGrid *lines = m_tabs->infoTab()->DBGridEhBankPayRep();
    DataGrid *balans = m_tabs->balansTab()->DBGridEhBalansChange();
    const int rows = lines->model()->rowCount();
    const qint64 plus = cents(balans->footerValue("TotalPlus"));
    const qint64 rez = cents(balans->footerValue("RezSum"));
    // The extra credit goes to an account that has a balance that day, so the balance tab counts
    // it.
    const QString account = scalar("SELECT AccountNum FROM BankBalans WHERE InfoDate = '2006-06-05' AND "
                                   "CONCAT(AccountNum) LIKE '2600%' ORDER BY AccountNum LIMIT 1").toString();
    m_admin.execute("INSERT INTO BankPayReg (AccessLevel, PayDate, AccountNum, PlusSum, MinusSum, DocNum) VALUES "
                    "(0, '2006-06-05', " + account + ", 1000.25, 0, 'qt-extra')");
    QTest::mouseClick(m_tabs->infoTab()->ButBankReload(), Qt::LeftButton);
    QCOMPARE(lines->model()->rowCount(), rows + 1);
    // 1000.25 adds 100025 cents to both the credits total and the end balance.
    QCOMPARE(cents(balans->footerValue("TotalPlus")), plus + 100025);
    QCOMPARE(cents(balans->footerValue("RezSum")), rez + 100025);

    // "Обновить" is the tab's default button: Enter in the grid reloads too.
    m_admin.execute("DELETE FROM BankPayReg WHERE DocNum = 'qt-extra'");
    // The window must be active for Return to reach the tab's default button.
    QApplication::setActiveWindow(m_window->form.get());
    lines->view()->setFocus();
    QTest::keyClick(lines->view(), Qt::Key_Return);
    QCOMPARE(lines->model()->rowCount(), rows);
    QCOMPARE(cents(balans->footerValue("RezSum")), rez);
}

void TestBankTabs::levelZeroLeavesTheBankViews()
{
    login(DemoLogin::level0(Tag));
    selectDay(Day);
    // A level-0 user gets neither bank view loaded. The period stays the one the view was given
    // when it was built, so the selected day is not used.
    QVERIFY(!m_tabs->views()->lines()->dataSet()->isOpen());
    QVERIFY(!m_tabs->views()->balans()->dataSet()->isOpen());
    QCOMPARE(m_tabs->views()->lines()->state().BankPeriodStart, QDate(QDate::currentDate().year(),
                                                                       QDate::currentDate().month(), 1));
}


// Only the register's own grids keep their widths: the bank grids open with their designed ones.
void TestBankTabs::gridWidthsAreNotKept()
{
    // The layout file is kept in the temporary folder, so both windows below read and write the
    // same file.
    const QString file = m_dir.filePath("layouts/Quillary.INI");
    {
        // The first window is scoped so that it saves and is destroyed before the second window
        // reads the file.
        DemoLogin::Window first(m_db, LocalConfig::pathIn(m_dir.path()));
        first.form->gridLayouts().setFileName(file);
        BankTabs *tabs = BankTabs::install(*first.form);
        // No section exists for the bank grids before or after saving, so the changed widths are
        // not carried over.
        QVERIFY(!first.form->gridLayouts().sections().contains("DBGridEhBankPayRep"));
        QVERIFY(!first.form->gridLayouts().sections().contains("DBGridEhBalansChange"));
        tabs->infoTab()->DBGridEhBankPayRep()->setColumnWidth("Reason", 200);
        tabs->balansTab()->DBGridEhBalansChange()->setColumnWidth("AccountHolder", 300);
        QVERIFY(first.form->gridLayouts().saveAll());
    }

    DemoLogin::Window again(m_db, LocalConfig::pathIn(m_dir.path()));
    again.form->gridLayouts().setFileName(file);
    BankTabs *tabs = BankTabs::install(*again.form);
    DataGrid *lines = tabs->infoTab()->DBGridEhBankPayRep();
    // Every width is back to its designed value after scaling, and the hidden code column stays
    // hidden.
    QCOMPARE(lines->columnWidth("Reason"), lines->scaledWidth(340));
    QCOMPARE(lines->columnWidth("AgentName"), lines->scaledWidth(178));
    QVERIFY(lines->view()->isColumnHidden(lines->columnIndex("AgentOKPO")));
    DataGrid *balans = tabs->balansTab()->DBGridEhBalansChange();
    QCOMPARE(balans->columnWidth("AccountHolder"), balans->scaledWidth(228));
}

QTEST_MAIN(TestBankTabs)
#include "tst_banktabs.moc"
