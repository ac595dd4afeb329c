#include "batch/BatchTool.h"

#include <QDir>
#include <QGuiApplication>

int main(int argc, char *argv[])
{
    // No display is needed: fonts and the PDF painter work on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return BatchTool().exec(arguments, QDir::currentPath());
}
