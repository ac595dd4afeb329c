/*
 * Checks that text passed through the UI helpers reaches the screen exactly as written. One shared
 * set of rows holds markup, an entity, image tags, a very long line and ordinary text. The
 * tooltip, grid tooltip and message box tests all use that set, and the chart test adds whitespace
 * and line-break rows. Each check renders the helper's output the way Qt would and compares the
 * plain result with the input. Two further tests pin how message boxes turn line breaks into
 * newlines and that standard buttons carry Russian labels once the Qt translations are installed.
 */
#include "TestDb.h"
#include "components/ui/DataGrid.h"
#include "components/ui/ShownText.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/SqlText.h"
#include "shell/ui/DialogMessageService.h"
#include "shell/ui/QtTranslations.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QtTest>

// Text from the database or a file reaches the screen as written, never as HTML.
class TestShownText : public QObject
{
    Q_OBJECT
private slots:
    // Only the grid tooltip test reads from the database, and it needs this connection open before
    // its first row.
    void initTestCase() { TestDb::connect(m_c, TestDb::demoDatabase()); }
    void toolTipShowsTheText_data();
    void toolTipShowsTheText();
    void gridToolTipShowsTheCell_data();
    void gridToolTipShowsTheCell();
    void messageBoxShowsTheText_data();
    void messageBoxShowsTheText();
    void lineBreaksOfMessages_data();
    void lineBreaksOfMessages();
    void standardButtonsSpeakRussian();
    void chartTextShowsTheText_data();
    void chartTextShowsTheText();

private:
    // Called from several _data functions, so the tooltip, grid and message box tests all see the
    // same inputs.
    static void hostileRows();
    Connection m_c;
};

namespace {
// What a tooltip or label shows for `text`: rich text is rendered, plain text stays.
QString rendered(const QString &text)
{
    // Follows the rule Qt applies to tooltips and auto-format labels: only text that
    // Qt::mightBeRichText flags is parsed as HTML, so plain text passes through unchanged.
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument doc;
    // Parsing as HTML and then taking the plain text gives what the user reads, for example
    // "<b>x</b>" becomes "x", which would fail the comparison with the input.
    doc.setHtml(text);
    return doc.toPlainText();
}
} // namespace

void TestShownText::hostileRows()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("bold") << QString("<b>x</b>");
    // For the image rows, rendering drops the tag, so the comparison holds only if the helper's
    // output keeps the tag as visible text.
    QTest::newRow("image of /dev/zero") << QString("<img src=\"/dev/zero\">");
    QTest::newRow("local image") << QString("оплата <img src=\"/etc/hostname.png\"> по счету");
    // The entity must show as the literal characters "&amp;", not collapse to "&".
    QTest::newRow("entity") << QString("A &amp; B");
    QTest::newRow("html document") << QString("<html><body><h1>Big</h1></body></html>");
    // A line of 20000 characters must come back whole.
    QTest::newRow("very long line") << QString(20000, QLatin1Char('w'));
    QTest::newRow("ordinary") << QString("ООО \"Ромашка\" 50%");
}

void TestShownText::chartTextShowsTheText_data()
{
    hostileRows();
    // Blank runs, blanks at the ends and line breaks are added only for chart text, because
    // chartText output is always parsed as HTML, and HTML would otherwise collapse such
    // whitespace.
    QTest::newRow("two blanks") << QString("задолженности  по филиалу");
    QTest::newRow("blanks at the ends") << QString("  Склад (север) ");
    QTest::newRow("line breaks") << QString("первая\nвторая\r\nтретья");
}

// Chart titles, series names and labels are always rendered as rich text.
void TestShownText::chartTextShowsTheText()
{
    QFETCH(QString, text);
    QTextDocument doc;
    doc.setHtml(ShownText::chartText(text));
    QString expected = text;
    // A CR LF pair is expected back as a single newline, so the line-break row must read back with
    // both of its breaks as \n.
    expected.replace("\r\n", "\n");
    QCOMPARE(doc.toPlainText(), expected);
}

void TestShownText::toolTipShowsTheText_data() { hostileRows(); }

void TestShownText::toolTipShowsTheText()
{
    QFETCH(QString, text);
    // Whether the tooltip comes back plain or as escaped rich text, rendering it must reproduce
    // the input, and no raw <img tag may remain in it.
    const QString tip = ShownText::toolTip(text);
    QCOMPARE(rendered(tip), text);
    QVERIFY(!tip.contains("<img"));
}

void TestShownText::gridToolTipShowsTheCell_data() { hostileRows(); }

void TestShownText::gridToolTipShowsTheCell()
{
    QFETCH(QString, text);
    DataGrid grid("DBGridEhTest");
    DataSet ds(&m_c, "Rows");
    // SqlQuote makes the row text a literal, so the one-row result holds it unchanged as the cell
    // value.
    ds.reopen("SELECT " + SqlQuote(text) + " AS PURPOSE");
    grid.setDataSet(&ds);
    grid.addColumn({.field = "PURPOSE", .title = "Назначение"});
    // First path: the hint handler supplies the tooltip from the cell's own value.
    grid.setHintHandler([&ds](int row, const QString &field) { return ds.value(row, field).toString(); });
    const QModelIndex cell = grid.model()->index(0, 0);
    QCOMPARE(rendered(cell.data(Qt::ToolTipRole).toString()), text);
    // Second path: with the handler cleared, the grid-wide hint text must render the same way.
    grid.setHintHandler(nullptr);
    grid.setHint(text);
    QCOMPARE(rendered(cell.data(Qt::ToolTipRole).toString()), text);
}

void TestShownText::messageBoxShowsTheText_data() { hostileRows(); }

void TestShownText::messageBoxShowsTheText()
{
    QFETCH(QString, text);
    const auto box = DialogMessageService::build("Ошибка", text, MessageService::Icon::Error,
                                                 int(MessageService::Button::Ok), MessageService::Button::Ok);
    // In plain-text mode QMessageBox shows angle brackets and entities literally instead of
    // interpreting them.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), text);
    // Any child label that shows the message text must also be plain, so no inner label
    // reinterprets it.
    for (const QLabel *label : box->findChildren<QLabel *>())
        if (label->text() == text)
            QCOMPARE(label->textFormat(), Qt::PlainText);
}

void TestShownText::lineBreaksOfMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Each break form (LF CR, CR LF, LF, lone CR) becomes one \n, so "\n\r\n\r" yields exactly two
    // newlines.
    QTest::newRow("LF CR") << QString("Утвердить?\n\rДа") << QString("Утвердить?\nДа");
    QTest::newRow("CR LF") << QString("a\r\nb") << QString("a\nb");
    QTest::newRow("LF") << QString("a\nb") << QString("a\nb");
    QTest::newRow("CR") << QString("a\rb") << QString("a\nb");
    QTest::newRow("two LF CR") << QString("a\n\r\n\rb") << QString("a\n\nb");
}

void TestShownText::lineBreaksOfMessages()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    const auto box = DialogMessageService::build("Вопрос", text, MessageService::Icon::Question,
                                                 int(MessageService::Button::Yes), MessageService::Button::Yes);
    QCOMPARE(box->text(), shown);
}

void TestShownText::standardButtonsSpeakRussian()
{
    // Without the translations loaded, the buttons keep their untranslated texts and the
    // comparison below fails.
    QVERIFY(InstallQtTranslations());
    const auto box = DialogMessageService::build("Вопрос", "?", MessageService::Icon::Question,
                                                 int(MessageService::Button::Yes) | int(MessageService::Button::No)
                                                     | int(MessageService::Button::Cancel),
                                                 MessageService::Button::No);
    QStringList texts;
    for (QAbstractButton *b : box->buttons())
        texts << b->text().remove('&');
    // Mnemonic ampersands have already been stripped, and sorting removes any dependence on button
    // order, so only the words themselves are compared.
    texts.sort();
    QCOMPARE(texts, (QStringList{"Да", "Нет", "Отмена"}));
}

QTEST_MAIN(TestShownText)
#include "tst_showntext.moc"
