#ifndef QFT_PLATFORM_THREAD_H
#define QFT_PLATFORM_THREAD_H

#include <pthread.h>

namespace NPlatform
{

// One OS thread running a plain function with one argument. A thread that
// was started must be joined; the destructor joins one that was not.
class CThread
{
public:
    using TEntry = void (*)(void* a_pvArgument);

    CThread() = default;
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // False when a thread is already running here or the OS refused one.
    bool start(TEntry a_pfnEntry, void* a_pvArgument);

    // Waits without a time limit for the thread to return. False when no
    // thread was started or the calling thread is the thread itself.
    bool join();

    bool isStarted() const { return m_bStarted; }

private:
    struct SStart
    {
        TEntry m_pfnEntry;
        void* m_pvArgument;
    };

    static void* entry(void* a_pvStart);

    pthread_t m_oHandle {};
    SStart m_oStart {nullptr, nullptr};
    bool m_bStarted = false;
};

} // namespace NPlatform

#endif
