#ifndef QFT_USB_DFU_DFU_REQUESTS_H
#define QFT_USB_DFU_DFU_REQUESTS_H

#include "usb/requests/device_request.h"

#include <cstdint>

namespace qx_usb
{
namespace dfu
{
namespace requests
{

// Class requests to an interface: host to device and device to host.
constexpr uint8_t RequestTypeOut = 0x21;
constexpr uint8_t RequestTypeIn = 0xA1;

// DFU 1.1 request codes.
constexpr uint8_t DFU_DETACH = 0;
constexpr uint8_t DFU_DNLOAD = 1;
constexpr uint8_t DFU_UPLOAD = 2;
constexpr uint8_t DFU_GETSTATUS = 3;
constexpr uint8_t DFU_CLRSTATUS = 4;
constexpr uint8_t DFU_GETSTATE = 5;
constexpr uint8_t DFU_ABORT = 6;

// DfuSe command bytes, sent in a DNLOAD with block number 0.
constexpr uint8_t DfuSeCommandGet = 0x00;
constexpr uint8_t DfuSeCommandSetAddressPointer = 0x21;
constexpr uint8_t DfuSeCommandErase = 0x41;

class DetachReq : public qx_usb::requests::DeviceRequest
{
public:
    DetachReq();
    void setTimeout(uint16_t a_timeoutMs);
    void setInterface(uint16_t a_interface);
};

class DownloadReq : public qx_usb::requests::DeviceRequestWithBuffer
{
public:
    explicit DownloadReq(uint16_t a_length);
    void setInterface(uint16_t a_interface);
    void setBlockNumber(uint16_t a_blockNumber);
};

class UploadReq : public qx_usb::requests::DeviceRequestWithBuffer
{
public:
    explicit UploadReq(uint16_t a_length);
    void setInterface(uint16_t a_interface);
    void setBlockNumber(uint16_t a_blockNumber);
};

// Reply, DFU 1.1: bStatus, bwPollTimeout (24 bits, little-endian), bState,
// iString. The preset reads as errTARGET in dfuERROR, so a transfer that
// failed or returned nothing never looks like a good status.
class GetStatusReq : public qx_usb::requests::DeviceRequestWithBuffer
{
public:
    static constexpr int ReplyLength = 6;

    GetStatusReq();
    void setInterface(uint16_t a_interface);
    uint8_t getStatus() const;
    uint32_t getPollTimeout() const;
    uint8_t getState() const;
    uint8_t getStringIndex() const;
};

class ClearStatusReq : public qx_usb::requests::DeviceRequest
{
public:
    ClearStatusReq();
    void setInterface(uint16_t a_interface);
};

class GetStateReq : public qx_usb::requests::DeviceRequestWithBuffer
{
public:
    GetStateReq();
    void setInterface(uint16_t a_interface);
    uint8_t getState() const;
};

class AbortReq : public qx_usb::requests::DeviceRequest
{
public:
    AbortReq();
    void setInterface(uint16_t a_interface);
};

// DfuSe Get command: the reply lists the command codes the device knows.
class GetReq : public UploadReq
{
public:
    GetReq();
};

// DfuSe Set Address Pointer: 0x21 and the address, least significant byte
// first.
class SetAddressPointerReq : public DownloadReq
{
public:
    SetAddressPointerReq();
    void setAddress(uint32_t a_address);
};

// DfuSe Erase: 0x41 and the page address, or 0x41 alone for a mass erase.
class EraseReq : public DownloadReq
{
public:
    EraseReq();
    void setAddress(uint32_t a_address);
    void setMassErase();
};

} // namespace requests
} // namespace dfu
} // namespace qx_usb

#endif
