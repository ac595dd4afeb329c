#include "data/FormatFloat.h"

#include <QtTest>

class TestFormatFloat : public QObject
{
    Q_OBJECT
private slots:
    void format_data();
    void format();
    void nullValue();
};

void TestFormatFloat::format_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    const QString money = "### ### ##0.00";
    QTest::newRow("money grouping") << money << 1234567.891 << "1 234 567.89";
    QTest::newRow("money small") << money << 0.5 << "0.50";
    QTest::newRow("money zero") << money << 0.0 << "0.00";
    QTest::newRow("money negative") << money << -1234.5 << "-1 234.50";
    QTest::newRow("money rounds half up") << money << 0.125 << "0.13";
    QTest::newRow("money rounds 2.675") << money << 2.675 << "2.68";
    QTest::newRow("money carry") << money << 999.995 << "1 000.00";
    QTest::newRow("money overflow digits") << money << 12345678901.0 << "12 345 678 901.00";
    QTest::newRow("money negative rounds to zero") << money << -0.001 << "0.00";
    QTest::newRow("whole") << "### ### ### ##0" << 1500000.4 << "1 500 000";
    QTest::newRow("whole zero") << "### ### ### ##0" << 0.0 << "0";
    QTest::newRow("pivot") << "## ### ###" << 2029002.0 << "2 029 002";
    QTest::newRow("pivot zero is blank") << "## ### ###" << 0.0 << "";
    QTest::newRow("pivot overflow keeps groups") << "## ### ###" << 5000050000.0 << "5 000 050 000";
    QTest::newRow("pivot small") << "## ### ###" << 12.6 << "13";
    QTest::newRow("percent") << "### ##0.0" << 75.25 << "75.3";
    QTest::newRow("sql amount") << "########0" << 1234567.5 << "1234568";
    QTest::newRow("sql amount negative") << "########0" << -2.5 << "-3";
    QTest::newRow("all hashes zero") << "### ### ### ###" << 0.0 << "";
    QTest::newRow("all hashes") << "### ### ### ###" << 1234.0 << "1 234";
    QTest::newRow("leading blank kept") << " ## ### ###" << 5000.0 << " 5 000";
    const QString sections = "### ### ##0.00;### ### ##0.00; ";
    QTest::newRow("sections positive") << sections << 1500.5 << "1 500.50";
    QTest::newRow("sections negative has no sign") << sections << -1500.5 << "1 500.50";
    QTest::newRow("sections zero is blank") << sections << 0.0 << " ";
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

QTEST_GUILESS_MAIN(TestFormatFloat)
#include "tst_formatfloat.moc"
