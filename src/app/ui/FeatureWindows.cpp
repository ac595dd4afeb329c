#include "FeatureWindows.h"

#include "Startup.h"
#include "analysis/ui/AnalysisWindows.h"
#include "bank/ui/BankTabs.h"
#include "register/ui/RegisterTabs.h"
#include "shell/ui/LogTab.h"

void RegisterFeatureWindows()
{
    // Each feature adds its line here, e.g.
    //   Startup::registerWindow("TDataModuleMySQL", [](Startup &s) { RegisterTabs::install(*s.FormMain(), ...); });
    // A window registered under a name of the creation order is made at that place.
    Startup::registerWindow("TDataModuleMySQL", [](Startup &s) { RegisterTabs::install(*s.FormMain()); });
    Startup::registerWindow("TDataModuleMySQL", [](Startup &s) { LogTab::install(*s.FormMain()); });
    Startup::registerWindow("TDataModuleMySQL", [](Startup &s) { BankTabs::install(*s.FormMain()); });
    Startup::registerWindow("TDataModuleMySQL", [](Startup &s) { AnalysisWindows::install(*s.FormMain()); });
}
