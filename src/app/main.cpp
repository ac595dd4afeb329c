#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Реестр платежей 2.33"));
    window.resize(1280, 800);
    window.show();
    app.exec();
    return 0;
}
