#ifndef QFT_USB_DFU_DFU_STATUS_H
#define QFT_USB_DFU_DFU_STATUS_H

#include <cstdint>
#include <ostream>

namespace qx_usb
{
namespace dfu
{

namespace requests
{
class GetStatusReq;
}

// The decoded reply of DFU_GETSTATUS.
class DfuStatus
{
public:
    DfuStatus() = default;
    explicit DfuStatus(const requests::GetStatusReq& a_request);

    uint8_t bStatus = 0;
    uint32_t bwPollTimeout = 0; // milliseconds, 24 bits on the wire
    uint8_t bState = 0;
    uint8_t iString = 0;
};

std::ostream& operator<<(std::ostream& a_stream, const DfuStatus& a_status);

} // namespace dfu
} // namespace qx_usb

#endif
