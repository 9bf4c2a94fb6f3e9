/*
 * Finds an interface's DFU face through a process-wide pointer that the interface fills itself.
 * One lock covers clearing, registering, copying and clearing again, so that two threads cannot
 * mix up their faces.
 */
#include "usb/interfaces/current_interface.h"

#include "usb/interfaces/usb_interface_if.h"

namespace qx_usb
{
namespace interfaces
{

qx_usb::dfu::interfaces::UsbInterfaceDfuIf* currentDfuInterface = nullptr;
UsbInterfaceIf* currentStdInterface = nullptr;

NUtilities::CMutexLong& currentInterfaceLock()
{
    // Constructed on first use, so it is ready whenever the first caller arrives.
    static NUtilities::CMutexLong lock;
    return lock;
}

qx_usb::dfu::interfaces::UsbInterfaceDfuIf* getDfuInterface(UsbInterfaceIf& a_interface)
{
    NUtilities::CMutexLong& lock = currentInterfaceLock();
    lock.lock();
    // A registration that nobody collected must not pass for this
    // interface's face.
    currentDfuInterface = nullptr;
    a_interface.registerAsCurrent();
    // Copied before unlocking, because the next hand-over overwrites the shared pointer.
    qx_usb::dfu::interfaces::UsbInterfaceDfuIf* face = currentDfuInterface;
    currentDfuInterface = nullptr;
    currentStdInterface = nullptr;
    lock.unlock();
    return face;
}

} // namespace interfaces
} // namespace qx_usb
