#ifndef QFT_USB_USB_TREE_DUMP_H
#define QFT_USB_USB_TREE_DUMP_H

namespace qx_usb
{

class UsbFilter;

// Diagnostic report of the filter's devices found, as its last scan left
// them, on standard output. Sends nothing to any device.
void dumpUsbTree(const UsbFilter& a_filter);

} // namespace qx_usb

#endif
