#include "batch/BatchTool.h"

#include <QDir>
#include <QGuiApplication>
#include <QStringDecoder>
#include <cstdio>

namespace {

// Qt's own notes (a missing runtime folder of the offscreen platform and the like) would spoil the
// one error line a cron job mails; they are shown only when QUILLARY_BATCH_DEBUG is set.
void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtFatalMsg || qEnvironmentVariableIsSet("QUILLARY_BATCH_DEBUG"))
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(quietHandler);
    // No display is needed: fonts and the PDF painter work on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Bytes that are no text of the system's encoding become NUL (which no argument can hold), so
    // the tool refuses them instead of writing a file under a changed name.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        QStringDecoder decode(QStringConverter::System, QStringConverter::Flag::ConvertInvalidToNull);
        arguments.append(decode(QByteArrayView(argv[i])));
    }
    return BatchTool().exec(arguments, QDir::currentPath());
}
