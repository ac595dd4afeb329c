#include "TestDb.h"
#include "components/ui/DataGrid.h"
#include "components/ui/FooterStrip.h"
#include "components/ui/GridTableView.h"
#include "components/ui/GroupedHeaderView.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/IniFile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

// The data grid over data sets read from the test server.
class TestDataGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void footersSumAndAverage();
    void footersFollowTheRows();
    void displayFormats();
    void titleLevelsMerged();
    void layoutRoundTrip();
    void designedWidthsFollowTheFont_data();
    void designedWidthsFollowTheFont();
    void widthsFromCodeUserAndMeasure();
    void footerTooWideIsElidedAtTheLeft();
    void hundredThousandRows();
    void pickListShowsTextStoresValue();
    void beforePostRefusalKeepsOldValue();
    void hookThatReloadsIsNotOverwritten();
    void readOnlyGridAndColumns();
    void enterMovesToNextCell();
    void clicksAndCurrentRow();
    void fontColorCallback();
    void frozenColumnStaysWhileScrolling();
    void rowLinesMakeRowsTaller();
    void renderedGrid();

private:
    DataSet *open(const QString &sql);
    static QPoint sectionCenter(QHeaderView *header, int section);

    QString m_db;
    Connection m_c;
};

void TestDataGrid::initTestCase()
{
    m_db = TestDb::createFresh("qt_grid");
    TestDb::connect(m_c, m_db);
}

DataSet *TestDataGrid::open(const QString &sql)
{
    auto *ds = new DataSet(&m_c, "ds", this);
    ds->reopen(sql);
    return ds;
}

QPoint TestDataGrid::sectionCenter(QHeaderView *header, int section)
{
    return QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                  header->height() - 4);
}

static const char *const SmallSet =
    "select cast(1.5 as double) a, 'x' t, 10 n, cast(1.10 as decimal(10,2)) d "
    "union all select NULL, 'y', 20, NULL "
    "union all select cast(2.25 as double), NULL, NULL, cast(2.205 as decimal(10,3))";

void TestDataGrid::footersSumAndAverage()
{
    DataSet *ds = open(SmallSet);
    DataGrid grid("DBGridEhTest");
    grid.addColumn({.field = "t", .title = "Текст", .footer = FooterKind::Text, .footerText = "Итого:"});
    grid.addColumn({.field = "a", .title = "Сумма", .displayFormat = "### ### ##0.00", .footer = FooterKind::Sum});
    grid.addColumn({.field = "n", .title = "Среднее", .displayFormat = "### ##0.0", .footer = FooterKind::Average});
    grid.addColumn({.field = "d", .title = "Десятичное", .displayFormat = "##0.000", .footer = FooterKind::Sum});
    grid.setDataSet(ds);

    QCOMPARE(grid.footerValue("a"), QVariant(3.75));
    QCOMPARE(grid.footerText("a"), QString("3.75"));
    // The average skips NULL: (10 + 20) / 2, not / 3.
    QCOMPARE(grid.footerValue("n"), QVariant(15.0));
    QCOMPARE(grid.footerText("n"), QString("15.0"));
    // DECIMAL arrives as text under high precision and is summed digit by digit.
    QCOMPARE(grid.footerValue("D"), QVariant(3.305));
    QCOMPARE(grid.footerText("d"), QString("3.305"));
    QCOMPARE(grid.footerValue("t"), QVariant(QString("Итого:")));
    QCOMPARE(grid.footerText("t"), QString("Итого:"));
    QVERIFY(grid.isFooterShown());

    // No rows: the sum is 0, an average of nothing is empty.
    ds->reopen("select cast(1 as double) a, 't' t, 1 n, cast(1 as decimal(10,2)) d from dual where 1 = 0");
    QCOMPARE(grid.footerValue("a"), QVariant(0.0));
    QCOMPARE(grid.footerText("a"), QString("0.00"));
    QVERIFY(grid.footerValue("n").isNull());
    QCOMPARE(grid.footerText("n"), QString());
    // A closed data set shows no sums; the static text stays.
    ds->close();
    QVERIFY(grid.footerValue("a").isNull());
    QCOMPARE(grid.footerText("t"), QString("Итого:"));
}

void TestDataGrid::footersFollowTheRows()
{
    DataSet *ds = open(SmallSet);
    DataGrid grid("DBGridEhTest");
    grid.addColumn({.field = "a", .displayFormat = "### ### ##0.00", .footer = FooterKind::Sum});
    grid.addColumn({.field = "n", .footer = FooterKind::Sum, .footerField = "a"});
    grid.setDataSet(ds);
    QCOMPARE(grid.footerValue("a"), QVariant(3.75));
    QCOMPARE(grid.footerValue("n"), QVariant(3.75)); // a footer may sum another field

    ds->setValue(1, "a", 1000000.0);
    QCOMPARE(grid.footerText("a"), QString("1 000 003.75"));
    // A client filter changes the rows shown and so the sums.
    ds->setFilter([](const DataSet &d, int raw) { return !d.rawValue(raw, "t").isNull(); });
    ds->setFiltered(true);
    QCOMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(grid.footerValue("a"), QVariant(1000001.5));
    // A column defined later gets its footer too; switching footers off hides the row.
    grid.addColumn({.field = "t", .footer = FooterKind::Text, .footerText = "Итого"});
    QCOMPARE(grid.footerText("t"), QString("Итого"));
    grid.setFooterVisible(false);
    QVERIFY(!grid.isFooterShown());
}

void TestDataGrid::displayFormats()
{
    DataSet *ds = open("select cast(1234567.891 as double) PAY_SUM, date'2008-03-05' PAY_DATA, "
                       "timestamp'2008-03-05 09:07:03' ApproveTime, cast(NULL as double) Missing, "
                       "'Поставщик' KOMU, cast(26001234567890123456 as decimal(20,0)) AccountNum, 7 NPP");
    DataGrid grid("DBGridEhTest");
    grid.addColumn({.field = "PAY_SUM", .title = "Сумма", .displayFormat = "### ### ##0.00"});
    grid.addColumn({.field = "pay_data", .title = "Дата"});
    grid.addColumn({.field = "ApproveTime", .title = "Время утверждения"});
    grid.addColumn({.field = "Missing", .displayFormat = "### ### ##0.00"});
    grid.addColumn({.field = "KOMU", .title = "Поставщики и подрядчики"});
    grid.addColumn({.field = "AccountNum"});
    grid.addColumn({.field = "NPP", .alignment = Qt::AlignCenter});
    grid.addColumn({.field = "NoSuchField", .title = "Нет"});
    grid.setDataSet(ds);

    const DataSetModel *m = grid.model();
    auto text = [m](int column) { return m->index(0, column).data(Qt::DisplayRole).toString(); };
    auto align = [m](int column) {
        return Qt::Alignment(m->index(0, column).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(text(0), QString("1 234 567.89"));
    QCOMPARE(text(1), QString("05.03.2008"));
    QCOMPARE(text(2), QString("05.03.2008 09:07:03"));
    QCOMPARE(text(3), QString());
    QCOMPARE(text(4), QString("Поставщик"));
    QCOMPARE(text(5), QString("26001234567890123456")); // 20 digits, none lost
    QCOMPARE(text(7), QString());
    // Raw values through our own role: unformatted, NULL stays NULL.
    QCOMPARE(m->index(0, 0).data(DataSetModel::RawValueRole), QVariant(1234567.891));
    QVERIFY(m->index(0, 3).data(DataSetModel::RawValueRole).isNull());
    QCOMPARE(m->index(0, 1).data(DataSetModel::RawValueRole).toDate(), QDate(2008, 3, 5));
    // Numbers right, text and dates left, an explicit alignment wins.
    QCOMPARE(align(0), Qt::AlignRight);
    QCOMPARE(align(5), Qt::AlignRight);
    QCOMPARE(align(1), Qt::AlignLeft);
    QCOMPARE(align(4), Qt::AlignLeft);
    QCOMPARE(align(6), Qt::AlignHCenter);
    // Columns are looked up by field name without regard to case.
    QCOMPARE(grid.columnIndex("pay_sum"), 0);
    QCOMPARE(grid.column("komu")->title, QString("Поставщики и подрядчики"));
    QVERIFY(!grid.column("nothing"));
    // A format set after the data set opened applies at once.
    grid.setColumnDisplayFormat("PAY_SUM", "## ### ###");
    QCOMPARE(text(0), QString("1 234 568"));
}

void TestDataGrid::titleLevelsMerged()
{
    DataGrid grid("DBGridEhBankPayRep");
    grid.resize(900, 300);
    grid.addColumn({.field = "PayDate", .title = "Дата платежа", .width = 85});
    grid.addColumn({.field = "BankName", .title = "Банк", .width = 63});
    grid.addColumn({.field = "AccountOKPO", .title = "Реквизиты нашего счета|ОКПО", .width = 72, .visible = false});
    grid.addColumn({.field = "AccountNum", .title = "Реквизиты нашего счета|№ счета", .width = 101});
    grid.addColumn({.field = "AccountHolder", .title = "Реквизиты нашего счета|Филиал", .width = 183});
    grid.addColumn({.field = "PlusSum", .title = "Кредит", .width = 110});
    grid.addColumn({.field = "AgentName", .title = "Реквизиты контрагента|Наименование", .width = 178});
    grid.setFrozenCols(1);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    GroupedHeaderView *header = grid.view()->groupedHeader();
    const TitleLayout &layout = header->titleLayout();
    QCOMPARE(layout.rows(), 2);
    // The hidden OKPO column does not split "Реквизиты нашего счета" over number and holder.
    const TitleLayout::Cell *ours = layout.cellAt(3, 0);
    QVERIFY(ours);
    QCOMPARE(ours, layout.cellAt(4, 0));
    QCOMPARE(ours->text, QString("Реквизиты нашего счета"));
    QVERIFY(layout.cellAt(5, 0)->leaf); // "Кредит" alone covers both rows
    QCOMPARE(layout.cellAt(5, 0), layout.cellAt(5, 1));
    QVERIFY(layout.cellAt(6, 0) != ours);
    // The frozen view's header uses the same layout and height.
    auto *frozenHeader = qobject_cast<GroupedHeaderView *>(grid.view()->frozenView()->horizontalHeader());
    QVERIFY(frozenHeader);
    QCOMPARE(&frozenHeader->titleLayout(), &layout);
    QCOMPARE(frozenHeader->height(), header->height());
    // Two title rows are taller than one.
    DataGrid flat("flat");
    flat.addColumn({.field = "a", .title = "Банк", .width = 200});
    QVERIFY(header->sizeHint().height() > flat.view()->horizontalHeader()->sizeHint().height());
    QCOMPARE(header->rowTop(1), header->rowHeight(0));
    // A title renamed later is laid out again.
    grid.setColumnTitle("PlusSum", "Реквизиты контрагента|Кредит");
    QCOMPARE(header->titleLayout().cellAt(5, 0), header->titleLayout().cellAt(6, 0));
}

void TestDataGrid::layoutRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Quillary.lay");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Other]\r\nPlantName=1,1\r\n[DBGridEhMoneyMove]\r\nStopSum=abc\r\n");
    }
    auto define = [](DataGrid &grid) {
        grid.addColumn({.field = "PlantName", .title = "Хлебокомбинат", .width = 170});
        grid.addColumn({.field = "StartSum", .title = "Остаток на начало дня", .width = 95});
        grid.addColumn({.field = "PAY_SUM", .title = "Сумма предполагаемых платежей", .width = 95});
        grid.addColumn({.field = "StopSum", .title = "Ожидаемый остаток на конец дня", .width = 95});
    };
    DataGrid first("DBGridEhMoneyMove");
    define(first);
    first.view()->horizontalHeader()->resizeSection(0, 211); // as a user drags it
    first.setColumnWidth("StartSum", 120);
    first.setColumnVisible("PAY_SUM", false);
    IniFile ini(path);
    first.saveLayout(ini);
    QCOMPARE(ini.readString("DBGridEhMoneyMove", "PlantName", ""), QString("211,1"));
    // Saved widths are real pixels: the designed 95 as this font widens it.
    QCOMPARE(ini.readString("DBGridEhMoneyMove", "PAY_SUM", ""), QString("%1,0").arg(first.scaledWidth(95)));
    QCOMPARE(ini.readString("Other", "PlantName", ""), QString("1,1")); // other sections kept

    DataGrid second("DBGridEhMoneyMove");
    define(second);
    {
        QFile f(path); // a damaged value is left alone
        QVERIFY(f.open(QIODevice::Append));
        f.write("");
    }
    IniFile reread(path);
    QVERIFY(reread.writeString("DBGridEhMoneyMove", "StopSum", "abc"));
    second.restoreLayout(reread);
    // Restored widths are used as they are, not scaled a second time.
    QCOMPARE(second.columnWidth("PlantName"), 211);
    QCOMPARE(second.columnWidth("StartSum"), first.scaledWidth(120));
    QVERIFY(!second.column("PAY_SUM")->visible);
    QVERIFY(second.view()->isColumnHidden(2));
    QCOMPARE(second.columnWidth("PAY_SUM"), first.scaledWidth(95));
    QCOMPARE(second.columnWidth("StopSum"), first.scaledWidth(95));
    // Widths only, as the main window restores them.
    DataGrid third("DBGridEhMoneyMove");
    define(third);
    third.restoreLayout(reread, DataGrid::Widths);
    QVERIFY(third.column("PAY_SUM")->visible);
    QCOMPARE(third.columnWidth("PlantName"), 211);
    // Shown again, a column hidden by a layout has its width back.
    second.setColumnVisible("PAY_SUM", true);
    QCOMPARE(second.view()->columnWidth(2), first.scaledWidth(95));
}

void TestDataGrid::designedWidthsFollowTheFont_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("small font, never narrowed") << 7;
    QTest::newRow("12 px") << 12;
    QTest::newRow("20 px") << 20;
}

// A designed width W becomes at least W * digit("0") / 6 in real pixels, never less than W.
void TestDataGrid::designedWidthsFollowTheFont()
{
    QFETCH(int, pixelSize);
    QFont font("DejaVu Sans");
    font.setPixelSize(pixelSize);
    DataGrid grid("DBGridEhBankPayRep");
    grid.setFont(font);
    grid.addColumn({.field = "AccountNum", .title = "№ счета", .width = 101});
    grid.addColumn({.field = "AccountOKPO", .title = "ОКПО", .width = 72, .visible = false});
    grid.addColumn({.field = "Reason", .title = "Назначение"});

    const double factor = qMax(1.0, QFontMetrics(grid.view()->font()).horizontalAdvance('0') / 6.0);
    QCOMPARE(grid.widthScale(), factor);
    for (const auto &[field, designed] : {std::pair{"AccountNum", 101}, std::pair{"AccountOKPO", 72}}) {
        const int real = grid.columnWidth(field);
        QVERIFY2(real >= designed * factor && real < designed * factor + 1,
                 qPrintable(QString("%1: %2 for %3 * %4").arg(field).arg(real).arg(designed).arg(factor)));
        QCOMPARE(grid.columnAt(grid.columnIndex(field)).width, designed); // the definition keeps the designed width
    }
    QCOMPARE(grid.view()->columnWidth(0), grid.columnWidth("AccountNum"));
    // Shown again, the hidden column gets its scaled width.
    grid.setColumnVisible("AccountOKPO", true);
    QCOMPARE(grid.view()->columnWidth(1), grid.scaledWidth(72));
    // A column without a width: the title fits, and at least the designed 64.
    QVERIFY(grid.columnWidth("Reason") >= grid.scaledWidth(64));
    QVERIFY(grid.columnWidth("Reason")
            >= QFontMetrics(grid.view()->horizontalHeader()->font()).horizontalAdvance("Назначение"));
}

// Widths set in code follow a later font change; a width the user dragged stays until code sets
// one; a width measured in the grid's font is used as it is.
void TestDataGrid::widthsFromCodeUserAndMeasure()
{
    QFont small("DejaVu Sans");
    small.setPixelSize(7);
    QFont large("DejaVu Sans");
    large.setPixelSize(20);
    DataGrid grid("DBGridEhMoneyMove");
    grid.setFont(small);
    grid.addColumn({.field = "PlantName", .title = "Филиал", .width = 170});
    grid.addColumn({.field = "StartSum", .title = "Остаток", .width = 95});
    grid.addColumn({.field = "Bank0Sum", .title = "Аваль", .width = 88, .widthInPixels = true});
    QCOMPARE(grid.widthScale(), 1.0);
    QCOMPARE(grid.columnWidth("PlantName"), 170);
    grid.view()->horizontalHeader()->resizeSection(1, 130); // as a user drags it

    grid.setFont(large);
    QVERIFY(grid.widthScale() > 2.0);
    QCOMPARE(grid.columnWidth("PlantName"), grid.scaledWidth(170));
    QVERIFY(grid.columnWidth("PlantName") > 340);
    QCOMPARE(grid.columnWidth("StartSum"), 130);
    QCOMPARE(grid.columnWidth("Bank0Sum"), 88);
    // Other changes to a column keep the dragged width; a width from code replaces it.
    grid.setColumnTitle("StartSum", "Остаток на начало дня");
    QCOMPARE(grid.columnWidth("StartSum"), 130);
    grid.setColumnWidth("StartSum", 95);
    QCOMPARE(grid.columnWidth("StartSum"), grid.scaledWidth(95));
    grid.setColumnWidth("Bank0Sum", 88); // a designed width from now on
    QCOMPARE(grid.columnWidth("Bank0Sum"), grid.scaledWidth(88));
}

// A footer text wider than its cell is elided at the left, so a sum is never shown cut without a
// mark (before, 10 052 059.55 in a narrow cell read "L0 052 059.55"); the hint shows it whole.
void TestDataGrid::footerTooWideIsElidedAtTheLeft()
{
    DataSet *ds = open("select 'Аваль' BankName, cast(10052059.55 as double) PlusSum, 12.5 MinusSum");
    DataGrid grid("DBGridEhBankPayRep");
    grid.resize(500, 200);
    grid.addColumn({.field = "BankName", .title = "Банк", .width = 63, .footer = FooterKind::Text, .footerText = "Итого:"});
    grid.addColumn({.field = "PlusSum", .title = "Кредит", .width = 100, .displayFormat = "### ### ### ##0.00", .footer = FooterKind::Sum});
    grid.addColumn({.field = "MinusSum", .title = "Дебит", .width = 110, .displayFormat = "### ### ### ##0.00", .footer = FooterKind::Sum});
    grid.setDataSet(ds);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    FooterStrip *footer = grid.footer();
    QCOMPARE(grid.footerText("PlusSum"), QString("10 052 059.55"));

    // A pixel too narrow for the sum (as a user may drag it): the cut shows.
    QFont bold = footer->font();
    bold.setBold(true);
    const int needed = QFontMetrics(bold, footer).horizontalAdvance("10 052 059.55");
    grid.view()->horizontalHeader()->resizeSection(1, needed + 6);
    const QString png = qEnvironmentVariable("QUILLARY_GRID_PNG");
    if (!png.isEmpty())
        grid.grab().save(QString(png).replace(".png", "-footer.png"));
    const QString shown = footer->shownText(1);
    QVERIFY2(shown.startsWith(QChar(0x2026)) && shown.endsWith("052 059.55"), qPrintable(shown));
    QVERIFY(shown.size() < QString("10 052 059.55").size());
    QCOMPARE(footer->fullTextHint(1), QString("10 052 059.55"));
    // Hovering the cell shows the whole sum.
    const QPoint inside = footer->cellRect(1).center();
    QHelpEvent help(QEvent::ToolTip, inside, footer->mapToGlobal(inside));
    QCoreApplication::sendEvent(footer, &help);
    QTRY_COMPARE(QToolTip::text(), QString("10 052 059.55"));

    // Texts that fit are painted whole, with no hint.
    QCOMPARE(footer->shownText(2), QString("12.50"));
    QCOMPARE(footer->fullTextHint(2), QString());
    QCOMPARE(footer->shownText(0), QString("Итого:"));
    QCOMPARE(footer->columnAt(inside.x()), 1);
    // Wide enough again, the sum is whole.
    grid.setColumnWidth("PlusSum", 100);
    QCOMPARE(footer->shownText(1), QString("10 052 059.55"));
    QCOMPARE(footer->fullTextHint(1), QString());
}

void TestDataGrid::hundredThousandRows()
{
    DataSet *ds = open("select seq, seq * 0.01 cents, if(seq % 2, NULL, seq) even from seq_1_to_100000");
    DataGrid grid("DBGridEhBig");
    grid.resize(600, 400);
    grid.addColumn({.field = "seq", .title = "№", .displayFormat = "### ### ###", .footer = FooterKind::Sum});
    grid.addColumn({.field = "cents", .title = "Сумма", .displayFormat = "### ### ##0.00", .footer = FooterKind::Sum});
    grid.addColumn({.field = "even", .title = "Чётные", .footer = FooterKind::Average});
    grid.setFrozenCols(1);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const int widgetsBefore = grid.findChildren<QWidget *>().size();
    grid.setDataSet(ds);
    QCoreApplication::processEvents();
    QCOMPARE(grid.model()->rowCount(), 100000);
    // No object per row: the same widgets with 100 000 rows as with none.
    QCOMPARE(grid.findChildren<QWidget *>().size(), widgetsBefore);
    QCOMPARE(grid.view()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(grid.footerValue("seq"), QVariant(5000050000.0));
    QCOMPARE(grid.footerText("seq"), QString("5 000 050 000"));
    QCOMPARE(grid.footerText("cents"), QString("50 000 500.00"));
    QCOMPARE(grid.footerValue("even"), QVariant(50001.0));
    grid.setCurrentRow(99999);
    QCOMPARE(ds->recNo(), 99999);
    QCOMPARE(grid.view()->verticalScrollBar()->value(), grid.view()->verticalScrollBar()->maximum());
    QCOMPARE(grid.view()->frozenView()->verticalScrollBar()->value(), grid.view()->verticalScrollBar()->value());
    QVERIFY(!grid.grab().isNull());
}

void TestDataGrid::pickListShowsTextStoresValue()
{
    DataSet *ds = open("select 1 NPP, 0 Flags, 'a' KOMU union all select 2, 1, 'b'");
    DataGrid grid("DBGridEh1");
    grid.addColumn({.field = "NPP", .title = "№ п/п", .readOnly = true});
    grid.addColumn({.field = "Flags", .title = "Статус", .pickList = {{"Разрешен", "Запрещен"}, {0, 1}}});
    grid.addColumn({.field = "KOMU"});
    grid.setDataSet(ds);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const DataSetModel *m = grid.model();
    QCOMPARE(m->index(0, 1).data().toString(), QString("Разрешен"));
    QCOMPARE(m->index(1, 1).data().toString(), QString("Запрещен"));
    QCOMPARE(m->index(1, 1).data(DataSetModel::RawValueRole).toInt(), 1);

    const QModelIndex cell = m->index(0, 1);
    grid.view()->setCurrentIndex(cell);
    grid.view()->edit(cell);
    auto *combo = grid.view()->viewport()->findChild<QComboBox *>();
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), QString("Запрещен"));
    QCOMPARE(combo->currentText(), QString("Разрешен"));
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Return);
    // The stored value is the key, the shown text the item.
    QCOMPARE(ds->value(0, "Flags"), QVariant(1));
    QCOMPARE(m->index(0, 1).data().toString(), QString("Запрещен"));
    QCOMPARE(grid.currentField(), QString("KOMU")); // Enter went on to the next cell
}

void TestDataGrid::beforePostRefusalKeepsOldValue()
{
    DataSet *ds = open("select 1 NPP, '2.1.0.0.0' KindCode, 0 Flags union all select 2, '1.0.0.0.0', 1");
    DataGrid grid("DBGridEh1");
    grid.addColumn({.field = "NPP", .readOnly = true});
    grid.addColumn({.field = "KindCode", .title = "Статья затрат"});
    grid.addColumn({.field = "Flags"});
    grid.setDataSet(ds);
    struct Call {
        int row;
        QString field;
        QVariant value;
    };
    QList<Call> calls;
    bool accept = false;
    grid.setBeforePost([&](int row, const QString &field, const QVariant &value) {
        calls.append({row, field, value});
        return accept;
    });
    QSignalSpy edited(&grid, &DataGrid::cellEdited);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    // Typed into the in-place editor and posted with Enter: refused.
    const QModelIndex cell = grid.model()->index(1, 1);
    grid.view()->setCurrentIndex(cell);
    grid.view()->setFocus();
    QTest::keyClick(grid.view(), '2'); // typing starts the editor
    auto *edit = grid.view()->viewport()->findChild<QLineEdit *>();
    QVERIFY(edit);
    QTest::keyClicks(edit, ".1");
    QCOMPARE(edit->text(), QString("2.1"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].row, 1);
    QCOMPARE(calls[0].field, QString("KindCode"));
    QCOMPARE(calls[0].value, QVariant(QString("2.1")));
    QCOMPARE(ds->value(1, "KindCode"), QVariant(QString("1.0.0.0.0")));
    QCOMPARE(cell.data().toString(), QString("1.0.0.0.0"));
    QCOMPARE(edited.count(), 0);

    // Accepted: written to the data set with setValue, converted to the field's type.
    accept = true;
    QVERIFY(grid.model()->setData(grid.model()->index(1, 2), QString(" 0 ")));
    QCOMPARE(calls.last().value, QVariant(0));
    QCOMPARE(ds->value(1, "Flags"), QVariant(0));
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.first().value(1).toString(), QString("Flags"));
    // An unchanged value is not offered; text that is no number never reaches the hook.
    const int before = calls.size();
    QVERIFY(grid.model()->setData(grid.model()->index(1, 2), QString("0")));
    QVERIFY(!grid.model()->setData(grid.model()->index(1, 2), QString("x")));
    QCOMPARE(calls.size(), before);
}

void TestDataGrid::hookThatReloadsIsNotOverwritten()
{
    // Like the payment grid's save: the hook writes to the server and reloads the data set.
    DataSet *ds = open("select 1 NPP, 'old' LastWriter");
    DataGrid grid("DBGridEh1");
    grid.addColumn({.field = "NPP"});
    grid.addColumn({.field = "LastWriter"});
    grid.setDataSet(ds);
    grid.setBeforePost([ds](int, const QString &, const QVariant &) {
        ds->reopen("select 1 NPP, 'stored' LastWriter");
        return true;
    });
    QVERIFY(!grid.model()->setData(grid.model()->index(0, 1), QString("typed")));
    QCOMPARE(ds->value(0, "LastWriter"), QVariant(QString("stored")));
}

void TestDataGrid::readOnlyGridAndColumns()
{
    DataSet *ds = open("select 1 NPP, 'a' KOMU");
    DataGrid grid("DBGridEh1");
    grid.addColumn({.field = "NPP", .readOnly = true});
    grid.addColumn({.field = "KOMU"});
    grid.addColumn({.field = "Absent"});
    grid.setDataSet(ds);
    const DataSetModel *m = grid.model();
    QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    QVERIFY(!(m->flags(m->index(0, 2)) & Qt::ItemIsEditable));
    grid.setReadOnly(true);
    QVERIFY(!(m->flags(m->index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(!grid.model()->setData(m->index(0, 1), QString("b")));
    QCOMPARE(ds->value(0, "KOMU"), QVariant(QString("a")));
}

void TestDataGrid::enterMovesToNextCell()
{
    DataSet *ds = open("select 1 a, 2 b, 3 c union all select 4, 5, 6");
    DataGrid grid("DBGridEh1");
    grid.addColumn({.field = "a"});
    grid.addColumn({.field = "b", .visible = false});
    grid.addColumn({.field = "c"});
    grid.setDataSet(ds);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentCell(0, "a");
    grid.view()->setFocus();
    QTest::keyClick(grid.view(), Qt::Key_Return);
    QCOMPARE(grid.currentField(), QString("c")); // the hidden column is passed over
    QTest::keyClick(grid.view(), Qt::Key_Return);
    QCOMPARE(grid.currentRow(), 1);
    QCOMPARE(grid.currentField(), QString("a"));
    QCOMPARE(ds->recNo(), 1);
}

void TestDataGrid::clicksAndCurrentRow()
{
    DataSet *ds = open("select 'AL' PlantName, 1 n union all select 'KD', 2 union all select 'SV', 3");
    DataGrid grid("DBGridEhMoneyMove");
    grid.addColumn({.field = "PlantName", .title = "Филиал", .width = 100});
    grid.addColumn({.field = "n", .title = "Группа|Число", .width = 100});
    QSignalSpy rows(&grid, &DataGrid::currentRowChanged);
    grid.setDataSet(ds);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.currentRow(), 0);
    QVERIFY(rows.count() >= 1);
    QCOMPARE(rows.last().value(0).toInt(), 0);

    QSignalSpy titles(&grid, &DataGrid::titleClicked);
    QHeaderView *header = grid.view()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionCenter(header, 1));
    QCOMPARE(titles.count(), 1);
    QCOMPARE(titles.first().value(0).toString(), QString("n"));

    QSignalSpy cells(&grid, &DataGrid::cellClicked);
    const QRect r = grid.view()->visualRect(grid.model()->index(2, 0));
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(cells.count(), 1);
    QCOMPARE(cells.first().value(0).toInt(), 2);
    QCOMPARE(cells.first().value(1).toString(), QString("PlantName"));
    QCOMPARE(grid.currentRow(), 2);
    QCOMPARE(rows.last().value(0).toInt(), 2);
    QCOMPARE(ds->recNo(), 2); // the data set's cursor follows the grid...
    QVERIFY(ds->locate("PlantName", "KD"));
    QTRY_COMPARE(grid.currentRow(), 1); // ...and the grid the cursor
    QCOMPARE(grid.currentField(), QString("PlantName"));

    QCOMPARE(DataGrid::fromWidget(grid.view()->viewport()), &grid);
    QCOMPARE(DataGrid::fromWidget(grid.parentWidget()), nullptr);

    QSignalSpy menu(&grid, &DataGrid::contextMenuRequested);
    const QRect r2 = grid.view()->visualRect(grid.model()->index(0, 1));
    QContextMenuEvent event(QContextMenuEvent::Mouse, r2.center(), grid.view()->viewport()->mapToGlobal(r2.center()));
    QCoreApplication::sendEvent(grid.view()->viewport(), &event);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(menu.first().value(0).toInt(), 0);
    QCOMPARE(menu.first().value(1).toString(), QString("n"));
}

void TestDataGrid::fontColorCallback()
{
    DataSet *ds = open("select 1 NPP, 0 Flags union all select 2, 1");
    DataGrid grid("DBGridEh1");
    grid.addColumn({.field = "NPP"});
    grid.addColumn({.field = "Flags", .textColor = Qt::blue});
    grid.setDataSet(ds);
    grid.setTextColor(QColor(0, 0, 128));
    QList<QPair<int, QString>> asked;
    grid.setFontColorHandler([&](int row, const QString &field) {
        asked.append({row, field});
        return grid.dataSet()->value(row, "Flags").toString() != "0" ? QColor(Qt::red) : QColor();
    });
    const DataSetModel *m = grid.model();
    QCOMPARE(m->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(m->index(1, 0).data(DataSetModel::CellColorRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(asked.last(), qMakePair(1, QString("NPP")));
    // Invalid colour: the column's, then the grid's.
    QCOMPARE(m->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    QCOMPARE(m->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 128));
    QVERIFY(!m->index(0, 0).data(DataSetModel::CellColorRole).isValid());
    // Hints: the callback's text, else the grid's.
    grid.setHint("Показать / скрыть - правая кнопка мыши");
    QCOMPARE(m->index(0, 0).data(Qt::ToolTipRole).toString(), QString("Показать / скрыть - правая кнопка мыши"));
    grid.setHintHandler([](int row, const QString &) { return row == 1 ? QString("Статья") : QString(); });
    QCOMPARE(m->index(1, 0).data(Qt::ToolTipRole).toString(), QString("Статья"));
    grid.setHint(QString());
    QVERIFY(m->index(0, 0).data(Qt::ToolTipRole).isNull());
}

void TestDataGrid::frozenColumnStaysWhileScrolling()
{
    DataSet *ds = open("select seq, seq * 2 b, seq * 3 c, seq * 4 d, seq * 5 e from seq_1_to_50");
    DataGrid grid("DBGridEhStartMoney");
    grid.resize(400, 300);
    grid.addColumn({.field = "seq", .title = "Филиал", .width = 120, .footer = FooterKind::Text, .footerText = "Итого по банку:"});
    for (const char *f : {"b", "c", "d", "e"})
        grid.addColumn({.field = f, .title = QString("Банки|") + f, .width = 150, .footer = FooterKind::Sum});
    grid.setFrozenCols(1);
    grid.setDataSet(ds);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableView *frozen = grid.view()->frozenView();
    QVERIFY(frozen->isVisible());
    QCOMPARE(frozen->width(), grid.scaledWidth(120));
    QVERIFY(!frozen->isColumnHidden(0));
    QVERIFY(frozen->isColumnHidden(1));
    // The rows' horizontal bar is the grid's own, under the footer.
    QScrollBar *bar = grid.findChild<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(bar && bar->isVisible());
    QVERIFY(bar->geometry().top() >= grid.footer()->geometry().bottom());
    const QRect frozenBefore = frozen->geometry();
    const QRect footerFrozenBefore = grid.footer()->cellRect(0);
    bar->setValue(bar->maximum());
    QCOMPARE(grid.view()->horizontalScrollBar()->value(), bar->maximum());
    QCOMPARE(frozen->geometry(), frozenBefore);
    QCOMPARE(grid.footer()->cellRect(0), footerFrozenBefore);
    // The last column ends at the right edge of the rows, in the rows and in the footer.
    QHeaderView *header = grid.view()->horizontalHeader();
    const int lastEnd = header->sectionViewportPosition(4) + header->sectionSize(4);
    QCOMPARE(lastEnd, grid.view()->viewport()->width());
    QCOMPARE(grid.footer()->cellRect(4).right() + 1,
             grid.view()->viewport()->mapTo(&grid, QPoint(lastEnd, 0)).x() - grid.footer()->x());
    // A click on a frozen cell (the branch name the views jump by) is a cell click too.
    QSignalSpy cells(&grid, &DataGrid::cellClicked);
    const QRect branch = frozen->visualRect(grid.model()->index(3, 0));
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, branch.center());
    QCOMPARE(cells.count(), 1);
    QCOMPARE(cells.first().value(0).toInt(), 3);
    QCOMPARE(cells.first().value(1).toString(), QString("seq"));
    QCOMPARE(grid.currentRow(), 3);
    // Moving to a cell hidden under the frozen column scrolls it out from under it.
    grid.setCurrentCell(0, "b");
    QVERIFY(grid.view()->visualRect(grid.model()->index(0, 1)).left() >= grid.scaledWidth(120));
    // Resizing the frozen column in its own header resizes it everywhere.
    frozen->horizontalHeader()->resizeSection(0, 90);
    QCOMPARE(grid.view()->columnWidth(0), 90);
    QCOMPARE(frozen->width(), 90);
    QCOMPARE(grid.columnWidth("seq"), 90);
    // A narrow column makes its title wrap: both headers grow alike.
    const int titleHeight = header->height();
    grid.setColumnTitle("e", "Банки|Очень длинный заголовок столбца в несколько строк");
    header->resizeSection(4, 40); // as a user drags it
    QTRY_VERIFY(header->height() > titleHeight);
    QTRY_COMPARE(frozen->horizontalHeader()->height(), header->height());
    QCOMPARE(frozen->viewport()->geometry().top(), grid.view()->viewport()->geometry().top());
    // Frozen rows follow the vertical scroll.
    grid.view()->verticalScrollBar()->setValue(10);
    QCOMPARE(frozen->verticalScrollBar()->value(), 10);
    grid.setFrozenCols(0);
    QVERIFY(!frozen->isVisible());
}

void TestDataGrid::rowLinesMakeRowsTaller()
{
    DataGrid grid("DBGridEhLog");
    grid.addColumn({.field = "Message"});
    const int one = grid.rowHeight();
    grid.setRowLines(3);
    QCOMPARE(grid.rowLines(), 3);
    QVERIFY(grid.rowHeight() >= 3 * QFontMetrics(grid.view()->font()).lineSpacing());
    QVERIFY(grid.rowHeight() > 2 * one);
}

// A grid as the bank statement tab shows it; set QUILLARY_GRID_PNG to a file name to look at it.
void TestDataGrid::renderedGrid()
{
    DataSet *ds = open(
        "select date'2008-03-05' + interval seq day PayDate, 'Аваль' BankName, "
        "cast(26000000000000000000 + seq as decimal(20,0)) AccountNum, concat('Филиал № ', seq) AccountHolder, "
        "if(seq % 3, seq * 1000.5, NULL) PlusSum, seq * 10.25 MinusSum, "
        "repeat('Оплата по счету за хлеб и муку ', 1 + seq % 3) Reason from seq_1_to_40");
    DataGrid grid("DBGridEhBankPayRep");
    grid.resize(760, 360);
    grid.addColumn({.field = "PayDate", .title = "Дата платежа", .width = 85, .footer = FooterKind::Text, .footerText = "Итого:"});
    grid.addColumn({.field = "BankName", .title = "Банк", .width = 63});
    grid.addColumn({.field = "AccountNum", .title = "Реквизиты нашего счета|№ счета", .width = 101});
    grid.addColumn({.field = "AccountHolder", .title = "Реквизиты нашего счета|Филиал", .width = 130});
    grid.addColumn({.field = "PlusSum", .title = "Кредит", .width = 110, .displayFormat = "### ### ### ##0.00", .footer = FooterKind::Sum});
    grid.addColumn({.field = "MinusSum", .title = "Дебит", .width = 110, .displayFormat = "### ### ### ##0.00", .footer = FooterKind::Sum});
    grid.addColumn({.field = "Reason", .title = "Назначение", .width = 340});
    grid.setFrozenCols(1);
    grid.setRowLines(3);
    grid.setFontColorHandler([ds](int row, const QString &) {
        return ds->value(row, "PlusSum").isNull() ? QColor(Qt::red) : QColor();
    });
    grid.setDataSet(ds);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QString png = qEnvironmentVariable("QUILLARY_GRID_PNG");
    if (!png.isEmpty())
        grid.grab().save(png);
    grid.findChild<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly)->setValue(150);
    QCoreApplication::processEvents();
    const QImage image = grid.grab().toImage();
    if (!png.isEmpty())
        image.save(QString(png).replace(".png", "-scrolled.png"));
    // The footer is painted yellow under the sum columns, and the frozen date stays at the left.
    const QRect sumCell = grid.footer()->cellRect(4).translated(grid.footer()->pos());
    QCOMPARE(QColor(image.pixel(sumCell.left() + 2, sumCell.top() + 2)), QColor(255, 255, 0));
    const QRect dateCell = grid.footer()->cellRect(0).translated(grid.footer()->pos());
    QCOMPARE(QColor(image.pixel(dateCell.left() + 2, dateCell.top() + 2)), QColor(255, 255, 0));
    QCOMPARE(grid.footerText("PlusSum"), QString("547 273.50"));
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
