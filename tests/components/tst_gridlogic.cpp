/*
 * Checks the grid's pure computations without any window. FixedSum adds footer values as integers
 * with four implied decimals. CellText turns values into display text and turns typed input back
 * into values. PickList maps stored values to shown texts, and TitleLayout splits "|"-separated
 * column titles into merged header cells. Data-driven slots pair a _data function that adds rows
 * with a body that fetches them. The title tests compare Cell pointers, because two columns share
 * a header cell when cellAt returns the same object for both.
 */
#include "components/CellText.h"
#include "components/FooterCalc.h"
#include "components/PickList.h"
#include "components/TitleLayout.h"

#include <QDate>
#include <QDateTime>
#include <QtTest>

// The grid's computations without any window: fixed-point footers, cell texts, pick lists and
// the cells of multi-line titles.
class TestGridLogic : public QObject
{
    Q_OBJECT
private slots:
    void fixedSum_data();
    void fixedSum();
    void averageRoundsInFixedPoint();
    void scaledValues_data();
    void scaledValues();
    void cellText_data();
    void cellText();
    void input_data();
    void input();
    void pickList();
    void titleCells();
    void titleThreeLevels();
    void titleHiddenAndFrozen();
};

void TestGridLogic::fixedSum_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QVariant>("sum");
    QTest::addColumn<QVariant>("average");
    QTest::addColumn<int>("count");
    // An empty footer sums to a double zero but has no average, since there is nothing to divide
    // by.
    QTest::newRow("none") << QVariantList{} << QVariant(0.0) << QVariant() << 0;
    // Both an invalid QVariant and a NULL of type Double are skipped, so the count stays 0.
    QTest::newRow("only NULL") << QVariantList{QVariant(), QVariant(QMetaType(QMetaType::Double))}
                               << QVariant(0.0) << QVariant() << 0;
    QTest::newRow("NULL skipped, not counted") << QVariantList{1, QVariant(), 2} << QVariant(3.0)
                                               << QVariant(1.5) << 2;
    // Ten additions of 0.1 in double give 0.9999999999999999.
    QVariantList tenths;
    for (int i = 0; i < 10; ++i)
        tenths << 0.1;
    // The sum is kept in scaled integers, ten times 1000 = 10000, which reads back as exactly 1.0.
    QTest::newRow("no double drift") << tenths << QVariant(1.0) << QVariant(0.1) << 10;
    // 1234567.89 + 0.01 - 0.5 = 1234567.40, and the average 411522.4666… is rounded to four
    // decimals.
    QTest::newRow("money") << QVariantList{1234567.89, 0.01, -0.5} << QVariant(1234567.4) << QVariant(411522.4667) << 3;
    // The text is read as a decimal: 123456789012345 plus 1 (0.00005 rounds half away from zero to
    // one unit of 0.0001) gives 12345678901.2346, and half of 123456789012346 gives
    // 6172839450.6173.
    QTest::newRow("decimal text") << QVariantList{QString("12345678901.2345"), QString("0.00005")}
                                  << QVariant(12345678901.2346) << QVariant(6172839450.6173) << 2;
    // Text that does not parse is skipped and not counted, like NULL.
    QTest::newRow("text that is not a number") << QVariantList{QString("abc"), 4} << QVariant(4.0)
                                               << QVariant(4.0) << 1;
    // A date is not turned into a number, so only the 1 counts.
    QTest::newRow("dates are not numbers") << QVariantList{QDate(2008, 3, 5), 1} << QVariant(1.0)
                                           << QVariant(1.0) << 1;
}

void TestGridLogic::fixedSum()
{
    QFETCH(QVariantList, values);
    QFETCH(QVariant, sum);
    QFETCH(QVariant, average);
    QFETCH(int, count);
    FixedSum s;
    for (const QVariant &v : values)
        s.add(v);
    QCOMPARE(s.count(), count);
    QCOMPARE(s.sum(), sum);
    // The average is checked for NULL first and then compared as a double, so its variant type is
    // not part of the check.
    QCOMPARE(s.average().isNull(), average.isNull());
    if (!average.isNull())
        QCOMPARE(s.average().toDouble(), average.toDouble());
}

void TestGridLogic::averageRoundsInFixedPoint()
{
    FixedSum s;
    s.add(1);
    s.add(1);
    s.add(0);
    QCOMPARE(s.average().toDouble(), 0.6667); // 2/3 to four decimals
    // The negative case proves the rounding is symmetric: -0.66666… must become -0.6667, not
    // -0.6666.
    FixedSum n;
    n.add(-1);
    n.add(-1);
    n.add(0);
    QCOMPARE(n.average().toDouble(), -0.6667); // half away from zero on both sides
}

// toScaled multiplies by 10000 and returns an integer; each row gives the expected scaled count.
void TestGridLogic::scaledValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qlonglong>("scaled");
    QTest::newRow("int") << QVariant(7) << 70000LL;
    // 5000050000 × 10000 = 50000500000000, which still fits in 64 bits.
    QTest::newRow("bigint") << QVariant(qlonglong(5000050000)) << 50000500000000LL;
    // 2.675 has no exact double, yet it must scale to exactly 26750.
    QTest::newRow("double") << QVariant(2.675) << 26750LL;
    // 1.00005 × 10000 = 10000.5 rounds up to 10001, and the negative row goes to -10001, away from
    // zero.
    QTest::newRow("tie at the fifth decimal") << QVariant(1.00005) << 10001LL;
    QTest::newRow("negative tie") << QVariant(-1.00005) << -10001LL;
    // Blanks are dropped and the comma is read as the decimal point: "1 234,5" is 1234.5, scaled
    // 12345000.
    QTest::newRow("text with comma and blanks") << QVariant(QString("1 234,5")) << 12345000LL;
    // -0.00015 scales to -1.5, which rounds away from zero to -2.
    QTest::newRow("text rounding") << QVariant(QString("-0.00015")) << -2LL;
}

void TestGridLogic::scaledValues()
{
    QFETCH(QVariant, value);
    QFETCH(qlonglong, scaled);
    const auto got = FixedSum::toScaled(value);
    // Every row here expects a value, so has_value is asserted before the optional is
    // dereferenced.
    QVERIFY(got.has_value());
    QCOMPARE(qlonglong(*got), scaled);
}

void TestGridLogic::cellText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    // A NULL value shows as empty text whatever the format.
    QTest::newRow("NULL") << QVariant(QMetaType(QMetaType::Double)) << "### ### ##0.00" << "";
    // Digit groups are separated by blanks with two decimals, so 1234567.891 is cut to .89.
    QTest::newRow("money") << QVariant(1234567.891) << "### ### ##0.00" << "1 234 567.89";
    // Sections separated by ';' apply to positive, negative and zero values; the zero section here
    // is a single blank.
    QTest::newRow("zero as blank") << QVariant(0.0) << "### ### ##0.00;### ### ##0.00; " << " ";
    // The negative section carries no minus sign, so -12.5 shows as "12.50".
    QTest::newRow("negative without sign") << QVariant(-12.5) << "### ### ##0.00;### ### ##0.00; "
                                           << "12.50";
    // Decimal text is formatted as a number: with no decimals in the format, 1234.5 rounds to
    // 1235.
    QTest::newRow("decimal text") << QVariant(QString("1234.5")) << "## ### ###" << "1 235";
    // Without a format the text comes back unchanged, so all 20 digits survive.
    QTest::newRow("20-digit text without format") << QVariant(QString("26001234567890123456")) << ""
                                                  << "26001234567890123456";
    // 0.1 + 0.2 is not exactly 0.3 in double, yet it must show as "0.3".
    QTest::newRow("double without format") << QVariant(0.1 + 0.2) << "" << "0.3";
    QTest::newRow("int") << QVariant(42) << "" << "42";
    // A date ignores a numeric format and shows as day.month.year.
    QTest::newRow("date") << QVariant(QDate(2008, 3, 5)) << "### ##0.00" << "05.03.2008";
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2008, 3, 5), QTime(9, 7, 3))) << ""
                               << "05.03.2008 09:07:03";
    QTest::newRow("text") << QVariant(QString("ОАО \"Колобра\"")) << "" << "ОАО \"Колобра\"";
}

void TestGridLogic::cellText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(CellText::display(value, format), text);
}

void TestGridLogic::input_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("value");
    // Blanks between digit groups are dropped and the comma counts as the decimal point.
    QTest::newRow("double with comma") << "1 234,5" << int(QMetaType::Double) << true << QVariant(1234.5);
    // Surrounding blanks are trimmed before an integer is read.
    QTest::newRow("int") << " 12 " << int(QMetaType::Int) << true << QVariant(12);
    // A fractional text is refused for an Int field, not truncated.
    QTest::newRow("not an int") << "1.5" << int(QMetaType::Int) << false << QVariant();
    QTest::newRow("date") << "05.03.2008" << int(QMetaType::QDate) << true << QVariant(QDate(2008, 3, 5));
    // Day 32 makes the date invalid, so conversion fails.
    QTest::newRow("bad date") << "32.03.2008" << int(QMetaType::QDate) << false << QVariant();
    QTest::newRow("text keeps blanks") << " 2.1.0.0.0 " << int(QMetaType::QString) << true
                                       << QVariant(QString(" 2.1.0.0.0 "));
}

void TestGridLogic::input()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(bool, ok);
    QFETCH(QVariant, value);
    // good starts opposite to the expected flag, so the check passes only if fromInput writes it.
    bool good = !ok;
    const QVariant got = CellText::fromInput(text, type, &good);
    QCOMPARE(good, ok);
    if (ok)
        QCOMPARE(got, value);
    // Empty text is NULL of the field's type.
    QVERIFY(CellText::fromInput("  ", type, &good).isNull());
    // Blank-only input counts as success and gives NULL even for a String field, while " 2.1.0.0.0
    // " above keeps its blanks.
    QVERIFY(good);
}

void TestGridLogic::pickList()
{
    // The first list holds the shown texts; the second holds the stored values at the same
    // positions.
    const PickList flags{{"Разрешен", "Запрещен"}, {0, 1}};
    QCOMPARE(flags.textFor(1), QString("Запрещен"));
    // A value given as the text "0" still finds the stored integer 0.
    QCOMPARE(flags.textFor(QString("0")), QString("Разрешен"));
    QCOMPARE(flags.textFor(7), QString("7")); // unknown values show as they are
    QCOMPARE(flags.indexOfValue(QVariant()), -1);
    QCOMPARE(flags.valueAt(1), QVariant(1));
    // An index past the end gives a NULL value.
    QCOMPARE(flags.valueAt(2), QVariant());
    // With no value list, the texts themselves are the stored values.
    const PickList texts{{"ASC", "DESC"}, {}};
    QCOMPARE(texts.valueAt(1), QVariant(QString("DESC")));
    QCOMPARE(texts.indexOfValue(QString("ASC")), 0);
}

// The bank statement grid: two-level titles, neighbours under the same upper title share it.
void TestGridLogic::titleCells()
{
    const QStringList titles{"Дата платежа", "Банк", "Реквизиты нашего счета|№ счета",
                             "Реквизиты нашего счета|Филиал", "Кредит", "Реквизиты контрагента|№ счета",
                             "Реквизиты контрагента|Наименование"};
    TitleLayout layout;
    // build takes the titles, the hidden flags (empty: all shown) and the number of frozen
    // columns; rows() is the depth of the deepest visible title.
    layout.build(titles, {}, 0);
    QCOMPARE(layout.rows(), 2);
    // A one-level title covers both rows.
    const TitleLayout::Cell *date = layout.cellAt(0, 0);
    QVERIFY(date);
    QCOMPARE(date, layout.cellAt(0, 1));
    QCOMPARE(date->top, 0);
    QCOMPARE(date->bottom, 1);
    // Columns 2 and 3 share their upper cell; their lower cells are their own.
    const TitleLayout::Cell *ours = layout.cellAt(2, 0);
    QCOMPARE(ours, layout.cellAt(3, 0));
    // first and last are the columns a cell spans; top and bottom are its rows.
    QCOMPARE(ours->first, 2);
    QCOMPARE(ours->last, 3);
    QCOMPARE(ours->text, QString("Реквизиты нашего счета"));
    QVERIFY(layout.cellAt(2, 1) != layout.cellAt(3, 1));
    QCOMPARE(layout.cellAt(3, 1)->text, QString("Филиал"));
    // "Кредит" in between: the counter-party group is a cell of its own.
    const TitleLayout::Cell *theirs = layout.cellAt(5, 0);
    QCOMPARE(theirs->first, 5);
    QCOMPARE(theirs->last, 6);
    QVERIFY(theirs != ours);
    // "Кредит" fills both rows with one cell, so cellsOf lists just one.
    QCOMPARE(layout.cellsOf(4).size(), 1);
}

// Sales summary: a three-level group next to a two-level one with the same upper title.
void TestGridLogic::titleThreeLevels()
{
    const QStringList titles{"Сумма оплаты", "Среднедневная|Отгрузка|тонны", "Среднедневная|Отгрузка|Сумма",
                             "Среднедневная|Оплата", "Исходящее сальдо|Дебет"};
    TitleLayout layout;
    layout.build(titles, {}, 0);
    // Three levels in columns 1 and 2 give three rows to the whole header.
    QCOMPARE(layout.rows(), 3);
    const TitleLayout::Cell *top = layout.cellAt(1, 0);
    QCOMPARE(top->first, 1);
    QCOMPARE(top->last, 3); // "Среднедневная" over three columns
    const TitleLayout::Cell *shipment = layout.cellAt(1, 1);
    QCOMPARE(shipment->text, QString("Отгрузка"));
    // "Отгрузка" stops at column 2 because column 3 has a different second level.
    QCOMPARE(shipment->last, 2);
    QCOMPARE(layout.cellAt(2, 1), shipment);
    // "Оплата" is the lowest level of its column: it reaches down to the last row, alone.
    const TitleLayout::Cell *payment = layout.cellAt(3, 1);
    QCOMPARE(payment->text, QString("Оплата"));
    QCOMPARE(payment->bottom, 2);
    QCOMPARE(payment->first, 3);
    QCOMPARE(payment->last, 3);
    QCOMPARE(layout.cellAt(3, 2), payment);
    // Same upper text but a leaf in one of them: never merged.
    TitleLayout leaf;
    leaf.build({"A|B", "A|B|C"}, {}, 0);
    // In column 0 "B" is the lowest level and reaches the last row, while in column 1 it is a
    // middle level, so the cells differ.
    QVERIFY(leaf.cellAt(0, 1) != leaf.cellAt(1, 1));
    QCOMPARE(leaf.cellAt(0, 0), leaf.cellAt(1, 0));
    // Equal lowest titles of neighbours stay two cells.
    TitleLayout twins;
    twins.build({"Дата|01", "Дата|01"}, {}, 0);
    QVERIFY(twins.cellAt(0, 1) != twins.cellAt(1, 1));
}

void TestGridLogic::titleHiddenAndFrozen()
{
    // Hidden columns inside a group do not split it; a hidden deep title does not add a row.
    const QStringList titles{"Код", "Группа|ОКПО", "Группа|МФО", "Группа|№ счета", "X|Y|Z"};
    TitleLayout layout;
    // Columns 2 and 4 are hidden; column 4 alone has three levels, so only two rows remain.
    layout.build(titles, {false, false, true, false, true}, 0);
    QCOMPARE(layout.rows(), 2);
    const TitleLayout::Cell *group = layout.cellAt(1, 0);
    QCOMPARE(group, layout.cellAt(3, 0));
    // A hidden column gets no cells at all.
    QVERIFY(layout.cellsOf(2).isEmpty());
    QVERIFY(!layout.cellAt(4, 0));
    // A group is cut at the edge of the frozen columns.
    TitleLayout frozen;
    // With two frozen columns, the group over columns 0 to 2 is split between columns 1 and 2.
    frozen.build({"Статья бюджета|Код", "Статья бюджета|Наименование", "Статья бюджета|Прочее"}, {}, 2);
    QCOMPARE(frozen.cellAt(0, 0), frozen.cellAt(1, 0));
    QVERIFY(frozen.cellAt(2, 0) != frozen.cellAt(1, 0));
}

// Runs without a GUI application, since no test here creates a widget.
QTEST_GUILESS_MAIN(TestGridLogic)
#include "tst_gridlogic.moc"
