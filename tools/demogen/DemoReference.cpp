/*
 * Builds the INSERT rows of the reference tables from a DemoWorld and hands them to the SqlSink,
 * with one InsertBuffer per table. Units, banks, cost items and accounts come from the world, the
 * payment subjects straight from DemoCatalog, and the two users are fixed. writeReferenceTables is
 * the only entry point and writes the tables in a fixed order, ending with an UPDATE that needs
 * the demo user's row to exist already.
 */
#include "DemoReference.h"

#include "DemoWorld.h"
#include "SqlSink.h"

namespace {
QString u(const char *text) { return QString::fromUtf8(text); }

void writeUnits(const DemoWorld &world, SqlSink &sink)
{
    // Each row's values must follow this column order. OFF_FLAG takes the text True or False,
    // while XLEB and FILIAL take 0 or 1.
    InsertBuffer rows(sink, QStringLiteral("plantlist"),
                      QStringLiteral("SENDPREFIX, PLANT_NAME, ShortName, NPP, OFF_FLAG, OKPO, XLEB, FILIAL, "
                                     "XRContact, XKContact, XSContact"));
    for (const DemoUnit &unit : world.units)
        rows.add(SqlValues()
                     .text(unit.code)
                     .text(unit.plantName)
                     .text(unit.shortName)
                     .integer(unit.npp)
                     .text(unit.off ? u("True") : u("False"))
                     .digits(unit.okpo)
                     .integer(unit.sales ? 1 : 0)
                     .integer(unit.filial ? 1 : 0)
                     .text(unit.xr)
                     .text(unit.xk)
                     .text(unit.xs));
}

void writeBanks(const DemoWorld &world, SqlSink &sink)
{
    InsertBuffer rows(sink, QStringLiteral("banklist"), QStringLiteral("BankName, npp"));
    // Banks keep the npp given to them in the catalogue.
    for (const auto &bank : world.banks)
        rows.add(SqlValues().text(u(bank.name)).integer(bank.npp));
}

void writeItems(const DemoWorld &world, SqlSink &sink)
{
    InsertBuffer rows(sink, QStringLiteral("KindList"),
                      QStringLiteral("Level1, Level2, Level3, Level4, Level5, Name1, Name2, Name3, Name4, Name5, "
                                     "StartDate, StopDate"));
    for (const DemoItem &item : world.items) {
        SqlValues v;
        // Levels beyond the depth stay 0 from DemoItem, so code 1.7.4 writes 1, 7, 4, 0, 0.
        for (int level = 0; level < 5; ++level)
            v.integer(item.level[level]);
        // NULL below the node's depth: the budget finds the income root by its NULL Name2.
        for (int level = 0; level < 5; ++level) {
            if (level < item.depth)
                v.text(item.names[level]);
            else
                v.null();
        }
        rows.add(v.date(item.start).date(item.stop));
    }
}

void writeSubjects(SqlSink &sink)
{
    InsertBuffer rows(sink, QStringLiteral("subjectlist"), QStringLiteral("SUBJECT, NPP"));
    // NPP numbers the subjects from 1 in catalogue order.
    int npp = 0;
    for (const char *subject : DemoCatalog::subjects())
        rows.add(SqlValues().text(u(subject)).integer(++npp));
}

void writeAccounts(const DemoWorld &world, SqlSink &sink)
{
    InsertBuffer rows(sink, QStringLiteral("AccountList"), QStringLiteral("AccountHolder, AccountOKPO, AccountNum"));
    for (const DemoAccount &account : world.accounts) {
        // Accounts that buildAccounts marks unlisted (the Privatbank accounts of the KD unit) get
        // no row here.
        if (!account.listed)
            continue;
        const DemoUnit &unit = world.units[account.unit];
        rows.add(SqlValues().text(unit.holder).digits(unit.okpo).digits(account.number));
    }
}

void writeUsers(SqlSink &sink)
{
    InsertBuffer rows(sink, QStringLiteral("LevelList"),
                      QStringLiteral("UserName, AccessLevel, StartMoneyTab, MoneyMoveTab, PayDataTab, BankDataTab, "
                                     "BankBalansTab, BudgetTab, LogTab, GraphQuery, LocatePay, EditPayData, VisaFlag, "
                                     "ServiceFlag, CashReportTab, SalesReportTab, ApproveRight, PlusDataTab, "
                                     "LimitsRight, OverrideRight, RussFam, RussName, RussOtch"));
    // Values follow the 23 columns in order: the name, access level 10, the 16 rights from
    // StartMoneyTab to PlusDataTab, then LimitsRight and OverrideRight, then the three name parts.
    SqlValues demo;
    demo.text(u("demo")).integer(10);
    for (int right = 0; right < 16; ++right)
        demo.integer(1);
    // The cash limits: edits them and may approve past a Stop limit with a reason.
    demo.integer(1).integer(1);
    rows.add(demo.text(u("Петренко")).text(u("Ольга")).text(u("Ивановна")));

    // StartMoneyTab, MoneyMoveTab, PayDataTab and LogTab only; one-letter and empty name parts.
    const int viewerRights[16] = {1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    SqlValues viewer;
    // The viewer gets access level 0, the flagged rights below and neither cash limit right.
    viewer.text(u("viewer")).integer(0);
    for (int right : viewerRights)
        viewer.integer(right);
    viewer.integer(0).integer(0);
    rows.add(viewer.text(u("Коваль")).text(u("Ю")).text(QString()));
}
} // namespace

void writeReferenceTables(const DemoWorld &world, SqlSink &sink)
{
    writeUnits(world, sink);
    writeBanks(world, sink);
    writeItems(world, sink);
    writeSubjects(sink);
    writeAccounts(world, sink);
    writeUsers(sink);
    // The statement matching's right (a column of an upgrade) for the demo login.
    sink.statement(QStringLiteral("UPDATE LevelList SET MatchRight = 1 WHERE UserName = 'demo'"));
}
