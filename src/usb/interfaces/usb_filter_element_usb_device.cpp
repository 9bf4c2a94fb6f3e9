/*
 * Supplies a device's bus address as the getter of a filter element.
 */
#include "usb/interfaces/usb_filter_element_usb_device.h"

namespace qx_usb
{
namespace interfaces
{

uint8_t getUsbDeviceAddress(const UsbDeviceIf& a_device)
{
    return a_device.getBusAddress();
}

} // namespace interfaces
} // namespace qx_usb
