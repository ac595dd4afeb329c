#include "PumpMessages.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

void PumpMessages()
{
    // Up to ten rounds, so that events posted by the first round's handlers run too; a round
    // that found nothing to do ends it (a load pumps between its statements).
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (int i = 0; i < 10; ++i) {
        if (!dispatcher) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            continue;
        }
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            break;
    }
}
