/*
 * Builds the control requests of DFU 1.1 and its DfuSe extension. Each constructor fixes the
 * direction, the request code and the data length; setters then fill wValue, wIndex or the payload
 * before the request is executed, and getters decode the bytes a reply left in the same buffer.
 * The DfuSe address and erase commands are ordinary downloads with block number 0 whose first
 * payload byte is the command code.
 */
#include "usb/dfu/dfu_requests.h"

namespace qx_usb
{
namespace dfu
{
namespace requests
{

namespace
{

// Fills bytes 1 to 4, low byte first, and leaves byte 0 to the command code: 0x08004000 is stored
// as 00 40 00 08. The buffer must hold at least 5 bytes.
void putAddress(uint8_t* a_data, uint32_t a_address)
{
    a_data[1] = static_cast<uint8_t>(a_address);
    a_data[2] = static_cast<uint8_t>(a_address >> 8);
    a_data[3] = static_cast<uint8_t>(a_address >> 16);
    a_data[4] = static_cast<uint8_t>(a_address >> 24);
}

} // namespace

DetachReq::DetachReq() : DeviceRequest(RequestTypeOut, DFU_DETACH, 0, 0, 0)
{
}

void DetachReq::setTimeout(uint16_t a_timeoutMs)
{
    wValue = a_timeoutMs;
}

void DetachReq::setInterface(uint16_t a_interface)
{
    wIndex = a_interface;
}

DownloadReq::DownloadReq(uint16_t a_length) : DeviceRequestWithBuffer(RequestTypeOut, DFU_DNLOAD, 0, 0, a_length)
{
}

void DownloadReq::setInterface(uint16_t a_interface)
{
    wIndex = a_interface;
}

void DownloadReq::setBlockNumber(uint16_t a_blockNumber)
{
    wValue = a_blockNumber;
}

UploadReq::UploadReq(uint16_t a_length) : DeviceRequestWithBuffer(RequestTypeIn, DFU_UPLOAD, 0, 0, a_length)
{
}

void UploadReq::setInterface(uint16_t a_interface)
{
    wIndex = a_interface;
}

void UploadReq::setBlockNumber(uint16_t a_blockNumber)
{
    wValue = a_blockNumber;
}

GetStatusReq::GetStatusReq() : DeviceRequestWithBuffer(RequestTypeIn, DFU_GETSTATUS, 0, 0, ReplyLength)
{
    data()[0] = 1;  // errTARGET
    data()[4] = 10; // dfuERROR
}

void GetStatusReq::setInterface(uint16_t a_interface)
{
    wIndex = a_interface;
}

uint8_t GetStatusReq::getStatus() const
{
    return data()[0];
}

uint32_t GetStatusReq::getPollTimeout() const
{
    // The low byte comes first: 2C 01 00 gives 0x12C, a wait of 300 ms. The result cannot exceed
    // 0xFFFFFF.
    const uint8_t* bytes = data();
    return static_cast<uint32_t>(bytes[1]) | (static_cast<uint32_t>(bytes[2]) << 8) |
           (static_cast<uint32_t>(bytes[3]) << 16);
}

uint8_t GetStatusReq::getState() const
{
    return data()[4];
}

uint8_t GetStatusReq::getStringIndex() const
{
    return data()[5];
}

ClearStatusReq::ClearStatusReq() : DeviceRequest(RequestTypeOut, DFU_CLRSTATUS, 0, 0, 0)
{
}

void ClearStatusReq::setInterface(uint16_t a_interface)
{
    wIndex = a_interface;
}

GetStateReq::GetStateReq() : DeviceRequestWithBuffer(RequestTypeIn, DFU_GETSTATE, 0, 0, 1)
{
}

void GetStateReq::setInterface(uint16_t a_interface)
{
    wIndex = a_interface;
}

uint8_t GetStateReq::getState() const
{
    return data()[0];
}

AbortReq::AbortReq() : DeviceRequest(RequestTypeOut, DFU_ABORT, 0, 0, 0)
{
}

void AbortReq::setInterface(uint16_t a_interface)
{
    wIndex = a_interface;
}

GetReq::GetReq() : UploadReq(4)
{
}

SetAddressPointerReq::SetAddressPointerReq() : DownloadReq(5)
{
    data()[0] = DfuSeCommandSetAddressPointer;
}

void SetAddressPointerReq::setAddress(uint32_t a_address)
{
    putAddress(data(), a_address);
}

EraseReq::EraseReq() : DownloadReq(5)
{
    data()[0] = DfuSeCommandErase;
}

void EraseReq::setAddress(uint32_t a_address)
{
    // Restores the full length, because an earlier setMassErase on the same object leaves wLength
    // at 1 and the address would be cut off.
    wLength = 5;
    putAddress(data(), a_address);
}

void EraseReq::setMassErase()
{
    // Only the length changes; address bytes set earlier stay in the buffer but are no longer part
    // of the transfer.
    wLength = 1;
}

} // namespace requests
} // namespace dfu
} // namespace qx_usb
