/*
 * Runs the DFU, DfuSe and register operations of one alternate setting by sending requests through
 * execute and checking the states that come back. The caller's status record carries the last
 * known state between operations: the guards read it to decide whether an abort is needed, and
 * exchange rewrites it. A guarded register read needs the register selected first; then a guard
 * brings the device to an accepted state, the raw request runs, and closing returns the device to
 * dfuIDLE. The cached addressPointer saves repeated selections.
 */
#include "usb/dfu/usb_interface_unit_dfu_if.h"

#include "usb/dfu/dfu_requests.h"
#include "usb/dfu/dfu_state.h"
#include "usb/dfu_cic/cic_requests.h"
#include "usb/dfu_cic/cic_selector.h"
#include "usb/interfaces/visitor_interface.h"
#include "usb/usb_error.h"

#include <cstring>

namespace qx_usb
{
namespace dfu
{
namespace interfaces
{

using namespace qx_usb::dfu::requests;
using namespace qx_usb::dfu_cic::requests;
using qx_usb::dfu_cic::CicSelector;

namespace
{

constexpr uint8_t StatusErrTarget = 1;
constexpr uint8_t CommandStartFirmware = 1;

// What a status request that brought no usable reply stands for.
DfuStatus failedStatus()
{
    DfuStatus status;
    status.bStatus = StatusErrTarget;
    status.bwPollTimeout = 0;
    status.bState = dfuERROR;
    status.iString = 0;
    return status;
}

// dfuIDLE is accepted beside the wanted state because both uploads and downloads can start from
// it.
bool isIdleOr(const DfuStatus& a_status, uint8_t a_state)
{
    return a_status.bState == a_state || a_status.bState == dfuIDLE;
}

uint32_t selector(CicSelector a_selector)
{
    return static_cast<uint32_t>(a_selector);
}

} // namespace

int UsbInterfaceUnitDfuIf::accept(qx_usb::interfaces::VisitorInterface& a_visitor)
{
    return a_visitor.visit(this);
}

int UsbInterfaceUnitDfuIf::exchange(DfuStatus* a_status)
{
    GetStatusReq request;
    const int result = execute(request);
    if (a_status != nullptr)
    {
        // A short reply would mix received bytes with the preset ones.
        *a_status = result >= GetStatusReq::ReplyLength ? DfuStatus(request) : failedStatus();
    }
    // The transfer result is passed on unchanged: a 3-byte reply returns 3 while the record says
    // dfuERROR. A non-negative result alone therefore does not prove a usable status.
    return result;
}

int UsbInterfaceUnitDfuIf::exchangeExpecting(DfuStatus& a_status, uint8_t a_state)
{
    if (exchange(&a_status) < 0 || a_status.bState != a_state)
    {
        return -1;
    }
    return 0;
}

int UsbInterfaceUnitDfuIf::closing(DfuStatus& a_status)
{
    // The result can be dropped because a failed exchange puts dfuERROR into the record, so
    // abortToIdle cannot mistake an old dfuIDLE for the present state.
    exchange(&a_status);
    return abortToIdle(a_status) == 0 ? 0 : -1;
}

int UsbInterfaceUnitDfuIf::getStatus(DfuStatus* a_status)
{
    return exchange(a_status);
}

int UsbInterfaceUnitDfuIf::clearStatus()
{
    ClearStatusReq request;
    return execute(request);
}

int UsbInterfaceUnitDfuIf::abort()
{
    AbortReq request;
    return execute(request);
}

int UsbInterfaceUnitDfuIf::detach(uint16_t a_timeoutMs)
{
    DetachReq request;
    request.setTimeout(a_timeoutMs);
    const int result = execute(request);
    if (result >= 0 || result == UsbErrorPipe)
    {
        return 0;
    }
    return result;
}

int UsbInterfaceUnitDfuIf::download(DfuStatus& a_status, const uint8_t* a_data, uint16_t a_length,
                                    uint16_t a_blockNumber)
{
    DownloadReq request(a_length);
    // A zero length skips the copy and sends an empty DNLOAD, which DFU uses to end a download.
    if (a_length > 0 && a_data != nullptr)
    {
        std::memcpy(request.data(), a_data, a_length);
    }
    request.setBlockNumber(a_blockNumber);
    int result = execute(request);
    if (result < 0)
    {
        // No status was requested yet, so the record still holds what the caller passed in.
        return result;
    }
    result = exchange(&a_status);
    if (result < 0)
    {
        return result;
    }
    // The first status request sets the device to work on the block, hence dfuDNBUSY. Just one
    // more follows, without waiting for bwPollTimeout, so the record may still say dfuDNBUSY on
    // return.
    if (a_status.bState == dfuDNBUSY)
    {
        return exchange(&a_status);
    }
    return result;
}

int UsbInterfaceUnitDfuIf::setAddressPointer(uint32_t a_address)
{
    SetAddressPointerReq request;
    request.setAddress(a_address);
    return execute(request);
}

int UsbInterfaceUnitDfuIf::setAddressPointerAndWait(uint32_t a_address, DfuStatus* a_status)
{
    DfuStatus working;
    int result = -1;
    // The order matters: DfuSe carries out the command on the first status request, and the second
    // shows it finished. The final abort leaves the download state so that a read can follow. The
    // chain stops at the first step that fails.
    if (setAddressPointer(a_address) >= 0 && exchangeExpecting(working, dfuDNBUSY) == 0 &&
        exchangeExpecting(working, dfuDNLOAD_IDLE) == 0 && abortToIdle(working) == 0)
    {
        // Updated only after the whole sequence, since selectAddress skips its requests on the
        // strength of this value.
        addressPointer = a_address;
        result = 0;
    }
    if (a_status != nullptr)
    {
        *a_status = working;
    }
    return result;
}

int UsbInterfaceUnitDfuIf::selectAddress(uint32_t a_address, DfuStatus* a_status)
{
    // On a match a_status is not touched, so it keeps the state of an earlier reply.
    if (addressPointer == a_address)
    {
        return 0;
    }
    return setAddressPointerAndWait(a_address, a_status);
}

int UsbInterfaceUnitDfuIf::abortToIdle(DfuStatus& a_status)
{
    // Decided from the record without asking the device, so the caller must pass its latest
    // status.
    if (a_status.bState == dfuIDLE)
    {
        return 0;
    }
    if (abort() < 0 || exchange(&a_status) < 0)
    {
        return -1;
    }
    return a_status.bState == dfuIDLE ? 0 : -1;
}

int UsbInterfaceUnitDfuIf::abortUnlessState(DfuStatus& a_status, uint8_t a_state)
{
    if (isIdleOr(a_status, a_state))
    {
        return 0;
    }
    // A failed abort leaves the record as it was, and the check below then fails like the first
    // one. DFU 1.1 leaves dfuERROR through DFU_CLRSTATUS, which is not sent here; that is up to
    // the caller.
    if (abort() >= 0)
    {
        exchange(&a_status);
    }
    return isIdleOr(a_status, a_state) ? 0 : -1;
}

int UsbInterfaceUnitDfuIf::cicCommand(DfuStatus& a_status)
{
    int result = selectAddress(selector(CicSelector::Command), &a_status);
    if (result != 0)
    {
        return result;
    }
    CicCommandReq request;
    request.setCommand(CommandStartFirmware);
    result = execute(request);
    if (result < 0)
    {
        return result;
    }
    // The command write is confirmed by the same states as an address pointer change: busy, done,
    // then back to idle.
    if (exchangeExpecting(a_status, dfuDNBUSY) != 0 || exchangeExpecting(a_status, dfuDNLOAD_IDLE) != 0 ||
        abortToIdle(a_status) != 0)
    {
        return -1;
    }
    return 0;
}

int UsbInterfaceUnitDfuIf::setDeviceAddress(uint8_t a_address, DfuStatus& a_status)
{
    // Evaluated left to right: select the register, bring the device to an accepted state, write.
    // As this is a write, the guard accepts dfuDNLOAD_IDLE where the reads accept dfuUPLOAD_IDLE.
    if (selectAddress(selector(CicSelector::DeviceAddress), &a_status) != 0 ||
        abortUnlessState(a_status, dfuDNLOAD_IDLE) != 0 || setDeviceAddressRaw(a_address) != 0)
    {
        return -1;
    }
    // Neither reply is checked by itself; the second overwrites the first, and abortToIdle judges
    // by what the second left in the record.
    exchange(&a_status);
    exchange(&a_status);
    return abortToIdle(a_status) == 0 ? 0 : -1;
}

int UsbInterfaceUnitDfuIf::getDeviceAddress(DfuStatus& a_status)
{
    if (selectAddress(selector(CicSelector::DeviceAddress), &a_status) != 0)
    {
        return -1;
    }
    return guardedCall(a_status, &UsbInterfaceUnitDfuIf::getDeviceAddressRaw);
}

int UsbInterfaceUnitDfuIf::getUpgraderType(DfuStatus& a_status)
{
    if (selectAddress(selector(CicSelector::UpgraderType), &a_status) != 0)
    {
        return -1;
    }
    // Bit 31 makes the value negative; guardedCall hands it back as it
    // came, which a caller cannot tell from a failure.
    return guardedCall(a_status, &UsbInterfaceUnitDfuIf::getUpgraderTypeRaw);
}

int UsbInterfaceUnitDfuIf::getSessionKeyStatus(DfuStatus& a_status)
{
    return guardedCall(a_status, &UsbInterfaceUnitDfuIf::getSessionKeyStatusRaw);
}

int UsbInterfaceUnitDfuIf::getBootloaderStatus(DfuStatus& a_status)
{
    return guardedCall(a_status, &UsbInterfaceUnitDfuIf::getBootloaderStatusRaw);
}

int UsbInterfaceUnitDfuIf::getProcessingStatus(DfuStatus& a_status)
{
    return guardedCall(a_status, &UsbInterfaceUnitDfuIf::getProcessingStatusRaw);
}

int UsbInterfaceUnitDfuIf::readFirmwareHeader(DfuStatus& a_status, NFirmware::CHeader& a_header)
{
    if (abortUnlessState(a_status, dfuUPLOAD_IDLE) != 0)
    {
        return -1;
    }
    CicBootloaderGetFirmwareHeaderReq request;
    const int result = execute(request);
    // Anything but the whole record leaves the header as it was.
    if (result != static_cast<int>(NFirmware::HEADER_SIZE))
    {
        return -1;
    }
    // Parsing works on a copy because a parse that fails midway could already have changed its
    // target.
    NFirmware::CHeader header(a_header);
    // Here 1 means success, unlike the 0 this method returns.
    if (header.parse(request.getHeaderData(), static_cast<quint8>(NFirmware::HEADER_SIZE)) != 1)
    {
        return -1;
    }
    a_header = header;
    return 0;
}

int UsbInterfaceUnitDfuIf::guardedCall(DfuStatus& a_status, Operation a_operation)
{
    if (a_operation == nullptr || abortUnlessState(a_status, dfuUPLOAD_IDLE) != 0)
    {
        return -1;
    }
    const int result = (this->*a_operation)();
    // A failed read returns before closing, so no status is fetched and the record keeps the state
    // the guard saw.
    if (result < 0)
    {
        return result;
    }
    // A value that was read is given up when the device cannot be brought back to dfuIDLE: a
    // result of 5 then becomes -1.
    return closing(a_status) == 0 ? result : -1;
}

int UsbInterfaceUnitDfuIf::getSessionKeyStatusRaw()
{
    CicSessionKeyGetStatusReq request;
    // The transfer result is compared as a byte count, so an empty reply gives -1 instead of
    // whatever the buffer held beforehand.
    return execute(request) >= 1 ? request.getStatus() : -1;
}

int UsbInterfaceUnitDfuIf::getBootloaderStatusRaw()
{
    CicBootloaderGetStatusReq request;
    return execute(request) >= 2 ? request.getStatus() : -1;
}

int UsbInterfaceUnitDfuIf::getDeviceAddressRaw()
{
    CicBootloaderGetDeviceAddressReq request;
    return execute(request) >= 1 ? request.getAddress() : -1;
}

int UsbInterfaceUnitDfuIf::getUpgraderTypeRaw()
{
    CicBootloaderGetUpgraderTypeReq request;
    if (execute(request) < 4)
    {
        return -1;
    }
    // The 32 bits are reinterpreted as signed: 0x80000002 comes back as -2147483646, while
    // 0x7FFFFFFF stays positive.
    return static_cast<int>(static_cast<int32_t>(request.getType()));
}

int UsbInterfaceUnitDfuIf::getProcessingStatusRaw()
{
    CicBootloaderProcessingGetStatusReq request;
    return execute(request) >= 1 ? request.getStatus() : -1;
}

int UsbInterfaceUnitDfuIf::setDeviceAddressRaw(uint8_t a_address)
{
    CicBootloaderSetDeviceAddressReq request;
    request.setAddress(a_address);
    // Folds the non-negative transfer result into 0, because setDeviceAddress treats every other
    // value as a failure.
    return execute(request) < 0 ? -1 : 0;
}

} // namespace interfaces
} // namespace dfu
} // namespace qx_usb
