/*
 * Tests Currency, a fixed-point amount printed with four decimals. The cases cover reading text,
 * doubles, integers, nulls and non-numeric variants, and adding many amounts without drift.
 */
#include "data/Currency.h"

#include <QtTest>

// Fixed-point money: reading driver values exactly and adding without drift.
class TestCurrency : public QObject
{
    Q_OBJECT
private slots:
    void fromVariant_data();
    void fromVariant();
    void manySmallAmountsAddUpExactly();
};

void TestCurrency::fromVariant_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    // DOUBLE columns arrive as text under the high precision policy.
    QTest::newRow("text") << QVariant(QString("1234.5")) << "1234.5000";
    QTest::newRow("text negative") << QVariant(QString("-0.05")) << "-0.0500";
    // Half a unit rounds away from zero for both signs, so 12.34565 becomes 12.3457.
    QTest::newRow("text rounds half away") << QVariant(QString("12.34565")) << "12.3457";
    QTest::newRow("text negative rounds half away") << QVariant(QString("-12.34565")) << "-12.3457";
    QTest::newRow("text exponent") << QVariant(QString("1.5e3")) << "1500.0000";
    QTest::newRow("double 0.1") << QVariant(0.1) << "0.1000";
    // 2.675 has no exact double and sits just below the decimal value, yet it must give 2.6750, so
    // conversion rounds to four places instead of truncating.
    QTest::newRow("double 2.675") << QVariant(2.675) << "2.6750";
    // 0.00005 is exactly half a unit and rounds up to 0.0001.
    QTest::newRow("double half unit") << QVariant(0.00005) << "0.0001";
    QTest::newRow("integer") << QVariant(qlonglong(2029002)) << "2029002.0000";
    // Null and non-numeric input both give zero rather than failing.
    QTest::newRow("null") << QVariant() << "0.0000";
    QTest::newRow("not a number") << QVariant(QString("abc")) << "0.0000";
}

void TestCurrency::fromVariant()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(Currency::fromVariant(value).toString(), expected);
}

void TestCurrency::manySmallAmountsAddUpExactly()
{
    Currency sum;
    for (int i = 0; i < 1000; ++i)
        sum += Currency::fromVariant(QString("0.1"));
    // 1000 × 0.1 must be exactly 100 × Scale units, where repeated double addition would drift.
    QCOMPARE(sum.units(), qint64(100 * Currency::Scale));
    QCOMPARE(sum.toDouble(), 100.0);
    // 0.3 − 1.0 gives −0.7000, which checks both subtraction and the formatting of negative
    // amounts.
    QCOMPARE((Currency::fromDouble(0.3) - Currency::fromDouble(1.0)).toString(), QString("-0.7000"));
}

QTEST_APPLESS_MAIN(TestCurrency)
#include "tst_currency.moc"
