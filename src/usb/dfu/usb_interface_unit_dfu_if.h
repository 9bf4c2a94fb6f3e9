#ifndef QFT_USB_DFU_USB_INTERFACE_UNIT_DFU_IF_H
#define QFT_USB_DFU_USB_INTERFACE_UNIT_DFU_IF_H

#include "firmware/header.h"
#include "usb/dfu/dfu_status.h"
#include "usb/interfaces/usb_interface_unit_if.h"

#include <cstdint>

namespace qx_usb
{
namespace dfu
{
namespace interfaces
{

// The DFU face of one alternate setting: every DFU 1.1, DfuSe and vendor
// register operation the DFU device object performs. Each operation sends
// a short fixed sequence of requests through execute and checks the states
// the device reports; none of them sleeps or repeats a request until a
// state is reached (waiting and retrying belong to the device object).
//
// Most operations take the caller's status record, read its bState as the
// device's last known state and overwrite it with every status reply. A
// status transfer that failed or brought fewer than its 6 bytes leaves the
// record at errTARGET / dfuERROR with poll time-out 0.
//
// A back end derives from this class and from its own unit class; both
// inherit UsbInterfaceUnitIf virtually.
class UsbInterfaceUnitDfuIf : public virtual qx_usb::interfaces::UsbInterfaceUnitIf
{
public:
    // A member operation run between the guards of guardedCall.
    using Operation = int (UsbInterfaceUnitDfuIf::*)();

    UsbInterfaceUnitDfuIf() = default;

    // Hands this face to the visitor; the visitor's result (0 for a
    // VisitorInterfaceDfu).
    int accept(qx_usb::interfaces::VisitorInterface& a_visitor) override;

    // Single requests: the transfer result (6 for a full status reply).
    int getStatus(DfuStatus* a_status);
    int clearStatus();
    int abort();
    // 0 also when the device answered with a stall (it detached at once).
    int detach(uint16_t a_timeoutMs);
    // DNLOAD of a_length bytes with wValue a_blockNumber, then a status
    // reply, and one more at once when that says dfuDNBUSY. The result of
    // the last request sent; the caller judges the outcome by the record.
    int download(DfuStatus& a_status, const uint8_t* a_data, uint16_t a_length, uint16_t a_blockNumber);
    // Only the DfuSe Set Address Pointer command; addressPointer unchanged.
    int setAddressPointer(uint32_t a_address);

    // Sequences: 0 or -1.
    // The command, dfuDNBUSY, dfuDNLOAD_IDLE, back to dfuIDLE; on success
    // addressPointer becomes a_address. The replies go into a_status when
    // given (all zero when none came).
    int setAddressPointerAndWait(uint32_t a_address, DfuStatus* a_status);
    // Nothing at all when a_address is already the cached address pointer.
    int selectAddress(uint32_t a_address, DfuStatus* a_status);
    int abortToIdle(DfuStatus& a_status);
    // 0 at once in a_state or dfuIDLE; otherwise DFU_ABORT and a status.
    int abortUnlessState(DfuStatus& a_status, uint8_t a_state);
    // Command register: command byte 1 (start the firmware). 0, -1, or the
    // error of the command transfer.
    int cicCommand(DfuStatus& a_status);
    int setDeviceAddress(uint8_t a_address, DfuStatus& a_status);

    // Register reads: the value, or -1. A reply shorter than the register
    // counts as a failed read.
    int getDeviceAddress(DfuStatus& a_status);
    // The u32 register as a signed value; a value with bit 31 set is
    // returned at once, without the closing status reads.
    int getUpgraderType(DfuStatus& a_status);
    // The caller selects the register of these three first.
    int getSessionKeyStatus(DfuStatus& a_status);
    int getBootloaderStatus(DfuStatus& a_status);
    int getProcessingStatus(DfuStatus& a_status);
    // Firmware header register (the caller selects it first): 0 when all 48
    // bytes came and were parsed into a_header, else -1 with a_header
    // unchanged. The device is left in dfuUPLOAD_IDLE.
    int readFirmwareHeader(DfuStatus& a_status, NFirmware::CHeader& a_header);
    // The operation between the read guard and the closing status reads;
    // its result, or -1 when a guard failed.
    int guardedCall(DfuStatus& a_status, Operation a_operation);

    // The register's request alone: the value, or -1.
    int getSessionKeyStatusRaw();
    int getBootloaderStatusRaw();
    int getDeviceAddressRaw();
    int getUpgraderTypeRaw();
    int getProcessingStatusRaw();
    // 0, or -1 when the transfer failed.
    int setDeviceAddressRaw(uint8_t a_address);

    // The DfuSe address pointer this unit last set with a completed
    // set-address sequence.
    uint32_t addressPointer = 0;

private:
    // One status request; decodes the reply into the record when given.
    int exchange(DfuStatus* a_status);
    // An exchange that must succeed and report a_state: 0 or -1.
    int exchangeExpecting(DfuStatus& a_status, uint8_t a_state);
    // A status request whose outcome is not examined, then abortToIdle.
    int closing(DfuStatus& a_status);
};

} // namespace interfaces
} // namespace dfu
} // namespace qx_usb

#endif
