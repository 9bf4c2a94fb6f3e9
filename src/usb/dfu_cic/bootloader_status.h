#ifndef QFT_USB_DFU_CIC_BOOTLOADER_STATUS_H
#define QFT_USB_DFU_CIC_BOOTLOADER_STATUS_H

#include <cstdint>

namespace qx_usb
{
namespace dfu_cic
{

// Values of the bootloader status register: what the boot program found
// when it checked the memories after a download.
enum class BootloaderStatus : uint16_t
{
    Ok = 0,
    BootloaderCorrupted = 1,
    FirmwareCorrupted = 2,
    // Also stored when the register cannot be selected.
    OtherError = 3,
    // Not read yet, or the read failed.
    Unknown = 0xFFFF
};

} // namespace dfu_cic
} // namespace qx_usb

#endif
