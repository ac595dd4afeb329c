#include "RetriedTransaction.h"

#include "Connection.h"
#include "SqlError.h"

#include <QRandomGenerator>
#include <QThread>

namespace RetriedTransaction {

bool isConflict(int nativeCode)
{
    return nativeCode == 1213 || nativeCode == 1205;
}

int pauseMs(int attempt)
{
    // Two sessions that met once would meet again if they came back together: a random part
    // sets them apart.
    return 50 * attempt + int(QRandomGenerator::global()->bounded(50));
}

void run(Connection &connection, const std::function<void()> &body)
{
    for (int attempt = 0;; ++attempt) {
        try {
            Transaction transaction(connection);
            body();
            transaction.commit();
            return;
        } catch (const SqlError &e) {
            // The transaction has been rolled back (by the server, or by Transaction's destructor).
            if (!isConflict(e.nativeCode()) || attempt >= Retries)
                throw;
        }
        QThread::msleep(unsigned(pauseMs(attempt + 1)));
    }
}

} // namespace RetriedTransaction
