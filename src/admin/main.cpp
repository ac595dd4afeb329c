#include "admin/AdminTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringDecoder>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Bytes that are no text of the system's encoding become NUL, which the tool refuses.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        QStringDecoder decode(QStringConverter::System, QStringConverter::Flag::ConvertInvalidToNull);
        arguments.append(decode(QByteArrayView(argv[i])));
    }
    return AdminTool().exec(arguments, QDir::currentPath());
}
