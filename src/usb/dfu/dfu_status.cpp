/*
 * Copies the decoded fields of a status request into a plain record that can outlive the request,
 * and formats such a record as text.
 */
#include "usb/dfu/dfu_status.h"

#include "usb/dfu/dfu_requests.h"

namespace qx_usb
{
namespace dfu
{

DfuStatus::DfuStatus(const requests::GetStatusReq& a_request)
    : bStatus(a_request.getStatus()), bwPollTimeout(a_request.getPollTimeout()), bState(a_request.getState()),
      iString(a_request.getStringIndex())
{
}

std::ostream& operator<<(std::ostream& a_stream, const DfuStatus& a_status)
{
    // Without the casts the one-byte fields would print as characters, state 10 as a line feed.
    a_stream << "DFU:status<" << static_cast<unsigned>(a_status.bStatus) << ">state<"
             << static_cast<unsigned>(a_status.bState) << ">timeout<" << a_status.bwPollTimeout << ">index<"
             << static_cast<unsigned>(a_status.iString) << ">";
    return a_stream;
}

} // namespace dfu
} // namespace qx_usb
