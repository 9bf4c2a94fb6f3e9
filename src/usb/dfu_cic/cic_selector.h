#ifndef QFT_USB_DFU_CIC_CIC_SELECTOR_H
#define QFT_USB_DFU_CIC_CIC_SELECTOR_H

#include <cstdint>

namespace qx_usb
{
namespace dfu_cic
{

// Register selectors of the boot program's "ZOV_CIC" memory: the value
// written into the DfuSe address pointer before a register transfer.
enum class CicSelector : uint32_t
{
    SessionKey = 1,
    UnlockDownload = 3,
    BootloaderStatus = 4,
    ProcessingStatus = 5,
    FirmwareHeader = 6,
    DeviceAddress = 8,
    UpgraderType = 9,
    Command = 10
};

} // namespace dfu_cic
} // namespace qx_usb

#endif
