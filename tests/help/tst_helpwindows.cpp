/*
 * Tests the help, about and splash windows against a loopback HTTP server that serves a few fixed
 * pages and records each requested path. The help tests move the browser by emitting anchorClicked
 * and clicking tool buttons. They then poll the page text with QTRY and compare the server's
 * request log, which is the state both sides share. The fade and centre-opening tests reach into
 * each window's fader or opening helper and step its timer or animation by hand rather than
 * waiting in real time. Each slot builds its own windows and server, so nothing carries from one
 * test to the next.
 */
#include "help/FadeIn.h"
#include "help/HelpNavigator.h"
#include "help/ui/CentreOpening.h"
#include "help/ui/TFormAbout.h"
#include "help/ui/TFormHelp.h"
#include "help/ui/TFormSplash.h"
#include "help/ui/WindowFader.h"
#include "shell/ScreenCentre.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBrowser>
#include <QTimer>
#include <QVariantAnimation>
#include <QToolButton>
#include <QtTest>

namespace {
// A loopback web server with the help pages; every request is recorded.
class HelpServer : public QObject
{
public:
    // Paths in arrival order, one entry per readyRead delivery; tests read its size to tell a real
    // refetch from a page shown without a request.
    QStringList requests;

    HelpServer()
    {
        // Binds an ephemeral port on localhost; if that fails the whole run stops at once instead
        // of each test timing out waiting for pages.
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("cannot listen");
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, because one newConnection signal can stand for
            // several; each socket is answered on its readyRead.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
    }
    // Given without a scheme, in host:port form, which is the form TFormHelp and startPage take.
    QString host() const { return "127.0.0.1:" + QString::number(m_server.serverPort()); }

private:
    // Treats whatever has arrived as the whole request and takes the second space-separated token
    // as the path, e.g. "GET /Quillary/login.html HTTP/1.1" gives "/Quillary/login.html"; an empty
    // read gives an empty path and so a 404.
    void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        const QByteArray path = request.split(' ').value(1);
        requests << QString::fromLatin1(path);
        QByteArray body;
        QByteArray status = "200 OK";
        // The start page declares its single-byte encoding only in its meta tag, so its heading
        // reads correctly only if the browser honours that tag.
        if (path == "/Quillary/Quillary.html")
            body = "<html><head><meta charset=\"windows-1251\"></head><body><h1>" + QByteArray("\xd1\xee\xe4\xe5\xf0\xe6\xe0\xed\xe8\xe5")
                   + "</h1><a href=\"login.html\">login</a></body></html>"; // "Содержание" in cp1251
        else if (path == "/Quillary/login.html")
            body = QString("<html><body><p>Регистрация в программе</p></body></html>").toUtf8();
        else if (path == "/Quillary/pictures.html")
            body = "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"css/help.css\"></head><body>"
                   "<p class=\"big\">Рисунок</p><img src=\"img/pic.png\"><img src=\"file:///etc/hostname\">"
                   "</body></html>";
        else if (path == "/Quillary/css/help.css")
            body = "p.big { color: #ff0000; }";
        else if (path == "/Quillary/img/pic.png")
            body = png();
        else
            status = "404 Not Found";
        // Only the start page gets a bare text/html header, which leaves its charset to the meta
        // tag; every other response declares UTF-8.
        const QByteArray type = path.endsWith("Quillary.html") ? "text/html" : "text/html; charset=utf-8";
        // HTTP/1.0 with Content-Length and Connection: close. disconnectFromHost lets the queued
        // bytes flush before closing, so every request costs one connection.
        socket->write("HTTP/1.0 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    // Encodes a solid 7x5 image as PNG in memory; the pictures test checks for this 7x5 size once
    // the browser has decoded it.
    static QByteArray png()
    {
        QImage image(7, 5, QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    QTcpServer m_server;
};

// The browser's plain text is what the QTRY checks poll until a page has loaded.
QString pageText(const TFormHelp &help)
{
    return help.CppWebBrowser1()->toPlainText();
}
} // namespace

// The help window over a real web server, and the about and splash windows.
class TestHelpWindows : public QObject
{
    Q_OBJECT
private slots:
    void startPageAddress();
    void helpNavigatesBackAndHome();
    void unreachableServerShowsAnErrorPage();
    void picturesAndStyleSheetsComeFromTheServer();
    void fadeSteps_data();
    void fadeSteps();
    void plainShowWithoutTranslucency();
    void opensFromTheCentreWithoutTranslucency_data();
    void opensFromTheCentreWithoutTranslucency();
    void aboutBox();
    void windowsAreCentred();
};

// The given host and any port are kept, and the fixed help path is appended under http.
void TestHelpWindows::startPageAddress()
{
    QCOMPARE(HelpNavigator::startPage("localhost"), QUrl("http://localhost/Quillary/Quillary.html"));
    QCOMPARE(HelpNavigator::startPage("intranet:8080"), QUrl("http://intranet:8080/Quillary/Quillary.html"));
}

// The request log grows 1, 2, 3 over show, link and Back; later steps check its size or last entry
// to prove a page was fetched anew.
void TestHelpWindows::helpNavigatesBackAndHome()
{
    HelpServer server;
    TFormHelp help(server.host());
    QCOMPARE(help.windowTitle(), QString("Как пользоваться программой"));
    QCOMPARE(help.findChild<QToolButton *>("ToolButton1")->text(), QString("     К содержанию     "));
    help.show();
    QTRY_VERIFY(pageText(help).contains("Содержание"));
    QCOMPARE(server.requests, QStringList{"/Quillary/Quillary.html"});

    // Emitting anchorClicked takes the same path as a user clicking a link; the relative href
    // resolves against the current page's URL.
    emit help.CppWebBrowser1()->anchorClicked(QUrl("login.html"));
    QTRY_VERIFY(pageText(help).contains("Регистрация в программе"));
    QCOMPARE(help.navigator()->currentUrl().path(), QString("/Quillary/login.html"));

    QTest::mouseClick(help.findChild<QToolButton *>("ToolButton3"), Qt::LeftButton);
    QTRY_VERIFY(pageText(help).contains("Содержание"));
    QVERIFY(!help.navigator()->canGoBack());
    // Back on the first page stays there.
    QTest::mouseClick(help.findChild<QToolButton *>("ToolButton3"), Qt::LeftButton);
    // Three requests: the start page, login, and the start page again after the first Back. The
    // second Back fetches nothing.
    QCOMPARE(server.requests.size(), 3);

    emit help.CppWebBrowser1()->anchorClicked(QUrl("login.html"));
    QTRY_VERIFY(pageText(help).contains("Регистрация"));
    QTest::mouseClick(help.findChild<QToolButton *>("ToolButton1"), Qt::LeftButton);
    QTRY_VERIFY(pageText(help).contains("Содержание"));
    // Home fetches the start page from the server again instead of restoring it from history.
    QCOMPARE(server.requests.last(), QString("/Quillary/Quillary.html"));

    QTest::mouseClick(help.findChild<QToolButton *>("ToolButton5"), Qt::LeftButton);
    // ToolButton5 hides the window without destroying it, so the browser can still navigate while
    // hidden.
    QVERIFY(!help.isVisible());
    // Every showing starts at the start page again.
    emit help.CppWebBrowser1()->anchorClicked(QUrl("login.html"));
    QTRY_VERIFY(pageText(help).contains("Регистрация"));
    // Showing again loads the start page, even though the hidden browser had moved on to the login
    // page.
    help.show();
    QTRY_VERIFY(pageText(help).contains("Содержание"));
}

void TestHelpWindows::unreachableServerShowsAnErrorPage()
{
    // Binding a port and closing it again yields an address known to refuse connections.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    TFormHelp help("127.0.0.1:" + QString::number(port));
    help.show();
    // The error page names the path that failed, and the home button stays enabled so the user can
    // retry.
    QTRY_VERIFY(pageText(help).contains("Страница недоступна"));
    QVERIFY(pageText(help).contains("/Quillary/Quillary.html"));
    QVERIFY(help.findChild<QToolButton *>("ToolButton1")->isEnabled());
}

// Pictures and style sheets are fetched from the server relative to the page; local files never.
void TestHelpWindows::picturesAndStyleSheetsComeFromTheServer()
{
    HelpServer server;
    TFormHelp help(server.host());
    help.show();
    QTRY_VERIFY(pageText(help).contains("Содержание"));
    emit help.CppWebBrowser1()->anchorClicked(QUrl("pictures.html"));
    // Both fetches resolve against the page's directory, e.g. img/pic.png becomes
    // /Quillary/img/pic.png.
    QTRY_VERIFY(server.requests.contains("/Quillary/img/pic.png"));
    QTRY_VERIFY(server.requests.contains("/Quillary/css/help.css"));
    const QUrl pic("http://" + server.host() + "/Quillary/img/pic.png");
    // The document's resource cache is keyed by absolute URL; the entry there must decode to the
    // 7x5 PNG the server sent.
    QTRY_COMPARE(help.CppWebBrowser1()->document()->resource(QTextDocument::ImageResource, pic).value<QImage>().size(),
                 QSize(7, 5));
    // The style sheet reached the page: the paragraph is red.
    QTRY_COMPARE(QTextCursor(help.CppWebBrowser1()->document()->findBlock(0)).charFormat().foreground().color(),
                 QColor(0xff, 0, 0));
    const QUrl local("file:///etc/hostname");
    // No resource is held for the file: URL, so the local image was never read into the page.
    QVERIFY(!help.CppWebBrowser1()->document()->resource(QTextDocument::ImageResource, local).isValid());
}

// About steps alpha by 20 and splash by 30; both clamp the last step to 255 instead of reaching
// 260 or 270.
void TestHelpWindows::fadeSteps_data()
{
    QTest::addColumn<bool>("splash");
    QTest::addColumn<QList<int>>("steps");
    QTest::newRow("about") << false << QList<int>{0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 255};
    QTest::newRow("splash") << true << QList<int>{0, 30, 60, 90, 120, 150, 180, 210, 240, 255};
}

void TestHelpWindows::fadeSteps()
{
    QFETCH(bool, splash);
    QFETCH(QList<int>, steps);
    std::unique_ptr<QWidget> window;
    WindowFader *fader = nullptr;
    if (splash) {
        auto *w = new TFormSplash;
        // FadeCapable is forced on because the offscreen platform reports no translucency, as the
        // next test shows.
        w->FadeCapable = true;
        fader = w->fader();
        window.reset(w);
    } else {
        auto *w = new TFormAbout;
        w->FadeCapable = true;
        fader = w->fader();
        window.reset(w);
    }
    QList<int> seen;
    connect(fader, &WindowFader::stepped, this, [&](int alpha) { seen << alpha; });
    window->show();
    QVERIFY(fader->TimerShow()->isActive());
    QCOMPARE(fader->TimerShow()->interval(), splash ? 50 : 100);
    // Drives the timer slot directly instead of waiting; the cap of 40 calls stops the loop if the
    // timer never stops itself.
    while (fader->TimerShow()->isActive() && seen.size() < 40)
        fader->TimerShowTimer();
    QCOMPARE(seen, steps);
    // After the last step the window is fully opaque.
    QCOMPARE(window->windowOpacity(), 1.0);
}

// Without FadeCapable, showing starts no fade timer and the window is opaque at once.
void TestHelpWindows::plainShowWithoutTranslucency()
{
    TFormSplash splash;
    QCOMPARE(splash.FadeCapable, false); // the offscreen platform has no translucent windows
    splash.show();
    QVERIFY(!splash.fader()->TimerShow()->isActive());
    QCOMPARE(splash.windowOpacity(), 1.0);
    QCOMPARE(splash.LabelStatus()->text(), QString("дождитесь загрузки программы..."));
    QCOMPARE(splash.ProgressBar1()->maximum(), 100);
}

void TestHelpWindows::opensFromTheCentreWithoutTranslucency_data()
{
    QTest::addColumn<bool>("splash");
    QTest::addColumn<int>("duration");
    QTest::newRow("about") << false << 1500;
    QTest::newRow("splash") << true << 500;
}

// Where windows cannot fade they open from their centre outwards.
void TestHelpWindows::opensFromTheCentreWithoutTranslucency()
{
    QFETCH(bool, splash);
    QFETCH(int, duration);
    std::unique_ptr<QWidget> window;
    CentreOpening *opening = nullptr;
    if (splash) {
        auto *w = new TFormSplash;
        opening = w->opening();
        window.reset(w);
    } else {
        auto *w = new TFormAbout;
        opening = w->opening();
        window.reset(w);
    }
    window->show();
    QVariantAnimation *animation = opening->animation();
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    QCOMPARE(animation->duration(), duration);
    const QRect full = window->rect();
    // Right after show, the mask is a narrow rectangle, under a quarter of the width, centred on
    // the window.
    QVERIFY(window->mask().boundingRect().width() < full.width() / 4);
    QCOMPARE(window->mask().boundingRect().center(), full.center());
    // Setting the animation time directly: at half the duration the mask is half the width and
    // height within 2 pixels of rounding, and still centred.
    animation->setCurrentTime(duration / 2);
    const QRect half = window->mask().boundingRect();
    QVERIFY(qAbs(half.width() - full.width() / 2) <= 2 && qAbs(half.height() - full.height() / 2) <= 2);
    QVERIFY((half.center() - full.center()).manhattanLength() <= 2);
    animation->setCurrentTime(duration);
    // At the end the mask is cleared so the whole window shows; QTRY allows this to land on a
    // later event.
    QTRY_VERIFY(window->mask().isEmpty());
}

void TestHelpWindows::aboutBox()
{
    TFormAbout about;
    QCOMPARE(about.windowTitle(), QString("О программе"));
    about.setCorpName("ОАО \"Колобра\"");
    // setCorpName prefixes a fixed phrase and 17 spaces to the given name.
    QCOMPARE(about.LabelCorpName()->text(), QString(17, ' ') + "Реестр платежей ОАО \"Колобра\"");
    about.show();
    QTest::keyClick(&about, Qt::Key_Return);
    // Return accepts the dialog; it is shown again before Escape so that each key acts on an open
    // dialog.
    QCOMPARE(about.result(), int(QDialog::Accepted));
    about.show();
    QTest::keyClick(&about, Qt::Key_Escape);
    QCOMPARE(about.result(), int(QDialog::Rejected));
}

void TestHelpWindows::windowsAreCentred()
{
    // Both windows are placed at construction, before any show.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    TFormAbout about;
    TFormSplash splash;
    for (QWidget *w : {static_cast<QWidget *>(&about), static_cast<QWidget *>(&splash)})
        QCOMPARE(w->pos(), QPoint(centredOrigin(screen.width(), w->width()), centredOrigin(screen.height(), w->height())));
    // The expected results show that half pixels are dropped toward zero: (801-300)/2 = 250.5
    // gives 250, and (200-301)/2 = -50.5 gives -50. A window wider than the screen gets a negative
    // origin.
    QCOMPARE(centredOrigin(801, 300), 250);
    QCOMPARE(centredOrigin(200, 301), -50);
}

// QTEST_MAIN creates a full application object, which the widgets need.
QTEST_MAIN(TestHelpWindows)
#include "tst_helpwindows.moc"
