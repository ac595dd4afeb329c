/*
 * Fills the start-up's window registry: each call pairs a name from Startup's creation order with
 * a function that receives the Startup and installs a feature into its main window. Factories
 * under the same name run in the order of these calls, after that name's built-in window, so
 * everything registered to TDataModuleMySQL finds the data module already set on the main window.
 * Calling this twice registers every factory twice.
 */
#include "FeatureWindows.h"

#include "Startup.h"
#include "analysis/ui/AnalysisWindows.h"
#include "bank/ui/BankTabs.h"
#include "budget/ui/BudgetTabs.h"
#include "cash/ui/CashReportTab.h"
#include "cashcheck/ui/TFormCashLimits.h"
#include "matching/ui/MatchWindows.h"
#include "messaging/ui/UserMessaging.h"
#include "printing/ui/DayRegisterAction.h"
#include "printing/ui/GridExportAction.h"
#include "printing/ui/GridPrintActions.h"
#include "register/ui/RegisterTabs.h"
#include "sales/ui/SalesTab.h"
#include "shell/ui/LogTab.h"

void RegisterFeatureWindows()
{
    // Each feature adds its line here, e.g.
    //   Startup::registerWindow("TDataModuleMySQL", [](Startup &s) { RegisterTabs::install(*s.FormMain(), ...); });
    // A window registered under a name of the creation order is made at that place.
    Startup::registerWindow("TDataModuleMySQL", [](Startup &s) { RegisterTabs::install(*s.FormMain()); });
    Startup::registerWindow("TDataModuleMySQL", [](Startup &s) { LogTab::install(*s.FormMain()); });
    Startup::registerWindow("TDataModuleMySQL", [](Startup &s) { BankTabs::install(*s.FormMain()); });
    Startup::registerWindow("TDataModuleMySQL", [](Startup &s) { CashReportTab::install(*s.FormMain()); });
    Startup::registerWindow("TDataModuleMySQL", [](Startup &s) { SalesTab::install(*s.FormMain()); });
    Startup::registerWindow("TDataModuleMySQL", [](Startup &s) { BudgetTabs::install(*s.FormMain()); });
    Startup::registerWindow("TDataModuleMySQL", [](Startup &s) { CashLimitsAction::install(*s.FormMain()); });
    // TFormSendMessage is not built in; this registration alone makes it count as created, at its
    // place after TFormBudgetInterval.
    Startup::registerWindow("TFormSendMessage", [](Startup &s) { UserMessaging::install(*s.FormMain()); });
    Startup::registerWindow("TDataModuleMySQL", [](Startup &s) { AnalysisWindows::install(*s.FormMain()); });
    // The three print and export actions run at TFormPreview, the second-last place, in the order
    // of these lines.
    Startup::registerWindow("TFormPreview", [](Startup &s) { GridPrintActions::install(*s.FormMain()); });
    Startup::registerWindow("TFormPreview", [](Startup &s) { GridExportAction::install(*s.FormMain()); });
    Startup::registerWindow("TFormPreview", [](Startup &s) { DayRegisterAction::install(*s.FormMain()); });
    Startup::registerWindow("TDataModuleMySQL", [](Startup &s) { MatchWindows::install(*s.FormMain()); });
}
