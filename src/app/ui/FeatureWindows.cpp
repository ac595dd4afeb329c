#include "FeatureWindows.h"

#include "Startup.h"

void RegisterFeatureWindows()
{
    // Each feature adds its line here, e.g.
    //   Startup::registerWindow("TDataModuleMySQL", [](Startup &s) { RegisterTabs::install(*s.FormMain(), ...); });
    // A window registered under a name of the creation order is made at that place.
}
