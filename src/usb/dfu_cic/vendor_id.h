#ifndef QFT_USB_DFU_CIC_VENDOR_ID_H
#define QFT_USB_DFU_CIC_VENDOR_ID_H

#include <cstdint>

namespace qx_usb
{
namespace dfu_cic
{

// The device vendor's USB vendor id, which the port listing, the DFU device
// identification and the USB download handler compare with. It is a setting
// ("UsbVendorId" in the program's settings store, beside the session key),
// so that a site or a test can match its devices; the value may be written
// as a decimal number or as a hexadecimal one behind "0x" (a leading zero
// does not make octal). A missing, malformed or zero setting, or one above
// 0xFFFF, gives the built-in default.
std::uint16_t vendorId();

// The built-in default value.
std::uint16_t defaultVendorId();

// The settings key under which vendorId looks.
const char* vendorIdSettingName();

} // namespace dfu_cic
} // namespace qx_usb

#endif
