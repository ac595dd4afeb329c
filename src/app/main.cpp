/*
 * Sets up the application and dialog messages, registers feature windows, then runs a Startup
 * whose windows are destroyed before messages are uninstalled.
 */
#include "app/ui/FeatureWindows.h"
#include "app/ui/QuillaryApplication.h"
#include "app/ui/Startup.h"
#include "shell/ui/DialogMessageService.h"

int main(int argc, char *argv[])
{
    QuillaryApplication app(argc, argv);
    DialogMessageService messages;
    MessageService::install(&messages);
    RegisterFeatureWindows();
    {
        Startup startup;
        startup.run();
    }
    MessageService::install(nullptr);
    return 0;
}
