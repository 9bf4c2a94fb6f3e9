#ifndef QFT_USB_INTERFACES_CURRENT_INTERFACE_H
#define QFT_USB_INTERFACES_CURRENT_INTERFACE_H

#include "utilities/mutex.h"

namespace qx_usb
{
namespace dfu
{
namespace interfaces
{
class UsbInterfaceDfuIf;
}
} // namespace dfu

namespace interfaces
{

class UsbInterfaceIf;

// Hand-over by which code that holds a plain interface learns its DFU face:
// under currentInterfaceLock() the interface's registerAsCurrent fills one
// of these pointers, the caller reads currentDfuInterface and empties it
// again. Outside that sequence both are meaningless.
extern qx_usb::dfu::interfaces::UsbInterfaceDfuIf* currentDfuInterface;
// Written by standard interfaces; nothing reads it.
extern UsbInterfaceIf* currentStdInterface;

// The one lock of every hand-over, process-wide.
NUtilities::CMutexLong& currentInterfaceLock();

// Runs the whole hand-over: the interface's DFU face, or none for a
// standard interface.
qx_usb::dfu::interfaces::UsbInterfaceDfuIf* getDfuInterface(UsbInterfaceIf& a_interface);

} // namespace interfaces
} // namespace qx_usb

#endif
