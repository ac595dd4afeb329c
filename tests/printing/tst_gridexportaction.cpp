/*
 * Tests the main window's grid export action by replacing modal dialog execution with a hook that
 * records each file dialog as it opens and answers it from m_answer and m_filter. initTestCase
 * opens one two-row query that all tests share. init builds a fresh form with the action
 * installed, a grid with a two-level header and a sum footer, and a line edit that can take focus
 * away from the grid. Each test focuses a widget, triggers the action, and then checks the
 * recorded dialogs, the shown messages, the files written and the current folder.
 */
#include "ExportReaders.h"
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "components/ui/DataGrid.h"
#include "components/ui/GridTableView.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "printing/ui/GridExportAction.h"
#include "shell/Session.h"
#include "shell/ui/ModalRunner.h"
#include "shell/ui/TFormMain.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

// "Сохранить таблицу как..." in the main window: which grid, the dialog, what is written.
class TestGridExportAction : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noFocusedGridIsRefused();
    void focusedGridSavedByExtension_data();
    void focusedGridSavedByExtension();
    void cancelWritesNothing();
    void writeFailureIsShown();

private:
    Connection m_connection;
    std::unique_ptr<DataSet> m_data;
    std::unique_ptr<TFormMain> m_form;
    DataGrid *m_grid = nullptr;
    QLineEdit *m_edit = nullptr;
    std::unique_ptr<ScriptedMessages> m_messages;
    // Captured inside the hook, before any answer is applied, so the checks see the dialog as the
    // action set it up.
    struct Shown { // what the dialog was like when it opened
        QString objectName, title, defaultSuffix;
        QFileDialog::AcceptMode mode;
        QStringList filters;
    };
    QList<Shown> m_dialogs;
    QString m_answer; // the file chosen; empty = the dialog is cancelled
    int m_filter = -1; // the file type chosen, -1 = left as it is
    QTemporaryDir m_dir;
    QTemporaryDir m_elsewhere;
};

void TestGridExportAction::initTestCase()
{
    TestDb::connect(m_connection, TestDb::demoDatabase());
    // Opened once and reused by every test; each init attaches a new grid to it.
    m_data = std::make_unique<DataSet>(&m_connection, QStringLiteral("DataSetExport"));
    m_data->setCommandText(QStringLiteral(
        "SELECT 'Хлебокомбинат №1' AS NAME, CAST(1234.5 AS DOUBLE) AS PAY_SUM "
        "UNION ALL SELECT 'Филиал', -20.25"));
    m_data->open();
}

void TestGridExportAction::init()
{
    m_messages = std::make_unique<ScriptedMessages>();
    m_dialogs.clear();
    m_answer.clear();
    m_filter = -1;
    // Every modal dialog passes through this hook instead of running. Any dialog that is not a
    // file dialog is rejected without being recorded.
    ModalRunner::setHook([this](QDialog &dialog) {
        auto *files = qobject_cast<QFileDialog *>(&dialog);
        if (!files)
            return int(QDialog::Rejected);
        m_dialogs.append({files->objectName(), files->windowTitle(), files->defaultSuffix(), files->acceptMode(),
                          files->nameFilters()});
        // Changes the process folder so each test can check that the action restores it after the
        // dialog closes.
        QDir::setCurrent(m_elsewhere.path()); // as choosing a folder in the dialog may do
        if (m_answer.isEmpty())
            return int(QDialog::Rejected);
        if (m_filter >= 0) {
            // value() returns an empty string for an index out of range.
            const QString filter = files->nameFilters().value(m_filter);
            files->selectNameFilter(filter);
            // selectNameFilter does not raise filterSelected, so the signal is emitted by hand for
            // any code that reacts to the user's choice of type.
            emit files->filterSelected(filter);
        }
        files->selectFile(m_answer);
        return int(QDialog::Accepted);
    });
    m_form = std::make_unique<TFormMain>(CompanySettings());
    GridExportAction::install(*m_form);
    // The grid and the line edit are children of the form, so m_form.reset() in cleanup deletes
    // them.
    m_grid = new DataGrid(QStringLiteral("DBGridEhSalesSvod"), m_form.get());
    // The two parts of the title around "|" give two header rows; "Итоги" is the top row.
    m_grid->addColumn({.field = "NAME", .title = "Итоги|Подразделение", .width = 150});
    m_grid->addColumn({.field = "PAY_SUM", .title = "Итоги|Сумма", .width = 100, .displayFormat = "### ### ##0.00",
                       .footer = FooterKind::Sum});
    m_grid->setDataSet(m_data.get());
    m_edit = new QLineEdit(m_form.get());
    m_form->show();
}

void TestGridExportAction::cleanup()
{
    m_form.reset();
    m_messages.reset();
    ModalRunner::setHook(nullptr);
    // Puts the current folder back to a fixed place, so each test's "before" value does not depend
    // on the hook's earlier changes.
    QDir::setCurrent(QDir::tempPath());
}

void TestGridExportAction::noFocusedGridIsRefused()
{
    m_edit->setFocus();
    m_form->action(QStringLiteral("ActionDBGridExport"))->trigger();
    QCOMPARE(m_messages->texts(), QStringList{"Выберите таблицу для экспорта."});
    QCOMPARE(m_messages->shown.first().caption, QString("Ошибка"));
    QCOMPARE(m_messages->shown.first().icon, MessageService::Icon::Error);
    QVERIFY(m_dialogs.isEmpty());
}

void TestGridExportAction::focusedGridSavedByExtension_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("written"); // empty: nothing
    QTest::addColumn<QString>("reader");
    QTest::addColumn<int>("filter");
    QTest::newRow("xls") << "report.xls" << "report.xls" << "xls" << -1;
    QTest::newRow("XLSX") << "REPORT.XLSX" << "REPORT.XLSX" << "xlsx" << -1;
    QTest::newRow("csv") << "report.csv" << "report.csv" << "csv" << -1;
    // With no extension, the dialog's default suffix HTM is appended, giving report.HTM, which is
    // read back as HTML.
    QTest::newRow("no extension") << "report" << "report.HTM" << "html" << -1;
    // Index 3 is the .xls filter in the list checked below, so the same bare name becomes
    // report.XLS.
    QTest::newRow("no extension, Excel chosen") << "report" << "report.XLS" << "xls" << 3;
    // These extensions produce no file, and the empty-message check below shows that no message is
    // raised either.
    QTest::newRow("html") << "report.html" << "" << "" << -1;
    QTest::newRow("doc") << "report.doc" << "" << "" << -1;
}

void TestGridExportAction::focusedGridSavedByExtension()
{
    QFETCH(QString, answer);
    QFETCH(QString, written);
    QFETCH(QString, reader);
    QFETCH(int, filter);
    m_filter = filter;
    const QString before = QDir::currentPath();
    QTemporaryDir dir;
    // A fresh temporary folder holds only what the action writes, so entryList can be compared
    // exactly.
    m_answer = dir.filePath(answer);
    m_grid->view()->setFocus();
    m_form->action(QStringLiteral("ActionDBGridExport"))->trigger();

    QCOMPARE(m_dialogs.size(), 1);
    const Shown &dialog = m_dialogs.first();
    QCOMPARE(dialog.objectName, QString("SaveDialogEhExport"));
    QCOMPARE(dialog.title, QString("Сохранить таблицу как..."));
    QCOMPARE(dialog.defaultSuffix, QString("HTM"));
    QCOMPARE(dialog.mode, QFileDialog::AcceptSave);
    QCOMPARE(dialog.filters,
             QStringList({"Web-страница ( *.htm) (*.htm *.HTM)", "Текстовые файлы (*.txt) (*.txt *.TXT)",
                          "RTF файл (*.RTF) (*.rtf *.RTF)", "Excel файл (*.xls) (*.xls *.XLS)",
                          "Excel 2007 (*.xlsx *.XLSX)", "CSV (*.csv *.CSV)", "PDF (*.pdf *.PDF)"}));
    QCOMPARE(QDir::currentPath(), before); // the dialog's folder does not stay
    QVERIFY2(m_messages->shown.isEmpty(), qPrintable(m_messages->texts().join('\n')));
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    if (written.isEmpty()) {
        QVERIFY(files.isEmpty());
        return;
    }
    QCOMPARE(files, QStringList{written});
    const QJsonArray sheets = ExportReaders::read(reader, dir.filePath(written));
    QCOMPARE(sheets.size(), 1);
    const QJsonArray rows = sheets[0].toObject()["rows"].toArray();
    // Two header rows, two data rows, and one footer row.
    QCOMPARE(rows.size(), 2 + 2 + 1);
    QCOMPARE(rows[0].toArray()[0].toString(), QString("Итоги"));
    QCOMPARE(rows[2].toArray()[0].toString(), QString("Хлебокомбинат №1"));
    if (reader == QLatin1String("html")) {
        QCOMPARE(rows[3].toArray()[1].toString(), QString("-20.25"));
        // HTML keeps the display format: 1234.5 + (-20.25) = 1214.25, which the "### ### ##0.00"
        // pattern renders as "1 214.25".
        QCOMPARE(rows[4].toArray()[1].toString(), QString("1 214.25"));
    } else {
        QCOMPARE(rows[3].toArray()[1].toDouble(), -20.25);
        // Spreadsheet and CSV readers give the raw number rather than the formatted text.
        QCOMPARE(rows[4].toArray()[1].toDouble(), 1214.25); // the footer
    }
}

void TestGridExportAction::cancelWritesNothing()
{
    // m_answer stays empty here, so the hook rejects the dialog.
    const QString before = QDir::currentPath();
    m_grid->view()->setFocus();
    m_form->action(QStringLiteral("ActionDBGridExport"))->trigger();
    QCOMPARE(m_dialogs.size(), 1);
    QCOMPARE(QDir::currentPath(), before);
    QVERIFY(m_messages->shown.isEmpty());
    // A write after cancelling would land in the folder the hook switched to, so that folder must
    // stay empty.
    QVERIFY(QDir(m_elsewhere.path()).entryList(QDir::Files).isEmpty());
}

void TestGridExportAction::writeFailureIsShown()
{
    // The subfolder does not exist, so the write fails. The error message must name the file.
    m_answer = m_dir.filePath(QStringLiteral("missing/report.xls"));
    m_grid->view()->setFocus();
    m_form->action(QStringLiteral("ActionDBGridExport"))->trigger();
    QCOMPARE(m_messages->shown.size(), 1);
    QCOMPARE(m_messages->shown.first().icon, MessageService::Icon::Error);
    QCOMPARE(m_messages->shown.first().caption, QString("Ошибка"));
    QVERIFY2(m_messages->shown.first().text.contains(QStringLiteral("report.xls")),
             qPrintable(m_messages->shown.first().text));
}

QTEST_MAIN(TestGridExportAction)
#include "tst_gridexportaction.moc"
