/*
 * Names the application and installs Qt translations; exceptions thrown during event delivery go
 * to ErrorDisplay, standard ones with their text, others with an empty one.
 */
#include "QuillaryApplication.h"

#include "shell/ErrorDisplay.h"
#include "shell/ui/QtTranslations.h"

QuillaryApplication::QuillaryApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quillary"));
    InstallQtTranslations();
}

bool QuillaryApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ErrorDisplay::show(error);
    } catch (...) {
        ErrorDisplay::showText(QString());
    }
    // A caught error reports the event as not handled.
    return false;
}
