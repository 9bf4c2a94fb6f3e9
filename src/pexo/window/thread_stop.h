#ifndef QFT_PEXO_WINDOW_THREAD_STOP_H
#define QFT_PEXO_WINDOW_THREAD_STOP_H

class QThread;

namespace NPexo
{

// Waits up to a_ulWaitMs for a thread that has been asked to stop. If it has
// not ended by then, terminates it and waits up to a_ulTerminateWaitMs more:
// Qt requires a wait after terminate(), and a thread object destroyed while
// its thread still runs aborts the process. True when the thread ended
// within a_ulWaitMs, false when it had to be terminated.
bool waitForThreadEnd(QThread* a_poThread, unsigned long a_ulWaitMs, unsigned long a_ulTerminateWaitMs);

} // namespace NPexo

#endif
