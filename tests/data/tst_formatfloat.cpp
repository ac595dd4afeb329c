/*
 * Checks FormatFloat, which renders a double through a picture string such as "### ### ##0.00". In
 * the picture, '#' and '0' hold digits, blanks separate digit groups, and up to three
 * ';'-separated sections cover positive, negative and zero values. The data rows pin the rounding,
 * carry, sign and blank-on-zero rules. A second test compares FormatFloat with FormatFloatByRule
 * over about 320 thousand value and format pairs, and FormatValue is checked with a null variant
 * and a text variant.
 */
#include "data/FormatFloat.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>

class TestFormatFloat : public QObject
{
    Q_OBJECT
private slots:
    void format_data();
    void format();
    void nullValue();
    void quickPathAgreesWithTheRule();
};

void TestFormatFloat::format_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // Two zeros before the point and two after it: zero still prints "0.00", while a '#' place
    // prints only when there is a digit for it.
    const QString money = "### ### ##0.00";
    QTest::newRow("money grouping") << money << 1234567.891 << "1 234 567.89";
    QTest::newRow("money small") << money << 0.5 << "0.50";
    QTest::newRow("money zero") << money << 0.0 << "0.00";
    QTest::newRow("money negative") << money << -1234.5 << "-1 234.50";
    // 0.125 is exact in binary, so this row shows that a true half rounds up.
    QTest::newRow("money rounds half up") << money << 0.125 << "0.13";
    // 2.675 is stored slightly below 2.675 in binary, so "2.68" shows that rounding follows the
    // decimal value, not the exact binary one.
    QTest::newRow("money rounds 2.675") << money << 2.675 << "2.68";
    // Rounding to 1000.00 carries into a new digit, and the new group gets its separating blank.
    QTest::newRow("money carry") << money << 999.995 << "1 000.00";
    // Eleven integer digits in a pattern with nine places: the extra digits are kept and still
    // grouped by three.
    QTest::newRow("money overflow digits") << money << 12345678901.0 << "12 345 678 901.00";
    // -0.001 rounds to 0.00 and loses its minus sign.
    QTest::newRow("money negative rounds to zero") << money << -0.001 << "0.00";
    QTest::newRow("whole") << "### ### ### ##0" << 1500000.4 << "1 500 000";
    QTest::newRow("whole zero") << "### ### ### ##0" << 0.0 << "0";
    QTest::newRow("pivot") << "## ### ###" << 2029002.0 << "2 029 002";
    // With no '0' in the pattern, a zero value prints as an empty string.
    QTest::newRow("pivot zero is blank") << "## ### ###" << 0.0 << "";
    QTest::newRow("pivot overflow keeps groups") << "## ### ###" << 5000050000.0 << "5 000 050 000";
    // The pattern has no decimal places, so 12.6 rounds to 13.
    QTest::newRow("pivot small") << "## ### ###" << 12.6 << "13";
    QTest::newRow("percent") << "### ##0.0" << 75.25 << "75.3";
    QTest::newRow("sql amount") << "########0" << 1234567.5 << "1234568";
    // -2.5 becomes -3: halves round away from zero on negatives as well.
    QTest::newRow("sql amount negative") << "########0" << -2.5 << "-3";
    QTest::newRow("all hashes zero") << "### ### ### ###" << 0.0 << "";
    QTest::newRow("all hashes") << "### ### ### ###" << 1234.0 << "1 234";
    QTest::newRow("leading blank kept") << " ## ### ###" << 5000.0 << " 5 000";
    // The sections are positive, negative and zero, in that order. The negative section has no
    // minus sign, and the zero section is a single blank.
    const QString sections = "### ### ##0.00;### ### ##0.00; ";
    QTest::newRow("sections positive") << sections << 1500.5 << "1 500.50";
    QTest::newRow("sections negative has no sign") << sections << -1500.5 << "1 500.50";
    QTest::newRow("sections zero is blank") << sections << 0.0 << " ";
    // 0.004 rounds to 0.00 at two decimals, so it takes the zero section.
    QTest::newRow("sections tiny is zero") << sections << 0.004 << " ";
    QTest::newRow("axis") << "### ##0.00" << 3.14159 << "3.14";
}

void TestFormatFloat::format()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatFloat(format, value), expected);
}

void TestFormatFloat::nullValue()
{
    QCOMPARE(FormatValue("### ### ##0.00", QVariant()), QString());
    QCOMPARE(FormatValue("### ### ##0.00", QVariant(QString("1234.5"))), QString("1 234.50"));
}

// The quick path must give what the rule gives, on values a grid meets and on the awkward ones:
// exact halves at every decimal, carries, 15 and more digits, negatives, tiny values.
void TestFormatFloat::quickPathAgreesWithTheRule()
{
    const QStringList formats{"### ### ##0.00", "### ### ### ##0", "## ### ###", "### ##0.0", "########0",
                              "### ### ##0.00;### ### ##0.00; ", "0.0#", "000.###", " ## ### ###", "#.##"};
    // A fixed seed gives the same values on every run, so a failure reproduces.
    QRandomGenerator random(20261213);
    QList<double> values{0.0, -0.0, 0.5, -0.5, 0.005, 0.015, 0.125, 2.675, 999.995, 1e15, 1e16 + 2, 123456789012345.67,
                         9007199254740993.0, 1e-10, -1e-10, 5e-3, 4.9999999999999996e-3, 1e300};
    // Each pass adds four values, so 8000 passes give 32000; with the 18 listed ones that is 32018
    // values. Times 10 formats that makes 320180 comparisons, which the final check expects to
    // exceed 300000.
    for (int i = 0; i < 8000; ++i) {
        const int decimals = int(random.bounded(5));
        const double scale = std::pow(10.0, decimals);
        // Up to two billion units of either sign, divided by 10 to the power 0 to 4 just below.
        const qint64 units = qint64(random.bounded(2000000000.0)) * (random.bounded(2) ? 1 : -1);
        values << units / scale                                   // amounts as stored
               << (units + 0.5) / scale                           // exact or near halves
               << random.generateDouble() * std::pow(10.0, random.bounded(-6, 17)) // any magnitude
               << double(units) * 1000.0 + 0.5;                   // large halves
    }
    int checked = 0;
    for (const QString &format : formats)
        for (double value : values) {
            const QString quick = FormatFloat(format, value);
            const QString rule = FormatFloatByRule(format, value);
            if (quick != rule)
                QFAIL(qPrintable(QString("%1 with \"%2\": %3, by the rule %4")
                                     .arg(QString::number(value, 'g', 17), format, quick, rule)));
            ++checked;
        }
    // Confirms the loops really compared the intended number of pairs rather than passing on a
    // short list.
    QVERIFY(checked > 300000);
}

QTEST_GUILESS_MAIN(TestFormatFloat)
#include "tst_formatfloat.moc"
