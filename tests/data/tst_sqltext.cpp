/*
 * Checks the helpers that build SQL text. SqlQuote escapes strings for single-quoted literals,
 * SqlIdent wraps identifiers in backticks, and SqlDateLiteral and FloatToSql write dates and
 * numbers in a locale-free form. IntervalText gives the period caption and PostMomentText a
 * compact timestamp.
 */
#include "data/SqlText.h"

#include <QDate>
#include <QLocale>
#include <QtTest>

class TestSqlText : public QObject
{
    Q_OBJECT
private slots:
    void quote_data();
    void quote();
    void ident();
    void dateLiteral_data();
    void dateLiteral();
    void floatToSql_data();
    void floatToSql();
    void floatToSqlIgnoresLocale();
    void interval();
};

void TestSqlText::quote_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ordinary") << "demo" << "'demo'";
    QTest::newRow("empty") << "" << "''";
    QTest::newRow("cyrillic") << "Хлебокомбинат №1" << "'Хлебокомбинат №1'";
    // Apostrophe, backslash and NUL are escaped with a backslash, while double quotes are left
    // alone.
    QTest::newRow("apostrophe") << "O'Brien" << "'O\\'Brien'";
    QTest::newRow("backslash") << "a\\b" << "'a\\\\b'";
    // The backslash is doubled and then the apostrophe is escaped, so the pair cannot turn the
    // escape back into a closing quote.
    QTest::newRow("backslash before quote") << "x\\' or 1=1 -- " << "'x\\\\\\' or 1=1 -- '";
    QTest::newRow("nul") << QString("a") + QChar(0) + "b" << "'a\\0b'";
    QTest::newRow("closing attempt") << "'; DROP TABLE daydata; --" << "'\\'; DROP TABLE daydata; --'";
    QTest::newRow("double quote kept") << "ОАО \"Колобра\"" << "'ОАО \"Колобра\"'";
}

void TestSqlText::quote()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(SqlQuote(value), expected);
}

void TestSqlText::ident()
{
    QCOMPARE(SqlIdent("calc_demo"), QString("`calc_demo`"));
    // A backtick inside the name is doubled.
    QCOMPARE(SqlIdent("a`b"), QString("`a``b`"));
}

void TestSqlText::dateLiteral_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("expected");
    QTest::newRow("day") << QDate(2006, 6, 5) << "'2006-06-05'";
    // An invalid date becomes a bare 0, not a quoted string.
    QTest::newRow("no day") << QDate() << "0";
    QTest::newRow("platform day one") << QDate(1899, 12, 31) << "'1899-12-31'";
}

void TestSqlText::dateLiteral()
{
    QFETCH(QDate, day);
    QFETCH(QString, expected);
    QCOMPARE(SqlDateLiteral(day), expected);
}

void TestSqlText::floatToSql_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 1500.0 << "1500";
    QTest::newRow("fraction") << 26500.75 << "26500.75";
    QTest::newRow("negative") << -0.5 << "-0.5";
    QTest::newRow("zero") << 0.0 << "0";
    // The expected text is the shortest one that reads back as the same double, with no trailing
    // zeros and no exponent, even for twelve integer digits.
    QTest::newRow("shortest") << 0.1 << "0.1";
    QTest::newRow("large") << 123456789012.5 << "123456789012.5";
}

void TestSqlText::floatToSql()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FloatToSql(value), expected);
}

void TestSqlText::floatToSqlIgnoresLocale()
{
    const QLocale saved;
    // This locale uses a comma as its decimal separator, yet the output must still use a point.
    QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    QCOMPARE(FloatToSql(1234.5), QString("1234.5"));
    QLocale::setDefault(saved);
}

void TestSqlText::interval()
{
    // A single day gives "за" and the date; a range gives both ends, each as dd.MM.yyyy.
    QCOMPARE(IntervalText(QDate(2006, 6, 5), QDate(2006, 6, 5)), QString("за 05.06.2006"));
    QCOMPARE(IntervalText(QDate(2006, 6, 1), QDate(2006, 6, 30)),
             QString("за период с 01.06.2006 по 30.06.2006"));
    // Date and time are run together as yyyyMMddhhmmss.
    QCOMPARE(PostMomentText(QDateTime(QDate(2006, 6, 5), QTime(9, 7, 3))), QString("20060605090703"));
}

QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
