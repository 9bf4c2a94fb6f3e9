#ifndef QFT_USB_LIBUSB_LIBUSB_CONTEXT_REF_H
#define QFT_USB_LIBUSB_LIBUSB_CONTEXT_REF_H

#include <libusb.h>

namespace qx_usb
{
namespace libusb
{

// One reference to the libusb context that the whole process shares. The
// context is made by the first acquire and ended when the last reference
// is given back. Hosts hold one each, and so do every device list and every
// open device handle, so that nothing a scan made outlives its context.
// The connection thread and the GUI thread both scan: the shared state is
// only touched under one process-wide lock.
class LibUsbContextRef
{
public:
    LibUsbContextRef() = default;
    // Another reference to the context that a_other holds (none when it
    // holds none).
    LibUsbContextRef(const LibUsbContextRef& a_other);
    // Gives back the reference held, then shares a_other's.
    LibUsbContextRef& operator=(const LibUsbContextRef& a_other);
    ~LibUsbContextRef();

    // Gives back the reference held, then takes one on the process's
    // context, making it first when there is none. 0 when the context
    // existed, otherwise libusb_init's result; on failure no reference is
    // held.
    int acquire();
    // Gives back the reference held, if any; the last one ends the context.
    void release();

    libusb_context* context() const
    {
        return m_context;
    }
    bool isEmpty() const
    {
        return m_context == nullptr;
    }

    // Process-wide state, for diagnostics and tests.
    static int useCount();
    static libusb_context* processContext();
    // How many contexts the process has made so far.
    static unsigned contextsMade();

private:
    libusb_context* m_context = nullptr;
};

} // namespace libusb
} // namespace qx_usb

#endif
