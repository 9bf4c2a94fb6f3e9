#ifndef QFT_TESTS_SUPPORT_COMMON_LIBUSB_FAB_SET_H
#define QFT_TESTS_SUPPORT_COMMON_LIBUSB_FAB_SET_H

#include "usb/interfaces/usb_interface_fab.h"

#include <memory>

namespace NTestSupport
{

// The factory set the program scans with on the libusb back end: the
// standard interface factory as the default, plus the DFU one. A fresh set
// on each call; the caller keeps it alive as long as any host built on it.
std::unique_ptr<qx_usb::interfaces::UsbInterfaceFabSet> makeLibUsbFabSet();

} // namespace NTestSupport

#endif
