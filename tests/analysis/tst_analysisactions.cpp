/*
 * Tests the analysis actions of the main window against a copy of the demo database, created once
 * for the whole test case. Each test builds a fresh window, installs the analysis windows into it
 * and routes every modal dialog through a script hook. The script answers the login, records each
 * other dialog in m_opened and rejects it, after first letting the start check run its
 * computation. Messages are captured by ScriptedMessages so that the tests can compare their
 * texts, captions and icons.
 */
#include "../shell/DemoLogin.h"
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "analysis/BalanceDynamics.h"
#include "analysis/ui/AnalysisWindows.h"
#include "analysis/ui/TFormMacroExpert.h"
#include "analysis/ui/TFormQueryParam.h"
#include "analysis/ui/TFormStartCheck.h"
#include "data/DataSet.h"
#include "shell/LocalConfig.h"

#include <QAction>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString Tag = QStringLiteral("an");
}

// The analysis actions of the main window, logged in on a copy of the demo database.
class TestAnalysisActions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void levelBelowTenIsRefused();
    void actionsOpenTheWindows();

private:
    void login(const QString &user);

    QString m_db = QStringLiteral("qt_an_actions");
    QTemporaryDir m_dir;
    DemoLogin::Script m_script;
    std::unique_ptr<DemoLogin::Window> m_window;
    std::unique_ptr<ScriptedMessages> m_messages;
    AnalysisWindows *m_windows = nullptr;
    QList<QDialog *> m_opened;
};

void TestAnalysisActions::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    DemoLogin::create(m_db, Tag);
    LoginFixture::writeLocalIni(LocalConfig::pathIn(m_dir.path()));
}

void TestAnalysisActions::init()
{
    // A fresh script for each test, so that no user or dialog handler from the previous test
    // carries over.
    m_script = DemoLogin::Script();
    m_opened.clear();
    m_script.other = [this](QDialog &dialog) {
        m_opened.append(&dialog);
        if (auto *check = qobject_cast<TFormStartCheck *>(&dialog)) {
            // The computation runs inside the modal call, before the dialog is rejected, so the
            // test can inspect its results afterwards.
            check->ButCalcStartCheckClick();
        }
        // Every other dialog closes as rejected at once, so no modal call waits for input.
        return int(QDialog::Rejected);
    };
    // ModalRunner hands each modal dialog to the script instead of running it interactively.
    ModalRunner::setHook([this](QDialog &d) { return m_script.answer(d); });
    m_messages = std::make_unique<ScriptedMessages>();
    m_window = std::make_unique<DemoLogin::Window>(m_db, LocalConfig::pathIn(m_dir.path()));
    m_windows = AnalysisWindows::install(*m_window->form);
    QVERIFY(m_windows);
}

void TestAnalysisActions::cleanup()
{
    // The window is destroyed first, so anything its teardown shows still reaches ScriptedMessages
    // and the hook.
    m_window.reset();
    m_messages.reset();
    ModalRunner::setHook(nullptr);
}

void TestAnalysisActions::login(const QString &user)
{
    m_script.user = user;
    m_window->form->ActionLoginExecute();
    // Comparing the session's user name shows that the scripted login went through.
    QCOMPARE(m_window->form->session().UserName, user);
}

void TestAnalysisActions::levelBelowTenIsRefused()
{
    // For a level0 user the action shows the no-access error and opens no dialog.
    login(DemoLogin::level0(Tag));
    m_windows->ActionOstCheckExecute();
    QCOMPARE(m_messages->texts(), QStringList{BalanceDynamics::NoAccessText});
    QCOMPARE(m_messages->shown.first().caption, QString("Ошибка"));
    QCOMPARE(m_messages->shown.first().icon, MessageService::Icon::Error);
    QVERIFY(m_opened.isEmpty());
}

void TestAnalysisActions::actionsOpenTheWindows()
{
    login(DemoLogin::service(Tag));
    TFormMain &form = *m_window->form;
    QVERIFY(form.action("ActionOstCheck")->isEnabled());
    form.action("ActionOstCheck")->trigger();
    QCOMPARE(m_opened.size(), 1);
    TFormStartCheck *check = m_windows->FormStartCheck();
    QCOMPARE(m_opened.first(), check);
    // The computation ran under the login's name, for the current month (the demo has no rows then).
    QVERIFY(m_messages->shown.isEmpty());
    // The plant filter holds one entry per row of the plant list plus one more; for example, 3
    // plants give 4 entries.
    QCOMPARE(check->findChild<QComboBox *>("ComboBoxPlantFilter")->count(),
             form.dataModule()->SQLClientDataSetPlantList().rowCount() + 1);

    form.action("ActionAdvQuery")->trigger();
    QCOMPARE(m_opened.size(), 2);
    QCOMPARE(m_opened.last(), m_windows->FormQueryParam());

    // The analysis window is the frame's MDI child, and each trigger of the action toggles the
    // centre panel, first hiding it and then showing it again.
    QCOMPARE(form.macroExpertSubWindow()->widget(), m_windows->FormMacroExpert());
    form.action("ActionMacroExpert")->trigger();
    QVERIFY(form.PanelCenterView()->isHidden());
    form.action("ActionMacroExpert")->trigger();
    QVERIFY(!form.PanelCenterView()->isHidden());
}

QTEST_MAIN(TestAnalysisActions)
#include "tst_analysisactions.moc"
