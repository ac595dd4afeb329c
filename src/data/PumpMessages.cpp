#include "PumpMessages.h"

#include <QCoreApplication>

void PumpMessages()
{
    // Ten rounds, so that events posted by the first round's handlers run too.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}
