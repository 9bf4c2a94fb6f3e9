#ifndef QFT_USB_DFU_FIND_DFU_DEVICES_H
#define QFT_USB_DFU_FIND_DFU_DEVICES_H

#include "usb/dfu/dfu_device.h"

#include <list>

namespace qx_usb
{
class UsbFilter;

namespace dfu
{

// Appends one DfuDevice for every interface, among the devices the
// filter found in its last scan, that has exactly two alternate settings
// whose DfuSe memories are "ZOV_FIRMWARE" and "ZOV_CIC" (in either order).
// The list is not emptied first. Returns the number appended.
int findDfuDevices(const qx_usb::UsbFilter& a_filter, std::list<DfuDevice>& a_devices);

} // namespace dfu
} // namespace qx_usb

#endif
