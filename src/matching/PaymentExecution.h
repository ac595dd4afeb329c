#pragma once

#include <QString>
#include <functional>

class Connection;
class DataSet;

// The execution state of each approved payment of the day's payment data set (the page
// "&3 Подробности"), from the stored matches: a calculated field "ExecState" read with one
// statement per load. Empty for payments not approved or forbidden, and while `enabled` says no
// (no right, or a database without the tables).
namespace PaymentExecution {

inline const char *Field = "ExecState";

void attach(DataSet &payments, Connection &connection, std::function<bool()> enabled);

// The statement of the active matched sums of the payments of the given days (yyyy-mm-dd texts).
QString statement(const QStringList &days);

} // namespace PaymentExecution
