#pragma once

#include <functional>

class Connection;

// Runs a change as one transaction and runs it again from its start when the server gives it up
// for a conflict with another transaction: a deadlock (1213; a Galera cluster reports a write set
// that lost certification against another node's commit the same way) or a lock wait timeout
// (1205). After `Retries` further runs the last error is thrown as before. Any other error, and a
// lost connection above all, is thrown at once: the transaction is gone and is not repeated.
// The body runs from START TRANSACTION on and must do nothing outside the database: what follows
// the change (a mail, a reload, a message) belongs after run() has returned.
namespace RetriedTransaction {

constexpr int Retries = 3;

bool isConflict(int nativeCode);

// The pause before run `attempt` (1 = the first retry): short and growing.
int pauseMs(int attempt);

void run(Connection &connection, const std::function<void()> &body);

} // namespace RetriedTransaction
