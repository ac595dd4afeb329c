/*
 * Tests the statement line selector against a fresh database holding three branches (one closed),
 * two accounts and three payment lines. ValueBeforeArrow is checked alone on sample texts, and
 * BankLineSelectorLists is checked on the item lists it builds from the database. The dialog is
 * filled from a BankLinesState through BankLineSelection::fromState, worked like a user would, and
 * its selection is written back with applyTo. runSelector drives the modal
 * TFormBankLineSelector::runFor by queueing a callback that finds the shown dialog and presses its
 * buttons, so the OK and Cancel paths can be checked on the view's state, caption and data set.
 */
#include "TestDb.h"
#include "bank/BankLineSelectorLists.h"
#include "bank/BankLinesView.h"
#include "bank/ValueBeforeArrow.h"
#include "bank/ui/TFormBankLineSelector.h"
#include "data/Connection.h"
#include "data/DataSet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The statement line selector: its lists, its combos and what it hands back to the view.
class TestBankLineSelector : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void valueBeforeArrow_data();
    void valueBeforeArrow();
    void listsFromTheDatabase();
    void combosShowStateAndHandBack_data();
    void combosShowStateAndHandBack();
    void okStoresAndReloads();
    void cancelChangesNothing();
    void picture();

private:
    // Runs the selector for the view; `act` works the shown dialog and closes it.
    bool runSelector(BankLinesView &view, const std::function<void(TFormBankLineSelector *)> &act);

    // Name of the database made by initTestCase; every later test reads the same fixture through
    // m_c.
    QString m_db;
    // Opened once in initTestCase and shared by all tests, so that slot must run first.
    Connection m_c;
};

void TestBankLineSelector::initTestCase()
{
    m_db = TestDb::createFresh("qt_bankselector");
    // The closed branch 'ZZ' has no OKPO, so its list item has nothing before the arrow. The
    // 20-digit account number checks that long codes survive whole.
    TestDb::exec(m_db, {
        "INSERT INTO plantlist (SENDPREFIX, PLANT_NAME, ShortName, OFF_FLAG, OKPO) VALUES "
        "('AL', 'Алчевский хлебокомбинат', 'Алчевск', 'False', 305012), "
        "('KH', 'Харьковский хлебокомбинат', 'Харьков', 'False', 404040), "
        "('ZZ', 'Закрытый филиал', 'Архив', 'True', NULL)",
        "INSERT INTO AccountList (AccountHolder, AccountOKPO, AccountNum) VALUES "
        "('Алчевск', 305012, 26001000000001), ('Харьков', 404040, 26009876543210987654)",
        "INSERT INTO BankPayReg (AccessLevel, PayDate, AccountOKPO, AccountNum, AccountHolder, PlusSum, "
        "MinusSum, DocNum, AgentOKPO, AgentName) VALUES "
        "(0, '2006-06-05', 305012, 26001000000001, 'Алчевск', 100, 0, 'd1', 111, 'Мука'), "
        "(0, '2006-06-06', 305012, 26001000000001, 'Алчевск', 0, 50, 'd2', 222, 'Бензин'), "
        "(0, '2006-06-07', 404040, 26009876543210987654, 'Харьков', 0, 20, 'd3', 222, 'Бензин')",
    });
    TestDb::connect(m_c, m_db);
}

void TestBankLineSelector::valueBeforeArrow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    // A list item gives its code; text typed without an arrow is kept as it is.
    QTest::newRow("item") << "305012 -> Алчевск" << "305012";
    QTest::newRow("typed code") << "305012" << "305012";
    QTest::newRow("empty") << "" << "";
    // Only the first arrow splits, so names that contain an arrow keep the rest.
    QTest::newRow("first arrow counts") << "1 -> a -> b" << "1";
    // The separator is blank, hyphen, greater-than; missing any part of it leaves the text
    // unsplit.
    QTest::newRow("arrow without blank before") << "1-> a" << "1-> a";
    QTest::newRow("blank and hyphen only") << "1 -x" << "1 -x";
    // An empty code before the arrow yields an empty value, the same as a cleared combo.
    QTest::newRow("no code before the arrow") << " -> Архив" << "";
}

void TestBankLineSelector::valueBeforeArrow()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    QCOMPARE(ValueBeforeArrow(text), value);
}

void TestBankLineSelector::listsFromTheDatabase()
{
    BankLineSelectorLists lists(&m_c);
    lists.FillComboLists();
    // The lists come from a data set with this object name, checked here so the form's lookup
    // keeps working.
    QCOMPARE(lists.dataSet()->objectName(), QString("SQLClientDataSet1"));
    // Every branch, the closed one too.
    QCOMPARE(lists.holderItems, QStringList({"Алчевск", "Архив", "Харьков"}));
    QCOMPARE(lists.okpoItems, QStringList({"305012 -> Алчевск", " -> Архив", "404040 -> Харьков"}));
    QStringList accounts = lists.accountItems;
    // Sorted before comparing, because this test does not fix the order of the account list.
    accounts.sort();
    QCOMPARE(accounts, QStringList({"26001000000001 -> Алчевск", "26009876543210987654 -> Харьков"}));
    // Agent items are ordered by name (Бензин before Мука), not by code.
    QCOMPARE(lists.agentOkpoItems, QStringList({"222 -> Бензин", "111 -> Мука"}));

    // Rebuilt on every opening: a new counterparty shows up, nothing doubles.
    m_c.execute("INSERT INTO BankPayReg (PayDate, AccountNum, DocNum, AgentOKPO, AgentName) "
                "VALUES ('2006-06-08', 26001000000001, 'tmp', 333, 'Соль')");
    // The lists are rebuilt while the extra line is still in the table. The line is deleted right
    // after, so the later tests see the original three lines.
    lists.FillComboLists();
    m_c.execute("DELETE FROM BankPayReg WHERE DocNum = 'tmp'");
    QCOMPARE(lists.agentOkpoItems, QStringList({"222 -> Бензин", "111 -> Мука", "333 -> Соль"}));
    // The holder list still has three entries after the rebuild, so a second fill replaces the
    // items instead of adding to them.
    QCOMPARE(lists.holderItems.size(), 3);
}

void TestBankLineSelector::combosShowStateAndHandBack_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("pick");     // item to pick, -1 = type `typed`
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter"); // what the view state receives

    // Item 2 of the OKPO list is "404040 -> Харьков", so the state gets the bare code 404040.
    QTest::newRow("okpo picked") << "ComboBoxAccountOKPO" << 2 << "" << "404040";
    QTest::newRow("okpo typed") << "ComboBoxAccountOKPO" << -1 << "305012" << "305012";
    QTest::newRow("okpo cleared") << "ComboBoxAccountOKPO" << -1 << "" << "";
    // The test expects item 1 of the account combo to be the 20-digit account, and all twenty
    // digits reach the filter.
    QTest::newRow("account picked, twenty digits") << "ComboBoxAccountNumber" << 1 << ""
                                                    << "26009876543210987654";
    // Item 1 of the agent list is "111 -> Мука", following the name order checked above.
    QTest::newRow("agent picked") << "ComboBoxAgentOKPO" << 1 << "" << "111";
    // A typed text with an arrow is cut the same way as a picked item.
    QTest::newRow("agent typed with a name") << "ComboBoxAgentOKPO" << -1 << "222 -> кто угодно" << "222";
    QTest::newRow("holder picked") << "ComboBoxAccountHolder" << 2 << "" << "Харьков";
    // Holder names are never split at an arrow; the whole typed text becomes the filter.
    QTest::newRow("holder typed whole, arrow kept") << "ComboBoxAccountHolder" << -1 << "ООО \"А -> Б\""
                                                    << "ООО \"А -> Б\"";
}

void TestBankLineSelector::combosShowStateAndHandBack()
{
    QFETCH(QString, combo);
    QFETCH(int, pick);
    QFETCH(QString, typed);
    QFETCH(QString, filter);

    // Today is 15 June 2006, so the view starts with the whole of June. The date pickers below
    // show 1 and 30 June.
    BankLinesView view(&m_c, nullptr, QDate(2006, 6, 15));
    BankLinesState &s = view.state();
    s.BankHolderFilter = "Алчевск";
    s.BankOkpoFilter = "305012";
    s.BankAccountFilter = "26001000000001";
    s.BankAgentOkpoFilter = "222";

    // The dialog is filled in three steps: lists first, then the selection, so the current texts
    // can be set over complete item lists.
    TFormBankLineSelector dialog(&m_c);
    dialog.FillComboLists();
    dialog.loadSelection(BankLineSelection::fromState(s));
    // The combos show the bare values.
    auto *box = dialog.findChild<QComboBox *>(combo);
    QVERIFY(box);
    QCOMPARE(dialog.findChild<QComboBox *>("ComboBoxAccountHolder")->currentText(), QString("Алчевск"));
    QCOMPARE(dialog.findChild<QComboBox *>("ComboBoxAccountOKPO")->currentText(), QString("305012"));
    QCOMPARE(dialog.findChild<QComboBox *>("ComboBoxAccountNumber")->currentText(), QString("26001000000001"));
    QCOMPARE(dialog.findChild<QComboBox *>("ComboBoxAgentOKPO")->currentText(), QString("222"));
    QCOMPARE(dialog.findChild<QDateEdit *>("DateTimePicker1")->date(), QDate(2006, 6, 1));
    QCOMPARE(dialog.findChild<QDateEdit *>("DateTimePicker2")->date(), QDate(2006, 6, 30));

    if (pick >= 0) {
        box->setCurrentIndex(pick);
    } else {
        // Selecting all and deleting first removes the loaded value, so an empty `typed` leaves
        // the combo cleared.
        box->lineEdit()->selectAll();
        box->lineEdit()->del();
        box->lineEdit()->insert(typed); // as typed (keyClicks knows no Cyrillic)
    }
    // Writes the dialog's texts back into the same state, so `s` now holds the filter the view
    // would use.
    dialog.selection().applyTo(s);
    const QString got = combo == "ComboBoxAccountHolder" ? s.BankHolderFilter
                        : combo == "ComboBoxAccountOKPO" ? s.BankOkpoFilter
                        : combo == "ComboBoxAccountNumber" ? s.BankAccountFilter
                                                           : s.BankAgentOkpoFilter;
    QCOMPARE(got, filter);
    // Typing never adds items.
    QCOMPARE(box->count(), combo == "ComboBoxAgentOKPO" ? 2 : combo == "ComboBoxAccountNumber" ? 2 : 3);

    // Reopened, the selector shows the bare value.
    TFormBankLineSelector again(&m_c);
    again.FillComboLists();
    again.loadSelection(BankLineSelection::fromState(s));
    QCOMPARE(again.findChild<QComboBox *>(combo)->currentText(), filter);
}

bool TestBankLineSelector::runSelector(BankLinesView &view,
                                       const std::function<void(TFormBankLineSelector *)> &act)
{
    bool acted = false;
    // Queued before exec(): it runs once the dialog's own loop has started.
    QTimer::singleShot(0, this, [&] {
        // Looks for the active modal widget first. If there is none, it takes any visible
        // top-level selector.
        auto *dialog = qobject_cast<TFormBankLineSelector *>(QApplication::activeModalWidget());
        if (!dialog) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<TFormBankLineSelector *>(w); d && d->isVisible())
                    dialog = d;
        }
        // If no dialog is found, `act` is never called and the closed dialog is left to its own
        // loop. The missing `acted` then fails the test.
        if (!dialog)
            return;
        acted = true;
        act(dialog);
    });
    // The test expects true when the dialog is accepted with OK and false when it is cancelled.
    const bool ok = TFormBankLineSelector::runFor(view);
    if (!acted)
        qWarning("the selector was not shown");
    // Only a shown dialog that was also accepted counts as success.
    return ok && acted;
}

void TestBankLineSelector::okStoresAndReloads()
{
    BankLinesView view(&m_c, nullptr, QDate(2006, 6, 15));
    // A non-default order field is set to prove that the selector leaves the sort alone.
    view.state().BankOrderField = "MinusSum";
    const bool ok = runSelector(view, [](TFormBankLineSelector *d) {
        QCOMPARE(d->windowTitle(), QString("Выбор банковских выписок:"));
        QVERIFY(d->isModal());
        d->findChild<QDateEdit *>("DateTimePicker1")->setDate(QDate(2006, 6, 6));
        // Item 0 is "222 -> Бензин", so the agent filter becomes 222 and the other filters stay
        // empty.
        d->findChild<QComboBox *>("ComboBoxAgentOKPO")->setCurrentIndex(0); // "222 -> Бензин"
        // The OK button is looked up by object name; its caption is checked before it is clicked.
        auto *ok = d->findChildren<QPushButton *>("ButtonOK").value(0);
        QCOMPARE(ok->text(), QString("Установить"));
        ok->click();
    });
    QVERIFY(ok);
    QCOMPARE(view.state().BankPeriodStart, QDate(2006, 6, 6));
    QCOMPARE(view.state().BankAgentOkpoFilter, QString("222"));
    QCOMPARE(view.state().BankOkpoFilter, QString());
    QCOMPARE(view.state().BankOrderField, QString("MinusSum"));
    QCOMPARE(view.caption(), QString("Данные за период с 06.06.2006 по 30.06.2006 по ОКПО контрагента \"222\""));
    // From 6 to 30 June, agent 222 matches d2 (MinusSum 50) and d3 (MinusSum 20). Sorted by
    // MinusSum ascending, d3 comes first.
    QCOMPARE(view.dataSet()->rowCount(), 2);
    QCOMPARE(view.dataSet()->value(0, "DocNum").toString(), QString("d3"));
}

void TestBankLineSelector::cancelChangesNothing()
{
    BankLinesView view(&m_c, nullptr, QDate(2006, 6, 15));
    view.state().BankOkpoFilter = "305012";
    const bool ok = runSelector(view, [](TFormBankLineSelector *d) {
        // Clears the OKPO combo and moves the end date, so a Cancel that applied anything would
        // show up in the state.
        d->findChild<QComboBox *>("ComboBoxAccountOKPO")->setEditText(QString());
        d->findChild<QDateEdit *>("DateTimePicker2")->setDate(QDate(2006, 6, 1));
        auto *cancel = d->findChild<QPushButton *>("ButtonCancel");
        QCOMPARE(cancel->text(), QString("Отменить"));
        cancel->click();
    });
    // Cancel returns false and leaves the state as it was. The view is not reloaded: its data set
    // stays closed and its caption empty.
    QVERIFY(!ok);
    QCOMPARE(view.state().BankOkpoFilter, QString("305012"));
    QCOMPARE(view.state().BankPeriodEnd, QDate(2006, 6, 30));
    QVERIFY(!view.dataSet()->isOpen());
    QVERIFY(view.caption().isEmpty());
}

void TestBankLineSelector::picture()
{
    TFormBankLineSelector dialog(&m_c);
    dialog.FillComboLists();
    // A state built without a view: the June period with only an OKPO filter.
    BankLinesState s = BankLinesState::initial(QDate(2006, 6, 15));
    s.BankOkpoFilter = "305012";
    dialog.loadSelection(BankLineSelection::fromState(s));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Saves a screenshot of the filled dialog for a person to look at; the test only checks that
    // the file was written.
    QVERIFY(dialog.grab().save("/tmp/bank_selector.png"));
}

QTEST_MAIN(TestBankLineSelector)
#include "tst_banklineselector.moc"
