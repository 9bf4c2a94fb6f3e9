/*
 * Ends a thread in two bounded steps; the second wait's result is dropped, so false covers either
 * outcome.
 */
#include "pexo/window/thread_stop.h"

#include <QThread>

namespace NPexo
{

bool waitForThreadEnd(QThread* a_poThread, unsigned long a_ulWaitMs, unsigned long a_ulTerminateWaitMs)
{
    if (a_poThread->wait(a_ulWaitMs))
        return true;
    a_poThread->terminate();
    a_poThread->wait(a_ulTerminateWaitMs);
    return false;
}

} // namespace NPexo
