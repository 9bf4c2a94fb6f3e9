#ifndef QFT_USB_DFU_DFU_STATE_H
#define QFT_USB_DFU_DFU_STATE_H

#include <cstdint>

namespace qx_usb
{
namespace dfu
{

// DFU 1.1 device states, as bState reports them.
enum DfuState : uint8_t
{
    appIDLE = 0,
    appDETACH = 1,
    dfuIDLE = 2,
    dfuDNLOAD_SYNC = 3,
    dfuDNBUSY = 4,
    dfuDNLOAD_IDLE = 5,
    dfuMANIFEST_SYNC = 6,
    dfuMANIFEST = 7,
    dfuMANIFEST_WAIT_RESET = 8,
    dfuUPLOAD_IDLE = 9,
    dfuERROR = 10
};

} // namespace dfu
} // namespace qx_usb

#endif
