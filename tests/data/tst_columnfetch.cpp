/*
 * Checks that DataSet, which keeps fetched rows in typed columns, returns the same QVariant type,
 * nullness and value as a plain forward-only QSqlQuery on the same statement. It must also produce
 * the same text the mariadb command-line client prints. initTestCase builds a fresh database whose
 * vals table holds NULL, zero, limit and precision-edge rows for every column type. Other tests
 * cover many rows with repeated and unique texts, calculated and filtered fields with copying, and
 * typed sums against variant sums. The FetchProgress handler kills the fetching connection
 * mid-stream to check one retry, a second failure, and refusal of other statements; cleanup resets
 * that handler after each test.
 */
#include "TestDb.h"
#include "components/FooterCalc.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/FetchProgress.h"
#include "data/SqlError.h"

#include <QProcess>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// Rows fetched into typed columns: every value as the Qt MySQL driver gives it and as the
// mariadb client prints it; repeated and unique texts; sums; a connection lost mid-fetch.
class TestColumnFetch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void valuesAsTheDriverGivesThem_data();
    void valuesAsTheDriverGivesThem();
    void valuesAsTheClientPrintsThem();
    void manyRowsKeepEveryValue();
    void calcFilterEditAndCopy();
    void typedSumsEqualVariantSums();
    void lostConnectionMidFetchIsRetriedOnce();
    void lostConnectionTwiceLeavesDataSetClosed();
    void noStatementWhileRowsArrive();

private:
    // The driver's values of a statement, row by row (reference for the typed columns).
    QVector<QVector<QVariant>> driverRows(const QString &sql, QVector<int> *types = nullptr);
    // Kills every server connection whose running statement text contains marker, skipping the
    // admin connection that asks.
    void killFetches(const QString &marker);

    QString m_db;
    Connection m_c;
    // A second connection, so kills can be issued while m_c is busy fetching.
    Connection m_admin;
    // Filled in initTestCase with 250 characters, which fits under the VARCHAR(255) limit of vc.
    QString m_cyrillic;
};

namespace {
// ORDER BY id makes result row r correspond to id r + 1 for every reader.
const char *const ValuesSelect = "SELECT * FROM vals ORDER BY id";
const QString LongMarker = QStringLiteral("long_fetch_marker");

// A statement of ~300 000 rows, long enough to span many network reads.
QString longStatement()
{
    // The marker inside the SQL comment lets killFetches find this statement in the process list.
    // At seq 300000, amount is 300000 × 0.25 = 75000.00.
    return QStringLiteral("SELECT /*%1*/ seq, REPEAT('x', 150) pad, seq * 0.25 amount FROM seq_1_to_300000")
        .arg(LongMarker);
}
} // namespace

void TestColumnFetch::initTestCase()
{
    m_db = TestDb::createFresh("qt_columnfetch");
    TestDb::connect(m_c, m_db);
    TestDb::connect(m_admin, m_db);
    // i % 64 cycles through the 64 code points from U+0410, so for example i = 70 gives U+0416.
    for (int i = 0; i < 250; ++i)
        m_cyrillic.append(QChar(0x0410 + i % 64));
    m_c.execute("DROP TABLE IF EXISTS vals");
    m_c.execute("CREATE TABLE vals (id INT PRIMARY KEY, ti TINYINT, tu TINYINT UNSIGNED, si SMALLINT, "
                "i INT, iu INT UNSIGNED, bi BIGINT, bu BIGINT UNSIGNED, f FLOAT, d DOUBLE, "
                "dc DECIMAL(20,0), dm DECIMAL(15,2), dt DATE, dtt DATETIME, tm TIME, yr YEAR, "
                "vc VARCHAR(255), ch CHAR(3), tx TEXT, bl BLOB, bc VARCHAR(10) COLLATE utf8mb4_bin, "
                "en ENUM('a','b'))");
    m_c.execute("INSERT INTO vals (id) VALUES (1)"); // NULL of every type
    // Row id 2 holds zeros and empty strings, to tell them apart from NULL, plus 1899-12-30 as the
    // date.
    m_c.execute("INSERT INTO vals VALUES (2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '1899-12-30', "
                "'1899-12-30 00:00:00', '00:00:00', 2000, '', '', '', '', '', 'a')");
    // Row id 3 holds each type's extremes, negative zero, a 20-digit DECIMAL beyond qint64, zero
    // dates, the lowest TIME and characters outside the Basic Multilingual Plane.
    m_c.execute("INSERT INTO vals VALUES (3, -128, 255, -32768, -2147483648, 4294967295, "
                "-9223372036854775808, 18446744073709551615, -1.5, -0.0, 12345678901234567890, "
                "-1234567890123.45, '0000-00-00', '0000-00-00 00:00:00', '-838:59:59', 2155, "
                "'Ж😀𝔘', 'abc', 'line1\\nline2', 'bytes', 'Bin', 'b')");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so any conversion through double
    // would lose the last digit.
    m_c.execute("INSERT INTO vals VALUES (4, 127, 1, 32767, 2147483647, 1, 9007199254740993, "
                "9007199254740993, 3.40282e38, 0.30000000000000004, 9007199254740993, 0.01, "
                "'2006-06-05', '2006-06-05 13:14:15', '13:14:15', 1901, '" + m_cyrillic + "', 'x', "
                "'" + m_cyrillic + "', '', 'b', NULL)");
    // Rows id 5 to 9 set only d, dc and dm, to very wide or tiny magnitudes for the sum checks;
    // every other column stays NULL.
    m_c.execute("INSERT INTO vals (id, d, dc, dm) VALUES (5, 123456789.12345678, 99999999999999999999, -0.05), "
                "(6, 1e-7, -99999999999999999999, 9999999999999.99), (7, 1e300, 1, -1), "
                "(8, 1234567.5, -9223372036854775808, 123.40), (9, -2.5e-300, 100, 1000)");
}

void TestColumnFetch::cleanup()
{
    // A killing or querying handler left installed would fire in the next test's fetches, so the
    // handler is cleared and the delay set back to 500 ms.
    FetchProgress::setHandler(nullptr);
    FetchProgress::setDelayMs(500);
}

QVector<QVector<QVariant>> TestColumnFetch::driverRows(const QString &sql, QVector<int> *types)
{
    QSqlQuery query(m_c.database());
    query.setForwardOnly(true);
    // With no reference rows no comparison means anything, so the run stops outright instead of
    // failing one test.
    if (!query.exec(sql))
        qFatal("%s", qPrintable(sql));
    if (types) {
        types->clear();
        for (int i = 0; i < query.record().count(); ++i)
            types->append(query.record().field(i).metaType().id());
    }
    QVector<QVector<QVariant>> rows;
    while (query.next()) {
        QVector<QVariant> row;
        for (int i = 0; i < query.record().count(); ++i)
            row.append(query.value(i));
        rows.append(row);
    }
    return rows;
}

void TestColumnFetch::valuesAsTheDriverGivesThem_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("every type") << QString(ValuesSelect);
    QTest::newRow("expressions") << QString("SELECT 1 one, 1.5 lit, 2.0e0 dbl, NULL nul, '' emp, CAST(1 AS UNSIGNED) cu, "
                                            "COUNT(*) cnt, SUM(d) sd, SUM(dm) sdm, AVG(i) ai, MAX(dt) mdt, "
                                            "b'101' bits, CAST(NULL AS DATE) nd FROM vals");
    QTest::newRow("no rows") << QString("SELECT * FROM vals WHERE id < 0");
}

void TestColumnFetch::valuesAsTheDriverGivesThem()
{
    QFETCH(QString, sql);
    QVector<int> types;
    // The reference is read first, through plain QSqlQuery on the same connection.
    const auto expected = driverRows(sql, &types);
    DataSet ds(&m_c);
    ds.setCommandText(sql);
    ds.open();
    QVERIFY(ds.isOpen());
    QCOMPARE(ds.fieldCount(), types.size());
    for (int f = 0; f < types.size(); ++f)
        QCOMPARE(ds.fieldType(f), types[f]);
    QCOMPARE(ds.rowCount(), expected.size());
    // Connection::fetch is a second path, and it must agree with the reference on both types and
    // values.
    const Connection::Result result = m_c.fetch(sql);
    QCOMPARE(result.types, types);
    for (int r = 0; r < expected.size(); ++r) {
        for (int f = 0; f < types.size(); ++f) {
            const QVariant want = expected[r][f];
            const QVariant got = ds.value(r, f);
            const QByteArray where = QStringLiteral("row %1 field %2").arg(r).arg(ds.fieldNames()[f]).toUtf8();
            // Type, nullness and equality are checked separately, so a failure message shows which
            // one differs.
            QVERIFY2(got.typeId() == want.typeId(), where + " type " + got.typeName() + " vs " + want.typeName());
            QVERIFY2(got.isNull() == want.isNull(), where);
            QVERIFY2(got == want, where + ": " + got.toString().toUtf8() + " vs " + want.toString().toUtf8());
            QCOMPARE(ds.isNull(r, f), want.isNull());
            QVERIFY2(result.rows[r][f] == want && result.rows[r][f].typeId() == want.typeId(), where);
        }
    }
}

void TestColumnFetch::valuesAsTheClientPrintsThem()
{
    QProcess client;
    // --no-defaults ignores option files, -B gives tab-separated batch output and -N drops the
    // header row, so each output line is one row.
    client.start("mariadb", {"--no-defaults", "-h", TestDb::host(), "-P", QString::number(TestDb::port()),
                             "-u" + TestDb::user(), "-p" + TestDb::password(), "--default-character-set=utf8mb4",
                             "-B", "-N", m_db, "-e", ValuesSelect});
    QVERIFY(client.waitForFinished(30000));
    QCOMPARE(client.exitCode(), 0);
    // Batch mode escapes a newline as \n.
    const QStringList lines = QString::fromUtf8(client.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    DataSet ds(&m_c);
    ds.reopen(ValuesSelect);
    QCOMPARE(ds.rowCount(), lines.size());
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList cells = lines[r].split('\t');
        QCOMPARE(cells.size(), ds.fieldCount());
        for (int f = 0; f < cells.size(); ++f) {
            const QVariant v = ds.value(r, f);
            QString text;
            // These branches reproduce the client's text: NULL as the word NULL, invalid dates
            // from zero dates as zeros, datetimes without the ISO "T", and newlines escaped as
            // batch mode prints them.
            if (v.isNull())
                text = "NULL";
            else if (v.typeId() == QMetaType::QDate)
                text = v.toDate().isValid() ? v.toDate().toString(Qt::ISODate) : "0000-00-00";
            else if (v.typeId() == QMetaType::QDateTime)
                text = v.toDateTime().isValid() ? v.toDateTime().toString("yyyy-MM-dd hh:mm:ss") : "0000-00-00 00:00:00";
            else
                text = v.toString().replace("\n", "\\n");
            QCOMPARE(text, cells[f]);
        }
    }
    // The values the text alone cannot show.
    QCOMPARE(ds.value(0, "vc").isNull(), true);
    QCOMPARE(ds.value(1, "vc").isNull(), false);
    QCOMPARE(ds.value(1, "vc").toString(), QString());
    QCOMPARE(ds.value(1, "i").isNull(), false);
    QCOMPARE(ds.value(2, "d").toString(), QString("0")); // the server writes -0.0 as 0
    QCOMPARE(ds.value(2, "dc").toString(), QString("12345678901234567890"));
    // Row index 3 is id 4, whose 2^53 + 1 in DECIMAL(20,0) must keep its final digit 3.
    QCOMPARE(ds.value(3, "dc").toString(), QString("9007199254740993"));
    QCOMPARE(ds.value(3, "d").toString(), QString("0.30000000000000004"));
    QCOMPARE(ds.value(2, "vc").toString(), QString::fromUtf8("Ж😀𝔘"));
    QCOMPARE(ds.value(3, "vc").toString(), m_cyrillic);
    // The 1899-12-30 date of id 2 must stay a valid date, not turn into an empty one.
    QCOMPARE(ds.value(1, "dt").toDate(), QDate(1899, 12, 30));
}

void TestColumnFetch::manyRowsKeepEveryValue()
{
    // Repeated texts (a few banks), unique texts (purposes), numbers, dates and NULLs over enough
    // rows that the text store changes its way of storing part-way.
    const QString sql = "SELECT seq, CONCAT('Банк ', seq % 7) bank, IF(seq % 5 = 0, NULL, CONCAT('Назначение ', seq)) purpose, "
                        "IF(seq % 3 = 0, NULL, seq * 1.25e0) amount, CAST(seq AS DECIMAL(20,0)) * 1000003 code, "
                        "'2006-01-01' + INTERVAL seq % 400 DAY day, REPEAT('Ж', seq % 300) pad FROM seq_1_to_20000";
    // 20000 rows: bank cycles through 7 texts, purpose is NULL on every 5th row, amount is NULL on
    // every 3rd, and pad grows to at most 299 characters.
    const auto expected = driverRows(sql);
    DataSet ds(&m_c);
    ds.reopen(sql);
    QCOMPARE(ds.rowCount(), expected.size());
    // With 20000 × 7 = 140000 cells, only the first mismatch is reported, rather than one QCOMPARE
    // per cell.
    for (int r = 0; r < expected.size(); ++r)
        for (int f = 0; f < ds.fieldCount(); ++f)
            if (ds.value(r, f) != expected[r][f] || ds.value(r, f).typeId() != expected[r][f].typeId())
                QFAIL(qPrintable(QString("row %1 field %2").arg(r).arg(f)));
}

void TestColumnFetch::calcFilterEditAndCopy()
{
    DataSet ds(&m_c);
    ds.addCalculatedField("Twice");
    // The handler works by raw row index, so it also runs on rows the filter later hides.
    ds.setCalcFieldsHandler([](DataSet &set, int raw) {
        const QVariant v = set.rawValue(raw, "i");
        set.setRawValue(raw, "Twice", v.isNull() ? QVariant() : QVariant(v.toLongLong() * 2));
    });
    // i is NULL for ids 1 and 5 to 9, leaving ids 2, 3 and 4. Twice is then 0, −2147483648 × 2 =
    // −4294967296 and 2147483647 × 2 = 4294967294.
    ds.setFilter([](const DataSet &set, int raw) { return !set.rawValue(raw, "i").isNull(); });
    ds.setFiltered(true);
    ds.reopen(ValuesSelect);
    QCOMPARE(ds.rowCount(), 3);
    QCOMPARE(ds.value(1, "Twice"), QVariant(qlonglong(-4294967296LL)));
    QCOMPARE(ds.value(2, "Twice"), QVariant(qlonglong(4294967294LL)));
    // Writes keep their own type and value; NULL stays distinct from 0.
    ds.setValue(0, "d", QVariant(2.5));
    ds.setValue(0, "vc", QVariant());
    ds.setValue(1, "dt", QDate(2007, 1, 2));
    QCOMPARE(ds.value(0, "d"), QVariant(2.5));
    QVERIFY(ds.value(0, "vc").isNull());
    QVERIFY(ds.isNull(0, ds.fieldIndex("vc")));
    QCOMPARE(ds.value(1, "dt"), QVariant(QDate(2007, 1, 2)));
    // recNo counts from 0 over visible rows; the Cyrillic text is in id 4, which is visible row 2.
    QVERIFY(ds.locate("vc", m_cyrillic));
    QCOMPARE(ds.recNo(), 2);

    // The copy has no connection and takes the edited, filtered rows together with the calculated
    // field.
    DataSet copy(nullptr);
    copy.openFrom(ds);
    QCOMPARE(copy.rowCount(), 3);
    QCOMPARE(copy.fieldNames(), ds.fieldNames());
    for (int r = 0; r < 3; ++r)
        for (int f = 0; f < ds.fieldCount(); ++f)
            QCOMPARE(copy.value(r, f), ds.value(r, f));
    ds.close();
    QCOMPARE(copy.value(2, "vc").toString(), m_cyrillic); // texts outlive the provider's rows
}

void TestColumnFetch::typedSumsEqualVariantSums()
{
    DataSet ds(&m_c);
    // The union adds 2000 rows of fractional doubles, decimals, negative ints and thirds, so any
    // rounding difference between the two sums would show.
    ds.reopen("SELECT d, dm, dc, i, bu, f FROM vals UNION ALL "
              "SELECT seq * 0.00005e0, seq * 0.005, seq, -seq, seq, seq / 3e0 FROM seq_1_to_2000");
    for (int f = 0; f < ds.fieldCount(); ++f) {
        FixedSum typed, variants;
        for (int r = 0; r < ds.rowCount(); ++r) {
            variants.add(ds.value(r, f));
            const CellNumber n = ds.number(r, f);
            // NULL cells are skipped on the typed side, so the count check also requires
            // FixedSum::add to skip NULL variants.
            if (n.form == CellNumber::Other)
                typed.add(ds.value(r, f));
            else if (n.form != CellNumber::Null)
                typed.add(n);
        }
        QCOMPARE(typed.count(), variants.count());
        QCOMPARE(typed.sum(), variants.sum());
        // Footer sum and average must equal what summing the variants gives.
        QCOMPARE(FooterCalc::compute(ds, ds.fieldNames()[f], FooterKind::Sum), variants.sum());
        QCOMPARE(FooterCalc::compute(ds, ds.fieldNames()[f], FooterKind::Average), variants.average());
    }
}

void TestColumnFetch::killFetches(const QString &marker)
{
    // The admin connection's own query also contains the marker, so it is excluded by its ID.
    const auto ids = m_admin.fetch("SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE '%" + marker
                                   + "%' AND ID <> CONNECTION_ID()");
    for (const auto &row : ids.rows) {
        try {
            m_admin.execute("KILL CONNECTION " + row[0].toString());
        } catch (const SqlError &e) {
            if (e.nativeCode() != 1094) // a connection killed before still listed, gone meanwhile
                throw;
        }
    }
}

void TestColumnFetch::lostConnectionMidFetchIsRetriedOnce()
{
    int kills = 0;
    FetchProgress::setDelayMs(0);
    // The first call with rows received kills the fetch, and only once.
    FetchProgress::setHandler([&](qint64 rows) {
        if (rows > 0 && kills == 0) {
            ++kills;
            killFetches(LongMarker);
        }
    });
    DataSet ds(&m_c);
    ds.reopen(longStatement());
    // After one kill, the data set must reconnect and fetch the whole result again.
    QCOMPARE(kills, 1);
    QVERIFY(ds.isOpen());
    QCOMPARE(ds.rowCount(), 300000);
    QCOMPARE(ds.value(299999, "seq"), QVariant(qlonglong(300000)));
    // The decimal amount comes back as text, so the last row is 75000.00 as a string.
    QCOMPARE(ds.value(299999, "amount"), QVariant(QString("75000.00")));
}

void TestColumnFetch::lostConnectionTwiceLeavesDataSetClosed()
{
    int kills = 0;
    qint64 lastRows = 0;
    FetchProgress::setDelayMs(0);
    FetchProgress::setHandler([&](qint64 rows) {
        if (rows < 0)
            return;
        // A count not above the previous one means a new try has started from the beginning, so
        // that try is killed too. Two kills make the open fail.
        if (rows <= lastRows || kills == 0) {
            ++kills; // a new try started: drop it too
            killFetches(LongMarker);
        }
        lastRows = rows;
    });
    DataSet ds(&m_c);
    ds.setCommandText(longStatement());
    try {
        ds.open();
        QFAIL("the fetch did not fail");
    } catch (const SqlError &e) {
        // Either lost-connection code is accepted, and the error must carry the failed statement
        // text.
        QVERIFY2(e.nativeCode() == 2013 || e.nativeCode() == 2006, qPrintable(e.message()));
        QCOMPARE(e.statement(), longStatement());
    }
    QCOMPARE(kills, 2);
    QVERIFY(!ds.isOpen());
    // A failed open leaves no partial rows behind.
    QCOMPARE(ds.rowCount(), 0);
    FetchProgress::setHandler(nullptr);
    // The next read reconnects.
    QCOMPARE(m_c.fetch("SELECT 7").rows.value(0).value(0).toInt(), 7);
}

void TestColumnFetch::noStatementWhileRowsArrive()
{
    bool refused = false;
    FetchProgress::setDelayMs(0);
    FetchProgress::setHandler([&](qint64 rows) {
        // Once a statement is refused, no further statements are tried during the fetch.
        if (rows <= 0 || refused)
            return;
        try {
            // A statement on the same connection while rows are still arriving must raise
            // SqlError.
            m_c.fetch("SELECT 1");
        } catch (const SqlError &) {
            refused = true;
        }
    });
    DataSet ds(&m_c);
    ds.reopen("SELECT seq FROM seq_1_to_5000");
    QVERIFY(refused);
    // The refused statement must not disturb the fetch in progress.
    QCOMPARE(ds.rowCount(), 5000);
}

QTEST_GUILESS_MAIN(TestColumnFetch)
#include "tst_columnfetch.moc"
