/*
 * Counts the references to one libusb context under a single lock. acquire and copying add one;
 * release takes one off and ends the context at zero. An acquire after that makes a new context,
 * so contextsMade can pass 1 although the process shares one at a time.
 */
#include "usb/libusb/libusb_context_ref.h"

#include "utilities/mutex.h"

#include <mutex>
#include <utility>

namespace qx_usb
{
namespace libusb
{

namespace
{

struct ProcessContext
{
    NUtilities::CMutexLong lock;
    libusb_context* context = nullptr;
    int useCount = 0;
    unsigned contextsMade = 0;
};

ProcessContext& processState()
{
    // Built on the first call; the language guarantees one construction even when two threads
    // arrive together.
    static ProcessContext state;
    return state;
}

} // namespace

LibUsbContextRef::LibUsbContextRef(const LibUsbContextRef& a_other)
{
    ProcessContext& state = processState();
    std::lock_guard<NUtilities::CMutexLong> locked(state.lock);
    // A reference keeps its context alive, so a held one is the process's.
    if (a_other.m_context != nullptr && a_other.m_context == state.context)
    {
        ++state.useCount;
        m_context = state.context;
    }
}

LibUsbContextRef& LibUsbContextRef::operator=(const LibUsbContextRef& a_other)
{
    if (this != &a_other && m_context != a_other.m_context)
    {
        // Taken before the old one goes, so that a context both refer to
        // does not end in between.
        LibUsbContextRef shared(a_other);
        release();
        // The swap leaves the temporary empty, so its destructor gives nothing back. Assigning
        // from a sole holder to an empty reference thus takes the count from 1 to 2.
        std::swap(m_context, shared.m_context);
    }
    return *this;
}

LibUsbContextRef::~LibUsbContextRef()
{
    release();
}

int LibUsbContextRef::acquire()
{
    // release takes the lock itself, so it runs before the lock is taken here. If this was the
    // last reference, the context ends and a new one is made below.
    release();
    ProcessContext& state = processState();
    std::lock_guard<NUtilities::CMutexLong> locked(state.lock);
    int result = 0;
    if (state.context == nullptr)
    {
        libusb_context* context = nullptr;
        result = libusb_init(&context);
        if (result != 0)
        {
            return result;
        }
        state.context = context;
        state.useCount = 0;
        ++state.contextsMade;
    }
    ++state.useCount;
    m_context = state.context;
    return result;
}

void LibUsbContextRef::release()
{
    if (m_context == nullptr)
    {
        return;
    }
    ProcessContext& state = processState();
    std::lock_guard<NUtilities::CMutexLong> locked(state.lock);
    m_context = nullptr;
    if (--state.useCount <= 0)
    {
        libusb_context* context = state.context;
        // Cleared and ended under the lock, so an acquire waiting in another thread starts its
        // context only after this one has ended.
        state.context = nullptr;
        state.useCount = 0;
        libusb_exit(context);
    }
}

int LibUsbContextRef::useCount()
{
    ProcessContext& state = processState();
    std::lock_guard<NUtilities::CMutexLong> locked(state.lock);
    return state.useCount;
}

libusb_context* LibUsbContextRef::processContext()
{
    ProcessContext& state = processState();
    std::lock_guard<NUtilities::CMutexLong> locked(state.lock);
    // The pointer carries no reference, so it stays valid only while some holder remains.
    return state.context;
}

unsigned LibUsbContextRef::contextsMade()
{
    ProcessContext& state = processState();
    std::lock_guard<NUtilities::CMutexLong> locked(state.lock);
    return state.contextsMade;
}

} // namespace libusb
} // namespace qx_usb
