#pragma once

#include "ReleaseVersion.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The session of the logged-in user and the program-wide settings every view reads.
// Held by the main window; logic classes get a reference to it.
struct Rights {
    bool StartMoneyTab = false;
    bool MoneyMoveTab = false;
    bool PayDataTab = false;
    bool BankDataTab = false;
    bool BankBalansTab = false;
    bool BudgetTab = false;
    bool LogTab = false;
    bool GraphQuery = false;
    bool LocatePay = false;
    bool EditPayData = false;
    bool VisaFlag = false;
    bool ServiceFlag = false;
    bool CashReportTab = false;
    bool SalesReportTab = false;
    bool ApproveRight = false;
    bool PlusDataTab = false;
    // Cash checks (columns that a database without them does not have: not granted there).
    bool LimitsRight = false;
    bool OverrideRight = false;
    // Statement matching (a column added by an upgrade; 0 where the column is missing).
    bool MatchRight = false;
};

struct CompanySettings {
    QString CorpName = QStringLiteral("ОАО \"Колобра\"");
    QString StdPlantName = QStringLiteral("Хлебокомбинат");
    QString AllPlantsStr = QStringLiteral("Все хлебокомбинаты");
    // The head company's own registration code; a setting, checked to be a number when read.
    QString MainOKPO = QStringLiteral("305012");
    int VersionHigh = ReleaseVersion::compiledHigh();
    int VersionLo = ReleaseVersion::compiledLo();
    QString VersionText = ReleaseVersion::compiledText();
    // Folder of the update descriptor and the updater; empty switches the update check off.
    QString UpdatePath;
    // Host (optionally host:port) of the intranet server with the help pages.
    QString HelpHost = QStringLiteral("localhost");
};

struct Session {
    QString UserName;
    QString Password; // in memory only
    QString HostName;
    int ServerVersion = 4;
    int RPadSize = 15;
    int Port = 3306; // key Port of section "MySQL"
    QString UserFIO;
    int AccessLevel = 0;
    Rights rights;
    bool TimeSyncFailed = false;
    // The server enforces the rights (grants applied by the administrator); found at login.
    bool ServerRules = false;
    // The database keeps the limits of the bank balances (cash_limits exists); found at login.
    bool CashChecks = false;
    // The database has the tables of the statement matching; found at login.
    bool MatchTables = false;

    // Branch lists, index for index beside the items of every branch combo; item 0 = all branches.
    QStringList PlantPrefixList;
    QStringList PlantOkpoList;
    QStringList AccountHolderList;
    QStringList BalansHolderOkpoList;
    QString AllUnitsCaption;

    // Current day and branch.
    QDate CurrentDay; // invalid = none
    QString CurrentPlantPrefix; // empty = all branches
    bool CurrentDayIsToday = false;
    bool ShowForbidden = false;
    // Set when a payment row was written; the update timer then reloads the day and clears it.
    QDateTime ReloadRequestTime;

    CompanySettings settings;
};
