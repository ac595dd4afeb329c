/*
 * Checks the Russian SqlError texts when there is no connection: executing on an unopened
 * Connection and opening a DataSet without one give the same message, and copying from a closed
 * provider names the provider's object name.
 */
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/SqlError.h"

#include <QtTest>

// The program's own error texts reach the user in Russian.
class TestErrorTexts : public QObject
{
    Q_OBJECT
private slots:
    void withoutAConnection();
};

void TestErrorTexts::withoutAConnection()
{
    const QString text = "Нет соединения с базой данных.";
    Connection closed;
    try {
        closed.execute("SELECT 1");
        QFAIL("no error");
    } catch (const SqlError &e) {
        QCOMPARE(e.message(), text);
    }
    DataSet ds(nullptr, "ds");
    ds.setCommandText("SELECT 1");
    try {
        ds.open();
        QFAIL("no error");
    } catch (const SqlError &e) {
        QCOMPARE(e.message(), text);
    }
    DataSet provider(nullptr, "Provider");
    try {
        ds.openFrom(provider);
        QFAIL("no error");
    } catch (const SqlError &e) {
        QCOMPARE(e.message(), QString("Набор данных Provider закрыт."));
    }
}

QTEST_GUILESS_MAIN(TestErrorTexts)
#include "tst_errortexts.moc"
