#pragma once

#include <QDate>

class DemoWorld;
class SqlSink;

// Limits of the bank balances, valid from `validFrom` (before the demo period): with the demo's
// first seed they make a few days of one branch amber or red at approval, the rest stays green.
void writeCashLimits(const DemoWorld &world, SqlSink &sink, const QDate &validFrom);
