#include "DemoCashLimits.h"

#include "DemoWorld.h"
#include "SqlSink.h"

namespace {

struct Limit {
    const char *unit; // "" = every branch
    const char *bank;
    qint64 minimum;   // kopecks
    qint64 margin;
    const char *level;
};

// Severodonetsk keeps little on Надра and Приватбанк: a Stop line on one, a Warn line with a margin
// on the other, and a firm end below the minimum on ВПКБ when the income is late. Every branch
// may overdraw Приватбанк a little (the branch's own row wins).
const Limit Limits[] = {
    {"SD", "Надра", 250000, 0, "Stop"},
    {"SD", "Приватбанк", 200000, 100000, "Warn"},
    {"SD", "ВПКБ", 1000000, 0, "Warn"},
    {"", "Приватбанк", -500000, 0, "Warn"},
};

} // namespace

void writeCashLimits(const DemoWorld &world, SqlSink &sink, const QDate &validFrom)
{
    InsertBuffer rows(sink, QStringLiteral("cash_limits"),
                      QStringLiteral("PlantPrefix, BankName, MinBalance, WarnMargin, LimitLevel, ValidFrom, ChangedBy"));
    for (const Limit &limit : Limits) {
        const QString unit = QString::fromUtf8(limit.unit);
        const QString bank = QString::fromUtf8(limit.bank);
        bool known = unit.isEmpty();
        for (const DemoUnit &u : world.units)
            known = known || u.code == unit;
        if (!known)
            continue;
        rows.add(SqlValues()
                     .text(unit)
                     .text(bank)
                     .money(limit.minimum)
                     .money(limit.margin)
                     .text(QString::fromLatin1(limit.level))
                     .date(validFrom)
                     .text(QStringLiteral("demo")));
    }
}
