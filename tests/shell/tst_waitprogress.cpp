#include "TestDb.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/FetchProgress.h"
#include "shell/ui/TFormWait.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>

// A long load shows in the wait window how many rows have arrived, lets the program paint, and
// gives the same rows as a load without it.
class TestWaitProgress : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void longLoadShowsRowCount();

private:
    Connection m_c;
    const QString m_sql = QStringLiteral("SELECT seq, CONCAT('row ', seq) name FROM seq_1_to_200000");
};

void TestWaitProgress::initTestCase()
{
    TestDb::connect(m_c, TestDb::demoDatabase());
}

void TestWaitProgress::cleanup()
{
    FetchProgress::setDelayMs(500);
}

void TestWaitProgress::longLoadShowsRowCount()
{
    DataSet plain(&m_c);
    plain.reopen(m_sql);

    TFormWait wait;
    auto *rows = wait.findChild<QLabel *>("LabelRows");
    QVERIFY(rows);
    FetchProgress::setDelayMs(0);
    // Posted work runs while the rows arrive; a timer or a click would wait for the end.
    bool seenVisible = false;
    QString seenText;
    QMetaObject::invokeMethod(
        this,
        [&] {
            seenVisible = wait.isVisible() && rows->isVisible();
            seenText = rows->text();
        },
        Qt::QueuedConnection);
    bool timerRan = false;
    QTimer::singleShot(1, this, [&] { timerRan = true; }); // a real timer (0 would be a posted call)

    DataSet shown(&m_c);
    shown.reopen(m_sql);
    QVERIFY(!timerRan);
    QVERIFY(seenVisible);
    QVERIFY2(seenText.startsWith(QString::fromUtf8("Получено строк: ")), qPrintable(seenText));
    QVERIFY(!wait.isVisible()); // it showed itself for the load only
    QCOMPARE(shown.rowCount(), plain.rowCount());
    for (int r = 0; r < plain.rowCount(); r += 997)
        for (int f = 0; f < plain.fieldCount(); ++f)
            QCOMPARE(shown.value(r, f), plain.value(r, f));
    QCOMPARE(shown.value(plain.rowCount() - 1, "name"), plain.value(plain.rowCount() - 1, "name"));
    QTRY_VERIFY(timerRan);
}

QTEST_MAIN(TestWaitProgress)
#include "tst_waitprogress.moc"
